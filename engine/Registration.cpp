#include "engine/Registration.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

namespace engine {

void RegisterEngineTypes() {
    TypeRegistry& registry = TypeRegistry::Global();
    registry.Register<Transform>();
}

}  // namespace engine
