#pragma once
/// Templates: object trees defined in scene data (`scenes/templates/NAME.json`) and cloned into
/// the scene at a position and rotation. References inside the tree point into each clone.

#include <memory>
#include <string>

#include "engine/core/Codecs.h"
#include "engine/scene/SceneLibrary.h"

namespace engine {

/// A field that names a template: `{"template": "Name"}` in scene data.
struct Template {
    std::string name;
    std::shared_ptr<const SceneFile> file;

    explicit operator bool() const { return file != nullptr; }
};

template <>
struct Codec<Template> {
    static void Read(Template& out, const Json& v, ReadContext& c) {
        if (v.is_null()) {
            out = Template{};
            return;
        }
        if (!v.is_object() || !v.contains("template") || !v["template"].is_string()) {
            c.Fail("expected {\"template\": \"Name\"} or null");
        }
        std::string name = v["template"].get<std::string>();
        out = Template{name, c.FindTemplate(name)};
    }
    static Json Write(const Template& v) {
        return v.file ? Json{{"template", v.name}} : Json(nullptr);
    }
};

}  // namespace engine
