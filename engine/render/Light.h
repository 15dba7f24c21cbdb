#pragma once
/// A directional light, like the sun: it shines along its object's forward axis (+z) from
/// infinitely far away, with a colour and an intensity, and may cast shadows. The window draws
/// with the first enabled light on an active object; a scene without one is lit by its ambient
/// colour alone.

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

class Light : public Component {
  public:
    /// Whether and how the light casts shadows (hard and soft differ only in edge filtering).
    enum class Shadows { None = 0, Hard = 1, Soft = 2 };

    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Brightness multiplier; 1 lights a surface facing the light with its full colour.
    float intensity = 1.0f;
    Shadows shadows = Shadows::None;

    /// The direction the light travels in: its object's forward axis.
    Vector3 direction() const;

    /// The light the window draws with: the first enabled one on an active object, or nullptr.
    static Light* main();

    static void Describe(TypeBuilder<Light>& t);
};

}  // namespace engine
