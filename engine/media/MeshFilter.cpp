/*
 * Decides which strings may name a mesh and resolves those that name one inside a .glb file.
 * ParsePrimitive recognises the built-in shapes, Refusal judges everything else as a file path,
 * and SetMesh stores a name only after both the text and, for a .glb, the file's contents have
 * passed. FindModelMesh does that last lookup and also returns the mesh for use.
 */
#include "engine/media/MeshFilter.h"

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Codecs.h"
#include "engine/core/Runtime.h"
#include "engine/media/AssetPath.h"

namespace engine {

namespace {

constexpr std::array<std::string_view, 7> kPrimitives = {"cube", "sphere", "capsule", "cylinder",
                                                         "tube", "plane",  "quad"};
// Each of these must also be in kPrimitives, which is the list searched for a plain name without
// '@'.
constexpr std::array<std::string_view, 4> kRound = {"sphere", "capsule", "cylinder", "tube"};

bool OneOf(std::string_view name, std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// The returned shape is a view into `mesh`, so it must not outlive that text. "tube@2" gives
// {"tube", 2}; "tube@0", "tube@3", "tube@12" and "cube@1" give nullopt.
std::optional<MeshFilter::PrimitiveName> MeshFilter::ParsePrimitive(std::string_view mesh) {
    size_t at = mesh.find('@');
    if (at == std::string_view::npos) {
        if (!OneOf(mesh, kPrimitives)) return std::nullopt;
        return PrimitiveName{mesh, 0};
    }
    std::string_view shape = mesh.substr(0, at), detail = mesh.substr(at + 1);
    if (!OneOf(shape, kRound) || detail.size() != 1 || detail[0] < '1' ||
        detail[0] > '0' + kCoarsestDetail)
        return std::nullopt;
    return PrimitiveName{shape, detail[0] - '0'};
}

std::string MeshFilter::Refusal(std::string_view mesh) {
    if (IsPrimitive(mesh)) return {};
    if (size_t at = mesh.find('@');
        at != std::string_view::npos && OneOf(mesh.substr(0, at), kPrimitives)) {
        return fmt::format(
            "'{}' is no primitive: sphere, capsule, cylinder and tube come coarser as @1 and @2, "
            "the flat ones and the cube in one detail",
            mesh);
    }
    const ModelMeshName name = SplitModelMeshName(mesh);
    std::string why = AssetPathRefusal(name.file, {".obj", ".glb"});
    if (why.empty()) {
        const bool gltf = name.file.ends_with(".glb");
        if (gltf && name.mesh.empty())
            return fmt::format("'{}' names no mesh: write the mesh after '#' ({}#Body)", mesh,
                               name.file);
        // Looks for '#' in the whole text because the split name cannot show it: "crate.obj#" also
        // yields an empty mesh name.
        if (!gltf && mesh.find('#') != std::string_view::npos)
            return fmt::format("'{}': only a .glb file holds named meshes", mesh);
        return why;
    }
    return why + " (a mesh is cube, sphere, capsule, cylinder, tube, plane, quad or a model file)";
}

bool MeshFilter::IsModelMesh(std::string_view mesh) {
    return !IsPrimitive(mesh) && SplitModelMeshName(mesh).file.ends_with(".glb");
}

void MeshFilter::SetMesh(std::string mesh) {
    if (std::string why = Refusal(mesh); !why.empty()) throw std::invalid_argument(why);
    // The result is dropped; the call is made for its exception. As mesh_ is assigned last, a
    // refused name leaves the old mesh in place.
    if (IsModelMesh(mesh)) FindModelMesh(runtime(), mesh);
    mesh_ = std::move(mesh);
}

ModelMeshRef FindModelMesh(Runtime& runtime, std::string_view source) {
    const ModelMeshName name = SplitModelMeshName(source);
    std::shared_ptr<const Model> model;
    try {
        model = LoadModel(runtime, name.file);
    } catch (const ModelError& error) {
        // Callers of SetMesh are promised one exception type, so the model's own error is rethrown
        // as that.
        throw std::invalid_argument(error.what());
    }
    const ModelMesh* mesh = model->FindMesh(name.mesh);
    if (!mesh) {
        std::string known;
        for (const ModelNode& node : model->nodes()) {
            // Lists the names of nodes that carry a mesh, which FindMesh tries before the meshes'
            // own names.
            if (node.mesh >= 0) known += (known.empty() ? "" : ", ") + node.name;
        }
        throw std::invalid_argument(fmt::format("model file {} holds no mesh '{}' (it holds: {})",
                                                model->fileName(), name.mesh,
                                                known.empty() ? "none" : known));
    }
    return {model, mesh};
}

void MeshFilter::Describe(TypeBuilder<MeshFilter>& t) {
    t.Name("MeshFilter");
    t.Property<std::string>(
        "mesh", [](const MeshFilter& x) { return x.mesh(); },
        [](MeshFilter& x, std::string v) { x.SetMesh(std::move(v)); });
}

}  // namespace engine
