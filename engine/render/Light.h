#pragma once
/// A light. A directional light is like the sun: it shines along its object's forward axis (+z)
/// from infinitely far away and may cast shadows. A point light shines from its object's position
/// in every direction and reaches as far as its `range`: its light falls off smoothly with
/// distance, from full at the light to nothing at the range (no shadows). Both have a colour and
/// an intensity.
///
/// The window draws with the main light (the first enabled directional light on an active
/// object) and, beside it, up to Light::kMaxPointLights enabled point lights, the nearest to the
/// camera first. A scene without lights is lit by its ambient colour alone.

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

class Light : public Component {
  public:
    enum class Type { Directional = 0, Point = 1 };
    /// Whether and how the light casts shadows (hard and soft differ only in edge filtering).
    enum class Shadows { None = 0, Hard = 1, Soft = 2 };

    /// "lightType" in scene files and dumps (a component's "type" names the component).
    Type type = Type::Directional;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Brightness multiplier; 1 lights a surface facing the light with its full colour.
    float intensity = 1.0f;
    /// A point light's reach in metres; a directional light ignores it.
    float range = 10.0f;
    /// A directional light's shadows; a point light casts none.
    Shadows shadows = Shadows::None;

    /// The direction a directional light travels in: its object's forward axis.
    Vector3 direction() const;

    /// How much of a point light's colour reaches a point `distance` metres from it: 1 at the
    /// light, falling smoothly to 0 at `range` and beyond. Always 1 for a directional light.
    float Attenuation(float distance) const;

    /// The light the window draws with: the first enabled directional light on an active object,
    /// or nullptr.
    static Light* main();

    /// Point lights a frame draws at most.
    static constexpr int kMaxPointLights = 8;

    /// The enabled point lights on active objects that can light anything (intensity and range
    /// above zero), those whose reach comes nearest to `viewer` first (then the brighter), at most
    /// `limit` of them.
    static std::vector<Light*> PointLightsNear(const Vector3& viewer, int limit = kMaxPointLights);

    static void Describe(TypeBuilder<Light>& t);
};

}  // namespace engine
