#include "engine/render/Light.h"

#include "engine/core/Codecs.h"
#include "engine/core/Runtime.h"

namespace engine {

Vector3 Light::direction() const {
    return transform().forward();
}

Light* Light::main() {
    for (Light* light : Runtime::Require().FindAll<Light>()) {
        if (light->enabled()) return light;
    }
    return nullptr;
}

void Light::Describe(TypeBuilder<Light>& t) {
    t.Name("Light");
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity, Range{0.0f, 100.0f});
    t.Field("shadows", &Light::shadows);
}

}  // namespace engine
