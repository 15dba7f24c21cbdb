#include "engine/Registration.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterEngineTypes() {
    TypeRegistry& registry = TypeRegistry::Global();
    registry.Register<Transform>();
    registry.Register<Text>();
}

}  // namespace engine
