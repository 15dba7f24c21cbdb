#pragma once
/// Writes running objects back as scene data, in the form SceneLoader reads: the loaded scene as a
/// scene file, or one object with its children as a template file. Each object keeps its name,
/// tag, layer, own active flag, local placement (the rotation as a quaternion, so that it reads
/// back to the same bits), components with their enabled flag and every field that scene data
/// can set and that differs from a new component's, and its children. Values are written as scene
/// files hold them: references as
/// {"ref": "Path"} (with "component" for a reference to a component), templates as
/// {"template": "Name"}, curves, events as their listeners, clips and materials by name.
///
/// What scene data cannot hold is not written: running routines, pending delayed calls, the
/// runtime's own state (read-only fields), body velocities beyond the `velocity` field. A
/// reference to an object outside what is written (an object kept across loads, or outside the
/// template) cannot be kept: it is written as null (a listener to it is left out) and named in
/// the notes.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

class Runtime;
class SceneObject;

class SceneWriter {
  public:
    /// The loaded scene's objects (not those kept across loads) and its environment, as a scene
    /// named `name`.
    static Json Scene(Runtime& runtime, const std::string& name,
                      std::vector<std::string>* notes = nullptr);
    /// `object` and everything below it as a template: references inside it are written from its
    /// own name, as a template's are.
    static Json Template(const SceneObject& object, std::vector<std::string>* notes = nullptr);

    /// Writes scene data to `path` (two-space indents); throws std::runtime_error naming the file
    /// when it cannot be written. An existing file is replaced only once the new one is whole.
    static void Save(const Json& file, const std::filesystem::path& path);
};

}  // namespace engine
