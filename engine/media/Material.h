#pragma once
/// Materials: shared assets that say how surfaces are drawn. A material is known by its name;
/// every reference to a name within one run reaches the same material, so a keyword switched on
/// it is seen by every renderer and component that uses it.
///
/// Scene data names a material as `{"material": "Glow"}` (null for none), optionally with
/// `"keywords": ["_EMISSION"]`, which switches those keywords on when the scene loads, and with
/// `"color"`, `"texture"` (a PNG under scenes/) and `"emissionColor"`, which set those properties
/// on the shared material when the scene loads. Dumps write the same form with the keywords that
/// are on and the properties that differ from their defaults.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Codecs.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Runtime;

class Material final : public Tracked {
  public:
    explicit Material(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    /// The surface's colour (its alpha below 1 draws it see-through), times the texture's.
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// A PNG path relative to the scenes directory, or "" for none.
    std::string texture;
    /// The light the surface gives off while the "_EMISSION" keyword is on.
    Color emissionColor{0.0f, 0.0f, 0.0f, 1.0f};

    void EnableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
    void DisableKeyword(const std::string& keyword) { keywords_.erase(keyword); }
    bool IsKeywordEnabled(std::string_view keyword) const {
        return keywords_.find(keyword) != keywords_.end();
    }
    /// The keywords that are on, in name order.
    std::vector<std::string> shaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }

    /// A new material with this one's settings, named "<name> (Instance)".
    std::unique_ptr<Material> Clone() const;

    /// The run's material of that name, made on first use.
    static Material& Named(Runtime& runtime, const std::string& name);

  private:
    std::string name_;
    std::set<std::string, std::less<>> keywords_;
};

/// Every shared material of one run, by name.
class MaterialLibrary {
  public:
    Material& Get(const std::string& name);
    /// The material of that name, or nullptr when nothing has named it yet.
    Material* Find(const std::string& name) const;

  private:
    std::unordered_map<std::string, std::unique_ptr<Material>> materials_;
};

template <>
struct Codec<Ref<Material>> {
    static void Read(Ref<Material>& out, const Json& v, ReadContext& c);
    static Json Write(const Ref<Material>& v);
};

}  // namespace engine
