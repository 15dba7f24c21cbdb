#pragma once
/// Builds objects from scene and template files (the scene-file contract):
///
///     {"name": "Scene", "objects": [
///         {"name": "Zone", "tag": "Untagged", "layer": 0, "active": true,
///          "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
///          "components": [{"type": "Cirvane.Zone", "enabled": true, "StepsToEnd": 6}],
///          "children": [...]},
///         {"template": "Player", "name": "Player 2", "position": [5, 0, 0]}],
///      "environment": {"ambientColor": [0.4, 0.4, 0.45], "fog": true}}
///
/// A template file is one object definition. Objects are built without running any handler; the
/// runtime wakes them once the whole tree (and every reference in it) is in place.

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/scene/SceneLibrary.h"

namespace engine {

class Runtime;
struct Environment;

class SceneLoader {
  public:
    /// Builds a scene's objects; returns its roots and appends every object to `created` in
    /// creation order; reads the scene's "environment" into `environment` when given. Throws
    /// LoadError naming every problem; then nothing is left behind.
    static std::vector<SceneObject*> BuildScene(Runtime& runtime, const SceneFile& file,
                                                std::vector<SceneObject*>& created,
                                                Environment* environment = nullptr);
    /// Builds one clone of a template (not yet attached to the scene).
    static SceneObject& BuildTemplate(Runtime& runtime, const SceneFile& file,
                                      std::vector<SceneObject*>& created);
    /// Every problem of a scene or template file, building it in a scratch runtime.
    static std::vector<LoadProblem> Check(const SceneLibrary& library, const std::string& name,
                                          bool isTemplate);
};

}  // namespace engine
