#include "engine/media/MeshFilter.h"

#include <array>
#include <stdexcept>

#include "engine/core/Codecs.h"
#include "engine/media/AssetPath.h"

namespace engine {

namespace {

constexpr std::array<std::string_view, 7> kPrimitives = {"cube", "sphere", "capsule", "cylinder",
                                                         "tube", "plane",  "quad"};

}  // namespace

bool MeshFilter::IsPrimitive(std::string_view mesh) {
    for (std::string_view p : kPrimitives) {
        if (p == mesh) return true;
    }
    return false;
}

std::string MeshFilter::Refusal(std::string_view mesh) {
    if (IsPrimitive(mesh)) return {};
    std::string why = AssetPathRefusal(mesh, {".obj"});
    if (why.empty()) return why;
    return why + " (a mesh is cube, sphere, capsule, cylinder, tube, plane, quad or a model file)";
}

void MeshFilter::SetMesh(std::string mesh) {
    if (std::string why = Refusal(mesh); !why.empty()) throw std::invalid_argument(why);
    mesh_ = std::move(mesh);
}

void MeshFilter::Describe(TypeBuilder<MeshFilter>& t) {
    t.Name("MeshFilter");
    t.Property<std::string>(
        "mesh", [](const MeshFilter& x) { return x.mesh(); },
        [](MeshFilter& x, std::string v) { x.SetMesh(std::move(v)); });
}

}  // namespace engine
