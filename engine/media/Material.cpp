/*
 * Hands out shared materials by name and converts references to them to and from scene JSON.
 * Reading gathers a reference's fields into locals, then looks the name up in the runtime's
 * MaterialLibrary, which makes the material on first use, and applies the fields to that shared
 * object. Writing does the reverse and leaves out whatever equals the defaults.
 */
#include "engine/media/Material.h"

#include <optional>

#include "engine/core/Runtime.h"
#include "engine/media/AssetPath.h"

namespace engine {

// The copy is not entered in the library, so Named with the copy's name reaches a different
// material. Settings are copied one by one: a property added to Material must be added here too.
std::unique_ptr<Material> Material::Clone() const {
    auto copy = std::make_unique<Material>(name_ + " (Instance)");
    copy->keywords_ = keywords_;
    copy->color = color;
    copy->texture = texture;
    copy->emissionColor = emissionColor;
    return copy;
}

Material& Material::Named(Runtime& runtime, const std::string& name) {
    return runtime.ClassState<MaterialLibrary>().Get(name);
}

Material* MaterialLibrary::Find(const std::string& name) const {
    auto found = materials_.find(name);
    return found == materials_.end() ? nullptr : found->second.get();
}

Material& MaterialLibrary::Get(const std::string& name) {
    // operator[] makes an empty slot for a new name, which the next line fills. The map holds
    // pointers, so references given out earlier stay valid when it grows.
    auto& slot = materials_[name];
    if (!slot) slot = std::make_unique<Material>(name);
    return *slot;
}

void Codec<Ref<Material>>::Read(Ref<Material>& out, const Json& v, ReadContext& c) {
    if (v.is_null()) {
        out = nullptr;
        return;
    }
    if (!v.is_object() || !v.contains("material")) {
        c.Fail("expected a material {\"material\": \"Name\"} or null, found " +
               detail::DescribeJson(v));
    }
    std::string name;
    c.At("material", [&] {
        Codec<std::string>::Read(name, v["material"], c);
        if (name.empty()) c.Fail("a material needs a name");
    });
    std::vector<std::string> keywords;
    // Optionals tell a field that is absent from one that is given with its default value; only
    // given ones overwrite the shared material below.
    std::optional<Color> color, emissionColor;
    std::optional<std::string> texture;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.key() == "keywords") {
            c.At("keywords", [&] { Codec<std::vector<std::string>>::Read(keywords, *it, c); });
        } else if (it.key() == "color" || it.key() == "emissionColor") {
            auto& slot = it.key() == "color" ? color : emissionColor;
            c.At(it.key(), [&] { Codec<Color>::Read(slot.emplace(), *it, c); });
        } else if (it.key() == "texture") {
            c.At("texture", [&] {
                Codec<std::string>::Read(texture.emplace(), *it, c);
                // An empty texture means none, so it skips the path check and clears the
                // material's texture.
                if (!texture->empty()) {
                    if (std::string why = AssetPathRefusal(*texture, {".png"}); !why.empty())
                        c.Fail(why);
                }
            });
        } else if (it.key() != "material") {
            c.Fail("a material reference has no field '" + it.key() + "'");
        }
    }
    // Scene files load inside the runtime that will hold their objects.
    Material& material = Material::Named(Runtime::Require(), name);
    // Keywords are only added: those already on stay on, even if this reference does not list
    // them.
    for (const std::string& keyword : keywords)
        material.EnableKeyword(keyword);
    if (color) material.color = *color;
    if (emissionColor) material.emissionColor = *emissionColor;
    if (texture) material.texture = *texture;
    out = &material;
}

Json Codec<Ref<Material>>::Write(const Ref<Material>& v) {
    const Material* material = v.Get();
    if (!material) return nullptr;
    Json out{{"material", material->name()}};
    if (auto keywords = material->shaderKeywords(); !keywords.empty()) out["keywords"] = keywords;
    // A fresh material supplies the defaults, so the comparisons follow the initial values in the
    // class.
    const Material defaults("");
    if (material->color != defaults.color) out["color"] = Codec<Color>::Write(material->color);
    if (!material->texture.empty()) out["texture"] = material->texture;
    if (material->emissionColor != defaults.emissionColor)
        out["emissionColor"] = Codec<Color>::Write(material->emissionColor);
    return out;
}

}  // namespace engine
