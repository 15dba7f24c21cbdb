#pragma once
/// State dumps: every live object of the loaded scenes (and those kept across loads), in scene
/// order, with its placement and each component's registered fields.

#include "engine/core/Reflection.h"

namespace engine {

class Runtime;
class SceneObject;

/// {"path", "active", "activeInHierarchy", "layer", "tag", "position", "rotation", "localScale",
///  "components": [{"type", "enabled", "fields": {...}}]}
Json DumpObject(const SceneObject& object);
/// Every live object, depth first from the roots.
Json DumpObjects(const Runtime& runtime);

}  // namespace engine
