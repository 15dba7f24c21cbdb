#include "engine/render/Light.h"

#include <algorithm>

#include "engine/core/Codecs.h"
#include "engine/core/Runtime.h"

namespace engine {

Vector3 Light::direction() const {
    return transform().forward();
}

float Light::Attenuation(float distance) const {
    if (type != Type::Point) return 1.0f;
    if (range <= 0.0f) return 0.0f;
    // Smooth at both ends: flat at the light, reaching zero with zero slope at the range.
    const float x = std::clamp(distance / range, 0.0f, 1.0f);
    const float fade = 1.0f - x * x;
    return fade * fade;
}

Light* Light::main() {
    for (Light* light : Runtime::Require().FindAll<Light>()) {
        if (light->enabled() && light->type == Type::Directional) return light;
    }
    return nullptr;
}

std::vector<Light*> Light::PointLightsNear(const Vector3& viewer, int limit) {
    struct Ranked {
        float gap, brightness;
        Light* light;
    };
    std::vector<Ranked> ranked;
    for (Light* light : Runtime::Require().FindAll<Light>()) {
        if (!light->enabled() || light->type != Type::Point) continue;
        if (light->intensity <= 0.0f || light->range <= 0.0f) continue;
        const float gap =
            std::max(glm::distance(light->transform().position(), viewer) - light->range, 0.0f);
        ranked.push_back({gap, light->intensity, light});
    }
    // Stable, so that equal lights keep the scene's order from frame to frame.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.gap != b.gap) return a.gap < b.gap;
        return a.brightness > b.brightness;
    });
    std::vector<Light*> out;
    for (const Ranked& r : ranked) {
        if (static_cast<int>(out.size()) >= limit) break;
        out.push_back(r.light);
    }
    return out;
}

void Light::Describe(TypeBuilder<Light>& t) {
    t.Name("Light");
    // A component's "type" key in a scene file names the component, so the light's own type is
    // read and dumped as "lightType".
    t.Field("lightType", &Light::type);
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity, Range{0.0f, 100.0f});
    t.Field("range", &Light::range, Range{0.0f, 1000.0f});
    t.Field("shadows", &Light::shadows);
}

}  // namespace engine
