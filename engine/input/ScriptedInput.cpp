#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Limits.h"
#include "engine/core/ReadFile.h"
#include "engine/core/Runtime.h"
#include "engine/media/Animator.h"
#include "engine/media/Material.h"
#include "engine/scene/SceneLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Interface.h"
#include "engine/ui/Toggle.h"

namespace engine {

namespace {

/// Reads values given by a script against the running scene.
class LiveReadContext final : public ReadContext {
  public:
    explicit LiveReadContext(Runtime& runtime) : runtime_(runtime) {}
    SceneObject* ResolveObject(std::string_view path) override { return runtime_.FindObject(path); }
    std::shared_ptr<const SceneFile> FindTemplate(std::string_view name) override {
        return runtime_.scenes().Template(name);
    }

  private:
    Runtime& runtime_;
};

const char* const kKinds[] = {"key",    "axis",   "joystick", "click",   "text", "toggle",
                              "call",   "set",    "dt",       "quit",    "load", "timeScale",
                              "active", "enable", "animator", "material"};

}  // namespace

ScriptedInput ScriptedInput::FromFile(const std::string& path) {
    std::string text;
    try {
        text = ReadRegularFile(path, limits::kMaxSceneFileBytes);
    } catch (const ReadFileError& e) {
        std::string message = e.reason() == ReadFileError::Reason::Missing
                                  ? "cannot open the input script"
                                  : fmt::format("the input script cannot be read: it {}", e.what());
        throw LoadError({LoadProblem{path, "", 0, 0, message}});
    }
    return FromJson(SceneLibrary::Parse(text, path), path);
}

ScriptedInput ScriptedInput::FromJson(const Json& steps, const std::string& fileName) {
    ScriptedInput script;
    script.fileName_ = fileName;
    std::vector<LoadProblem> problems;
    auto problem = [&](size_t i, const std::string& key, const std::string& message) {
        std::string path = fmt::format("[{}]", i);
        if (!key.empty()) path += "." + key;
        problems.push_back(LoadProblem{fileName, path, 0, 0, message});
    };
    if (!steps.is_array()) {
        throw LoadError({LoadProblem{fileName, "", 0, 0, "an input script is an array of steps"}});
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        const Json& s = steps[i];
        if (!s.is_object()) {
            problem(i, "", "expected a step object");
            continue;
        }
        Step step;
        step.index = i;
        if (!s.contains("at") || !s["at"].is_number() || s["at"].get<double>() < 0) {
            problem(i, "at", "a step needs \"at\", a game time in seconds (0 or more)");
            continue;
        }
        step.at = s["at"].get<double>();
        std::vector<std::string> kinds;
        for (const char* k : kKinds) {
            if (s.contains(k)) kinds.emplace_back(k);
        }
        if (kinds.size() != 1) {
            problem(i, "",
                    kinds.empty() ? "a step needs one of key, axis, joystick, click, text, "
                                    "toggle, call, set, dt, quit, load, timeScale, active, "
                                    "enable, animator, material"
                                  : "a step does one thing: " + kinds[0] + " and " + kinds[1]);
            continue;
        }
        const std::string kind = kinds[0];
        auto requireString = [&](const char* key) -> std::optional<std::string> {
            if (!s.contains(key) || !s[key].is_string()) {
                problem(i, key, fmt::format("expected \"{}\" as a string", key));
                return std::nullopt;
            }
            return s[key].get<std::string>();
        };
        auto number = [&](const char* key, float fallback) -> std::optional<float> {
            if (!s.contains(key)) return fallback;
            if (!s[key].is_number()) {
                problem(i, key, fmt::format("expected \"{}\" as a number", key));
                return std::nullopt;
            }
            double value = s[key].get<double>();
            if (std::abs(value) > FLT_MAX) {
                problem(i, key, fmt::format("{} is beyond the range of a float", value));
                return std::nullopt;
            }
            return static_cast<float>(value);
        };
        auto boolean = [&](const char* key, bool fallback) -> std::optional<bool> {
            if (!s.contains(key)) return fallback;
            if (!s[key].is_boolean()) {
                problem(i, key, fmt::format("expected \"{}\" as true or false", key));
                return std::nullopt;
            }
            return s[key].get<bool>();
        };
        bool ok = true;
        if (kind == "key") {
            step.kind = Kind::Key;
            auto name = requireString("key");
            auto down = boolean("down", true);
            ok = name && down;
            if (name) {
                auto key = KeyFromName(*name);
                if (!key) {
                    problem(i, "key", "unknown key '" + *name + "'");
                    ok = false;
                } else {
                    step.key = *key;
                }
            }
            if (down) step.flag = *down;
        } else if (kind == "axis") {
            step.kind = Kind::Axis;
            auto name = requireString("axis");
            auto release = boolean("release", false);
            auto value = number("value", 0.0f);
            ok = name && value && release;
            if (ok && *release && s.contains("value")) {
                problem(i, "release", "an axis step either sets a value or releases the axis");
                ok = false;
            }
            if (ok) {
                step.path = *name;
                step.x = *value;
                step.flag = *release;
            }
        } else if (kind == "joystick") {
            step.kind = Kind::Joystick;
            auto path = requireString("joystick");
            auto x = number("x", 0.0f);
            auto y = number("y", 0.0f);
            auto held = boolean("held", true);
            ok = path && x && y && held;
            if (ok) {
                step.path = *path;
                step.x = *x;
                step.y = *y;
                step.flag = *held;
            }
        } else if (kind == "click") {
            step.kind = Kind::Click;
            auto path = requireString("click");
            ok = path.has_value();
            if (ok) step.path = *path;
        } else if (kind == "text") {
            step.kind = Kind::Text;
            auto path = requireString("text");
            auto value = requireString("value");
            ok = path && value;
            if (ok) {
                step.path = *path;
                step.value = *value;
            }
        } else if (kind == "toggle") {
            step.kind = Kind::Toggle;
            auto path = requireString("toggle");
            auto value = boolean("value", true);
            ok = path && value;
            if (ok) {
                step.path = *path;
                step.flag = *value;
            }
        } else if (kind == "call" || kind == "set") {
            step.kind = kind == "call" ? Kind::Call : Kind::Set;
            auto path = requireString(kind.c_str());
            auto component = requireString("component");
            auto member = requireString(kind == "call" ? "method" : "field");
            ok = path && component && member;
            if (kind == "set" && !s.contains("value")) {
                problem(i, "value", "a set step needs \"value\"");
                ok = false;
            }
            if (ok) {
                step.path = *path;
                step.component = *component;
                step.member = *member;
                step.value = kind == "call" ? (s.contains("arg") ? s["arg"] : Json()) : s["value"];
                step.flag = kind == "call" && s.contains("arg");
                const TypeInfo* type = TypeRegistry::Global().Find(*component);
                if (!type) {
                    problem(i, "component", "unknown type '" + *component + "'");
                    ok = false;
                } else if (kind == "call" && !type->FindOperation(*member)) {
                    problem(i, "method",
                            fmt::format("{} has no operation '{}'", *component, *member));
                    ok = false;
                } else if (kind == "set" && !type->FindField(*member)) {
                    problem(i, "field", fmt::format("{} has no field '{}'", *component, *member));
                    ok = false;
                }
            }
        } else if (kind == "dt") {
            step.kind = Kind::FrameTime;
            auto dt = number("dt", 0.0f);
            ok = dt.has_value();
            if (ok && !(*dt >= static_cast<float>(limits::kMinFrameSeconds))) {
                problem(
                    i, "dt",
                    fmt::format("the frame time must be at least {} s", limits::kMinFrameSeconds));
                ok = false;
            }
            if (ok) step.x = *dt;
        } else if (kind == "quit") {
            step.kind = Kind::Quit;
        } else if (kind == "load") {
            step.kind = Kind::Load;
            auto name = requireString("load");
            ok = name.has_value();
            if (ok && name->empty()) {
                problem(i, "load", "expected a scene name");
                ok = false;
            }
            if (ok) step.path = *name;
        } else if (kind == "timeScale") {
            step.kind = Kind::TimeScale;
            auto scale = number("timeScale", 1.0f);
            ok = scale.has_value();
            if (ok && !(*scale >= 0.0f && *scale <= 100.0f)) {
                problem(i, "timeScale", "the time scale is 0..100");
                ok = false;
            }
            if (ok) step.x = *scale;
        } else if (kind == "active") {
            step.kind = Kind::Active;
            auto path = requireString("active");
            auto value = boolean("value", true);
            ok = path && value;
            if (ok) {
                step.path = *path;
                step.flag = *value;
            }
        } else if (kind == "enable") {
            step.kind = Kind::Enable;
            auto path = requireString("enable");
            auto component = requireString("component");
            auto value = boolean("value", true);
            ok = path && component && value;
            if (ok && !TypeRegistry::Global().Find(*component)) {
                problem(i, "component", "unknown type '" + *component + "'");
                ok = false;
            }
            if (ok) {
                step.path = *path;
                step.component = *component;
                step.flag = *value;
            }
        } else if (kind == "animator") {
            step.kind = Kind::Animator;
            auto path = requireString("animator");
            ok = path.has_value();
            if (s.contains("bool") == s.contains("trigger")) {
                problem(i, "", "an animator step sets one \"bool\" or one \"trigger\"");
                ok = false;
            } else if (s.contains("bool")) {
                auto name = requireString("bool");
                if (!s.contains("value")) problem(i, "value", "a bool needs \"value\"");
                auto value = boolean("value", false);
                ok = ok && name && value && s.contains("value");
                if (ok) {
                    step.member = *name;
                    step.flag = *value;
                }
            } else {
                auto name = requireString("trigger");
                ok = ok && name;
                if (ok) step.member = *name;
                step.x = 1.0f;  // a trigger
            }
            if (ok) step.path = *path;
        } else if (kind == "material") {
            step.kind = Kind::Material;
            auto name = requireString("material");
            auto keyword = requireString("keyword");
            auto value = boolean("value", true);
            ok = name && keyword && value;
            if (ok) {
                step.path = *name;
                step.member = *keyword;
                step.flag = *value;
            }
        }
        if (ok) script.steps_.push_back(std::move(step));
    }
    if (!problems.empty()) throw LoadError(std::move(problems));
    std::stable_sort(script.steps_.begin(), script.steps_.end(),
                     [](const Step& a, const Step& b) { return a.at < b.at; });
    return script;
}

void ScriptedInput::Apply(Runtime& runtime, FixedFrameClock* clock) {
    while (next_ < steps_.size() && steps_[next_].at <= runtime.time() + 1e-9) {
        const Step& step = steps_[next_++];
        runtime.Guard(nullptr, fmt::format("input step {} of {}", step.index, fileName_),
                      [&] { ApplyStep(runtime, clock, step); });
    }
}

void ScriptedInput::ApplyStep(Runtime& runtime, FixedFrameClock* clock, const Step& step) {
    auto where = [&] { return fmt::format("{} step [{}]", fileName_, step.index); };
    auto object = [&]() -> SceneObject* {
        SceneObject* found = runtime.FindObject(step.path);
        if (!found) Log::Error(fmt::format("{}: no object at '{}'", where(), step.path));
        return found;
    };
    auto component = [&]() -> Component* {
        SceneObject* o = object();
        if (!o) return nullptr;
        Component* c = o->GetComponent(step.component);
        if (!c) Log::Error(fmt::format("{}: '{}' has no {}", where(), step.path, step.component));
        return c;
    };
    switch (step.kind) {
        case Kind::Key:
            runtime.input().SetKey(step.key, step.flag);
            break;
        case Kind::Axis:
            if (step.flag) {
                runtime.input().ClearAxisOverride(step.path);
            } else {
                runtime.input().SetAxis(step.path, step.x);
            }
            break;
        case Kind::Joystick:
            if (SceneObject* o = object()) {
                auto* joystick = o->GetComponent<ScriptedJoystick>();
                if (!joystick) {
                    Log::Error(fmt::format("{}: '{}' has no joystick", where(), step.path));
                } else {
                    joystick->SetScriptedInput({step.x, step.y}, step.flag);
                }
            }
            break;
        case Kind::Click:
        case Kind::Text:
        case Kind::Toggle:
            if (SceneObject* o = object()) {
                Selectable* control = nullptr;
                const char* type = "Toggle";
                if (step.kind == Kind::Click) {
                    control = o->GetComponent<Button>();
                    type = "Button";
                } else if (step.kind == Kind::Text) {
                    control = o->GetComponent<InputField>();
                    type = "InputField";
                } else {
                    control = o->GetComponent<Toggle>();
                }
                if (!control) {
                    Log::Error(fmt::format("{}: '{}' has no {}", where(), step.path, type));
                } else if (step.kind == Kind::Click && pointerPress_) {
                    pointerPress_(*o);  // the window's own pointer path
                } else if (SceneObject* cover = Interface::CoveringElement(*o)) {
                    // As the player's press on the control's centre: what is drawn over it and
                    // catches touches takes the press instead.
                    Log::Warning(fmt::format("{}: '{}' is covered by '{}', which takes the press",
                                             where(), step.path, cover->Path()));
                } else if (!control->AcceptsInput()) {
                    Log::Warning(fmt::format(
                        "{}: '{}' takes no input now (disabled, inactive, not interactable, or "
                        "under a canvas group that is not interactable or lets touches through)",
                        where(), step.path));
                } else if (step.kind == Kind::Click) {
                    static_cast<Button*>(control)->Click();
                } else if (step.kind == Kind::Text) {
                    static_cast<InputField*>(control)->SetTextByPlayer(
                        step.value.get<std::string>());
                } else {
                    static_cast<Toggle*>(control)->SetIsOnByPlayer(step.flag);
                }
            }
            break;
        case Kind::Call:
            if (Component* c = component()) {
                const OperationInfo& op = *c->Type()->FindOperation(step.member);
                if (step.flag != op.parameter.has_value() || (step.flag && !op.readArgument)) {
                    Log::Error(
                        fmt::format("{}: {}.{} {}", where(), step.component, step.member,
                                    op.parameter ? "needs an \"arg\"" : "takes no argument"));
                    break;
                }
                std::shared_ptr<void> argument;
                if (step.flag) {
                    LiveReadContext context(runtime);
                    argument =
                        context.At("arg", [&] { return op.readArgument(step.value, context); });
                }
                runtime.Guard(c, op.name, [&] { op.invoke(*c, argument.get()); });
            }
            break;
        case Kind::Set:
            if (Component* c = component()) {
                LiveReadContext context(runtime);
                context.At("value", [&] {
                    c->Type()->FindField(step.member)->read(c, step.value, context);
                });
            }
            break;
        case Kind::FrameTime:
            if (clock) {
                clock->SetFrameSeconds(step.x);
            } else {
                Log::Warning(fmt::format("{}: the frame time is the wall clock's here", where()));
            }
            break;
        case Kind::Quit:
            runtime.Quit();
            break;
        case Kind::Load:
            runtime.LoadScene(step.path);
            break;
        case Kind::TimeScale:
            runtime.SetTimeScale(step.x);
            break;
        case Kind::Active:
            if (SceneObject* o = object()) o->SetActive(step.flag);
            break;
        case Kind::Enable:
            if (Component* c = component()) c->SetEnabled(step.flag);
            break;
        case Kind::Animator:
            if (SceneObject* o = object()) {
                auto* animator = o->GetComponent<Animator>();
                if (!animator) {
                    Log::Error(fmt::format("{}: '{}' has no Animator", where(), step.path));
                } else if (step.x > 0.0f) {
                    animator->SetTrigger(step.member);
                } else {
                    animator->SetBool(step.member, step.flag);
                }
            }
            break;
        case Kind::Material: {
            Material& material = Material::Named(runtime, step.path);
            if (step.flag) {
                material.EnableKeyword(step.member);
            } else {
                material.DisableKeyword(step.member);
            }
            break;
        }
    }
}

}  // namespace engine
