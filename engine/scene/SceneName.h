#pragma once
/// The name of a scene of the library (a file under scenes/), as scene data gives it to a
/// component that loads that scene: a field (a menu button's scene) or the argument of an
/// operation (a listener's "arg"). Reading one that names no scene is a load error at the value's
/// JSON path, so `tarvex check` finds a menu that leads nowhere.

#include <string>
#include <utility>

#include "engine/core/Codecs.h"

namespace engine {

struct SceneName {
    std::string value;

    SceneName() = default;
    SceneName(std::string name) : value(std::move(name)) {}  // NOLINT: a name reads as one
    SceneName(const char* name) : value(name) {}             // NOLINT
    operator const std::string&() const { return value; }
    bool empty() const { return value.empty(); }
    bool operator==(const SceneName&) const = default;
};

template <>
struct Codec<SceneName> {
    static void Read(SceneName& out, const Json& v, ReadContext& c) {
        if (!v.is_string()) c.Fail("expected a scene name, found " + detail::DescribeJson(v));
        std::string name = v.get<std::string>();
        if (!c.HasScene(name)) c.Fail(fmt::format("there is no scene '{}'", name));
        out.value = std::move(name);
    }
    static Json Write(const SceneName& v) { return v.value; }
};

}  // namespace engine
