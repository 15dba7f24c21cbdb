/*
 * Turns JSON scripts and recordings into steps and plays them into a running game. Loading checks
 * the whole input and either throws the problems found or returns steps sorted into two queues,
 * one by game time and one by frame number, with recorded back-end answers kept apart by request
 * number. Apply then moves a cursor through each queue, hands a due step to the session recorder
 * and performs it, and delivers due answers last. Steps added while the game runs go in behind the
 * cursors, so what has been played stays untouched. Loading also settles names and ranges that the
 * playing code later relies on without testing them again.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Limits.h"
#include "engine/core/ReadFile.h"
#include "engine/core/Runtime.h"
#include "engine/input/Recording.h"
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
    // Paths are looked up when a step is applied, so a value can point at an object that did not
    // exist when the script was loaded.
    SceneObject* ResolveObject(std::string_view path) override { return runtime_.FindObject(path); }
    std::shared_ptr<const SceneFile> FindTemplate(std::string_view name) override {
        return runtime_.scenes().Template(name);
    }
    std::filesystem::path AssetDirectory() const override { return runtime_.scenes().directory(); }
    bool HasScene(std::string_view name) override { return runtime_.scenes().HasScene(name); }

  private:
    // Only a reference is kept, so a context must not outlive its runtime. ApplyStep makes one on
    // the stack for the length of a single read.
    Runtime& runtime_;
};

// The key that names a step's kind is looked for in this table. A word listed here cannot also
// serve as a parameter of another kind, because it would count as a second kind in the same step.
// A new entry needs its own branch in FromJson, and its name in the error text there, which is
// written out by hand.
const char* const kKinds[] = {"key",    "axis",   "joystick", "click",    "text",   "toggle",
                              "call",   "set",    "dt",       "quit",     "load",   "timeScale",
                              "active", "enable", "animator", "material", "mouse",  "pointer",
                              "touch",  "wheel",  "type",     "edit",     "window", "answer"};

}  // namespace

// A file that cannot be read is reported as a LoadError with a single problem, so the caller sees
// it in the same form as a mistake in the script's content.
ScriptedInput ScriptedInput::FromFile(const std::string& path) {
    std::string text;
    try {
        text = ReadRegularFile(path, limits::kMaxSceneFileBytes);
    } catch (const ReadFileError& e) {
        // The reason is appended after "it", so the text of the read error has to continue that
        // sentence. A missing file gets a sentence of its own.
        std::string message = e.reason() == ReadFileError::Reason::Missing
                                  ? "cannot open the input script"
                                  : fmt::format("the input script cannot be read: it {}", e.what());
        throw LoadError({LoadProblem{path, "", 0, 0, message}});
    }
    return FromJson(SceneLibrary::Parse(text, path), path);
}

// Problems are gathered across the steps and thrown together at the end, so one load shows many
// mistakes at once. A script is returned only when there were none, which means callers never hold
// one with steps left out because they were wrong.
ScriptedInput ScriptedInput::FromJson(const Json& file, const std::string& fileName) {
    ScriptedInput script;
    script.fileName_ = fileName;
    std::vector<LoadProblem> problems;
    // A recording is the object form: its header, its frame times and its steps.
    const bool recording = file.is_object();
    // Builds the place a message points to. A bad "at" in the fourth step gives "steps[3].at" in a
    // recording and "[3].at" in a plain array.
    auto problem = [&](size_t i, const std::string& key, const std::string& message) {
        std::string path = fmt::format("{}[{}]", recording ? "steps" : "", i);
        if (!key.empty()) path += "." + key;
        problems.push_back(LoadProblem{fileName, path, 0, 0, message});
    };
    auto fileProblem = [&](const std::string& path, const std::string& message) {
        problems.push_back(LoadProblem{fileName, path, 0, 0, message});
    };
    if (recording) {
        // The object form has recording data even when it gives neither a header nor frame times.
        // LastFrame tests for its presence before it reads the frame times.
        script.recording_.emplace();
        if (file.contains("recording")) {
            if (file["recording"].is_object()) {
                const Json& header = file["recording"];
                // The header is copied whole, including entries that are not checked below. The
                // checks only add problems, and any problem stops the load before this copy can be
                // used.
                script.recording_->header = header;
                // Both integer forms are accepted because a whole number may be stored as signed
                // or unsigned, depending on whether it was parsed from text or built in code. A
                // fraction such as 3.5 is refused.
                if (header.contains("seed") &&
                    !(header["seed"].is_number_unsigned() ||
                      (header["seed"].is_number_integer() && header["seed"].get<int64_t>() >= 0))) {
                    fileProblem("recording.seed",
                                "expected the seed as a whole number (0 or more)");
                }
                for (const char* key : {"scene", "character"}) {
                    if (header.contains(key) && !header[key].is_string()) {
                        fileProblem(fmt::format("recording.{}", key), "expected a string");
                    }
                }
                if (header.contains("storedSettings") && !header["storedSettings"].is_object()) {
                    fileProblem("recording.storedSettings",
                                "expected the stored settings as an object");
                }
                if (header.contains("window")) {
                    const Json& w = header["window"];
                    // The tests run from left to right: the array shape comes first, then the type
                    // of each number, then its value. Both ends of the range are allowed, so 1 and
                    // 65536 (1 << 16) pass while 0 and 65537 do not.
                    const bool sound = w.is_array() && w.size() == 2 &&
                                       std::all_of(w.begin(), w.end(), [](const Json& n) {
                                           return n.is_number_integer() && n.get<int64_t>() >= 1 &&
                                                  n.get<int64_t>() <= 1 << 16;
                                       });
                    if (!sound) {
                        fileProblem("recording.window",
                                    "expected the window size as [width, height] in pixels "
                                    "(1 to 65536)");
                    }
                }
            } else {
                fileProblem("recording", "expected the recording's header as an object");
            }
        }
        if (file.contains("frameTimes")) {
            const Json& times = file["frameTimes"];
            if (!times.is_array()) {
                fileProblem("frameTimes", "expected an array of frame times in seconds");
            } else {
                for (size_t i = 0; i < times.size(); ++i) {
                    // The negated comparison also refuses a value that is not a number, which a
                    // plain "less than zero" test would let through.
                    if (!times[i].is_number() || !(times[i].get<double>() >= 0.0)) {
                        fileProblem(fmt::format("frameTimes[{}]", i),
                                    "a frame time is a number of seconds (0 or more)");
                        // Stops at the first bad entry, so a long list with the same mistake
                        // throughout gives one message instead of thousands.
                        break;
                    }
                    script.recording_->frameTimes.push_back(times[i].get<double>());
                }
            }
        }
        if (!file.contains("steps") || !file["steps"].is_array()) {
            fileProblem("steps", "a recording needs \"steps\", an array of steps");
        }
        // Unknown entries are errors, so a misspelt "frameTime" is reported instead of leaving the
        // recording without its frame times.
        for (const auto& [key, value] : file.items()) {
            if (key != "recording" && key != "frameTimes" && key != "steps") {
                fileProblem(key, "unknown entry '" + key +
                                     "' (a recording has recording, frameTimes and steps)");
            }
        }
        // The problems of the outer object are thrown before the steps are looked at. The loop
        // below indexes "steps" directly and depends on its being there as an array.
        if (!problems.empty()) throw LoadError(std::move(problems));
    } else if (!file.is_array()) {
        throw LoadError({LoadProblem{fileName, "", 0, 0,
                                     "an input script is an array of steps (or a recording)"}});
    }
    const Json& steps = recording ? file["steps"] : file;
    // Numbers the answers in the order the file gives them, so each keeps its place once it is
    // stored under its request number.
    size_t answerOrder = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Json& s = steps[i];
        if (!s.is_object()) {
            problem(i, "", "expected a step object");
            continue;
        }
        Step step;
        // The index is the place in the file, not in the sorted queue, so later messages still
        // lead the reader to the right entry.
        step.index = i;
        // The JSON is kept unchanged beside the parsed fields because Record writes a played step
        // back out from it.
        step.source = s;
        // The two tests are equal when both keys are present and also when both are missing, so
        // this catches either mistake. With both, the problem points at "frame"; with neither, it
        // points at "at".
        if (s.contains("at") == s.contains("frame")) {
            problem(i, s.contains("at") ? "frame" : "at",
                    "a step needs either \"at\", a game time in seconds (0 or more), or "
                    "\"frame\", a frame number (0 or more)");
            continue;
        }
        if (s.contains("at")) {
            if (!s["at"].is_number() || !(s["at"].get<double>() >= 0)) {
                problem(i, "at", "a step needs \"at\", a game time in seconds (0 or more)");
                continue;
            }
            step.at = s["at"].get<double>();
        } else {
            if (!s["frame"].is_number_integer() || s["frame"].get<int64_t>() < 0) {
                problem(i, "frame", "\"frame\" is a frame number (0 or more)");
                continue;
            }
            // The limit itself is still accepted; only a frame above it is refused.
            if (s["frame"].get<int64_t>() > limits::kMaxRunFrames) {
                problem(i, "frame",
                        fmt::format("frame {} is beyond the {} frames a run may play",
                                    s["frame"].dump(), limits::kMaxRunFrames));
                continue;
            }
            step.frame = s["frame"].get<int64_t>();
        }
        // Collects the kinds in table order, not in the order of the step's keys. A step with both
        // "click" and "key" is therefore reported as "key and click". With three or more kinds,
        // the message names the first two.
        std::vector<std::string> kinds;
        for (const char* k : kKinds) {
            if (s.contains(k)) kinds.emplace_back(k);
        }
        if (kinds.size() != 1) {
            problem(i, "",
                    kinds.empty() ? "a step needs one of key, axis, joystick, click, text, "
                                    "toggle, call, set, dt, quit, load, timeScale, active, "
                                    "enable, animator, material, mouse, pointer, touch, wheel, "
                                    "type, edit, window, answer"
                                  : "a step does one thing: " + kinds[0] + " and " + kinds[1]);
            continue;
        }
        const std::string kind = kinds[0];
        // This helper and the ones below report the problem themselves and return nothing on
        // failure. The branches fetch their values first and test them together afterwards, so a
        // step with two bad values gets two messages.
        auto requireString = [&](const char* key) -> std::optional<std::string> {
            if (!s.contains(key) || !s[key].is_string()) {
                problem(i, key, fmt::format("expected \"{}\" as a string", key));
                return std::nullopt;
            }
            return s[key].get<std::string>();
        };
        // A missing key yields the fallback, while a key of the wrong type is a problem. Where a
        // key must be present, the branch has to check for it separately.
        auto number = [&](const char* key, float fallback) -> std::optional<float> {
            if (!s.contains(key)) return fallback;
            if (!s[key].is_number()) {
                problem(i, key, fmt::format("expected \"{}\" as a number", key));
                return std::nullopt;
            }
            double value = s[key].get<double>();
            // The range is tested as a double, before the conversion. A value such as 1e39 is a
            // valid double but lies above FLT_MAX, and casting it to float would be undefined.
            if (std::abs(value) > FLT_MAX) {
                problem(i, key, fmt::format("{} is beyond the range of a float", value));
                return std::nullopt;
            }
            return static_cast<float>(value);
        };
        // The device event a "pointer" or "touch" step's phase names; a problem for another.
        using DeviceKind = DeviceEvent::Kind;
        // On a match the kind is written straight into the step's device event, and only success
        // or failure is returned. On failure the event keeps its earlier kind, so the caller must
        // let the result clear ok.
        auto phaseOf = [&](const char* key,
                           std::initializer_list<std::pair<const char*, DeviceKind>> phases,
                           const char* expected) -> bool {
            auto phase = requireString(key);
            if (!phase) return false;
            for (const auto& [name, deviceKind] : phases) {
                if (*phase == name) {
                    step.device.kind = deviceKind;
                    return true;
                }
            }
            problem(i, key, expected);
            return false;
        };
        auto boolean = [&](const char* key, bool fallback) -> std::optional<bool> {
            if (!s.contains(key)) return fallback;
            if (!s[key].is_boolean()) {
                problem(i, key, fmt::format("expected \"{}\" as true or false", key));
                return std::nullopt;
            }
            return s[key].get<bool>();
        };
        // A branch that clears ok has also reported a problem. The step is then left out of the
        // queues, and the load as a whole fails at the end.
        bool ok = true;
        if (kind == "key") {
            step.kind = Kind::Key;
            auto name = requireString("key");
            auto down = boolean("down", true);
            // These are optionals, so the test asks whether a value was obtained, not whether it
            // is true. A step with "down": false passes and becomes a key release.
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
            // The JSON is asked again because a missing "value" has already become 0 by this
            // point. "release": false beside a value is allowed.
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
            // The kind's own key holds the object's path, so the kind doubles as the name of the
            // key to read.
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
                // A missing argument becomes a null value, and the flag records whether "arg" was
                // written at all. An explicit "arg": null therefore still counts as an argument.
                // For a set step the flag stays false.
                step.value = kind == "call" ? (s.contains("arg") ? s["arg"] : Json()) : s["value"];
                step.flag = kind == "call" && s.contains("arg");
                // Type and member names are settled at load, so a typo shows before the game
                // starts. ApplyStep looks the member up again through the component's type and
                // uses the result without a null test, so it leans on these checks.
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
                } else if (kind == "set" && type->FindField(*member)->readOnly) {
                    problem(i, "field",
                            fmt::format("'{}' of {} is kept by the component as it runs: a set "
                                        "step cannot set it",
                                        *member, *component));
                    ok = false;
                }
            }
        } else if (kind == "dt") {
            step.kind = Kind::FrameTime;
            auto dt = number("dt", 0.0f);
            ok = dt.has_value();
            // The limit is rounded to float like the value it is compared with. Otherwise a step
            // that gives exactly the limit could fail, where rounding to float made it slightly
            // smaller.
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
            // Both ends are allowed, and the negated form refuses a value that is not a number as
            // well.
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
            // Only the type's name can be checked here. Whether the object carries such a
            // component is known once the step is applied.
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
            // As with "at" and "frame", equality means both keys or neither.
            if (s.contains("bool") == s.contains("trigger")) {
                problem(i, "", "an animator step sets one \"bool\" or one \"trigger\"");
                ok = false;
            } else if (s.contains("bool")) {
                auto name = requireString("bool");
                // The helper would quietly turn a missing "value" into false, so its presence is
                // tested separately, and again in the condition below.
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
                // ApplyStep tells a trigger from a bool by x being above zero, so the bool branch
                // must leave x alone.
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
        } else if (kind == "mouse" || kind == "window") {
            step.kind = Kind::Device;
            step.device.kind =
                kind == "mouse" ? DeviceEvent::Kind::Mouse : DeviceEvent::Kind::Window;
            const Json& pair = s[kind];
            // Shape, type and size are tested in that order, so no number is read from something
            // else. The size test keeps the later conversion to float within range.
            ok = pair.is_array() && pair.size() == 2 && pair[0].is_number() &&
                 pair[1].is_number() && std::abs(pair[0].get<double>()) <= FLT_MAX &&
                 std::abs(pair[1].get<double>()) <= FLT_MAX;
            // A window size needs whole pixels from 1 to 65536. A mouse movement may be negative
            // or fractional, so it skips this test.
            if (ok && kind == "window") {
                ok = pair[0].is_number_integer() && pair[1].is_number_integer() &&
                     pair[0].get<int64_t>() >= 1 && pair[1].get<int64_t>() >= 1 &&
                     pair[0].get<int64_t>() <= 1 << 16 && pair[1].get<int64_t>() <= 1 << 16;
            }
            if (!ok) {
                problem(i, kind,
                        kind == "mouse" ? "expected the mouse movement as [dx, dy]"
                                        : "expected the window size as [width, height] in "
                                          "pixels (1 to 65536)");
            } else {
                step.device.value = {pair[0].get<float>(), pair[1].get<float>()};
            }
        } else if (kind == "pointer") {
            step.kind = Kind::Device;
            const bool phase = phaseOf("pointer",
                                       {{"down", DeviceKind::PointerDown},
                                        {"move", DeviceKind::PointerMove},
                                        {"up", DeviceKind::PointerUp}},
                                       "expected \"down\", \"move\" or \"up\"");
            auto x = number("x", 0.0f);
            auto y = number("y", 0.0f);
            ok = phase && x && y;
            if (ok) step.device.value = {*x, *y};
        } else if (kind == "touch") {
            step.kind = Kind::Device;
            const bool phase = phaseOf("touch",
                                       {{"down", DeviceKind::TouchDown},
                                        {"move", DeviceKind::TouchMove},
                                        {"up", DeviceKind::TouchUp},
                                        {"cancel", DeviceKind::TouchCancel}},
                                       "expected \"down\", \"move\", \"up\" or \"cancel\"");
            auto x = number("x", 0.0f);
            auto y = number("y", 0.0f);
            ok = phase && x && y;
            const Json* finger = s.contains("finger") ? &s["finger"] : nullptr;
            // Unlike x and y, the finger has no default, so a touch without one is refused. The
            // upper bound is exclusive: the highest id is one below kMaxTouches, as the message
            // says.
            if (!finger || !finger->is_number_integer() || finger->get<int64_t>() < 0 ||
                finger->get<int64_t>() >= InputState::kMaxTouches) {
                problem(i, "finger",
                        fmt::format("expected \"finger\", a finger id (0 to {})",
                                    InputState::kMaxTouches - 1));
                ok = false;
            } else {
                step.device.finger = finger->get<int>();
            }
            if (ok) step.device.value = {*x, *y};
        } else if (kind == "wheel") {
            step.kind = Kind::Device;
            step.device.kind = DeviceEvent::Kind::Wheel;
            auto amount = number("wheel", 0.0f);
            ok = amount.has_value();
            // The wheel amount travels in the second part of the pair, and the first stays zero.
            if (ok) step.device.value = {0.0f, *amount};
        } else if (kind == "type") {
            step.kind = Kind::Device;
            step.device.kind = DeviceEvent::Kind::Text;
            auto text = requireString("type");
            ok = text.has_value();
            if (ok) step.device.text = *text;
        } else if (kind == "edit") {
            step.kind = Kind::Device;
            auto edit = requireString("edit");
            ok = edit && (*edit == "backspace" || *edit == "submit");
            // If "edit" was missing or not a string, the helper has already reported it. This
            // message is for a string that is neither of the two words.
            if (edit && !ok) problem(i, "edit", "expected \"backspace\" or \"submit\"");
            if (ok) {
                step.device.kind =
                    *edit == "backspace" ? DeviceEvent::Kind::Backspace : DeviceEvent::Kind::Submit;
            }
        } else if (kind == "answer") {
            // A back end's answer: handed to the game by the replay's transport, not applied.
            auto call = requireString("path");
            ok = call.has_value();
            if (!s["answer"].is_number_integer() || s["answer"].get<int64_t>() < 0) {
                problem(i, "answer", "expected the request's number (0 or more)");
                ok = false;
            }
            // A negative frame means the step was given by "at". An answer has to name its frame,
            // since that number is stored with it.
            if (step.frame < 0) {
                problem(i, "at",
                        "an answer is given by \"frame\", the frame it reached the game in");
                ok = false;
            }
            if (!s.contains("outcome") || !s["outcome"].is_object()) {
                problem(i, "outcome", "expected the answer's outcome as an object");
                ok = false;
            }
            // The request number is the key, so a second answer to the same request is not
            // inserted and the failed insertion is reported. When ok is already false, nothing is
            // stored and no such message appears.
            if (ok && !script.answers_
                           .emplace(s["answer"].get<uint64_t>(),
                                    RecordedAnswers::Answer{step.frame, *call, s["outcome"],
                                                            answerOrder++})
                           .second) {
                problem(i, "answer", "request " + s["answer"].dump() + " is answered twice");
            }
            // Skips the queues below. An answer lives in answers_ alone and never reaches
            // ApplyStep.
            continue;
        }
        // Keys, axes and quitting are device input: they enter through the devices' door, as a
        // window's do, and a session recorded while a script plays keeps them.
        if (ok && (step.kind == Kind::Key || step.kind == Kind::Quit || step.kind == Kind::Axis)) {
            // An axis step for "Horizontal" with value 1 becomes an Axis event with that text and
            // the pair {1, 0}; with "release": true it becomes an AxisRelease. The step's own kind
            // is changed last, because the choice of event reads it.
            step.device.kind = step.kind == Kind::Key    ? DeviceKind::Key
                               : step.kind == Kind::Quit ? DeviceKind::Quit
                               : step.flag               ? DeviceKind::AxisRelease
                                                         : DeviceKind::Axis;
            step.device.key = step.key;
            step.device.down = step.flag;
            step.device.text = step.path;
            step.device.value = {step.x, 0.0f};
            step.kind = Kind::Device;
        }
        // The sign of the frame picks the queue: zero or more goes by frame, negative goes by game
        // time.
        if (ok) (step.frame >= 0 ? script.frameSteps_ : script.steps_).push_back(std::move(step));
    }
    if (!problems.empty()) throw LoadError(std::move(problems));
    // The sort must be stable. Steps due at the same moment, such as a key going down and up at
    // 1.0, have to play in the order they were written.
    std::stable_sort(script.steps_.begin(), script.steps_.end(),
                     [](const Step& a, const Step& b) { return a.at < b.at; });
    std::stable_sort(script.frameSteps_.begin(), script.frameSteps_.end(),
                     [](const Step& a, const Step& b) { return a.frame < b.frame; });
    return script;
}

// An empty array passes the checks and gives a script without steps. The name is still kept,
// because messages about steps added later use it.
ScriptedInput ScriptedInput::Live(const std::string& fileName) {
    return FromJson(Json::array(), fileName);
}

// Runs the step through the same checks as a file by wrapping it in a one-element array. A bad
// step throws before the queues or the counter change.
void ScriptedInput::Add(const Json& step) {
    ScriptedInput one = FromJson(Json::array({step}), fileName_);
    // The temporary script numbers its step 0, so this counter replaces that index and log
    // messages can tell added steps apart.
    const size_t index = added_++;
    auto insert = [index](std::vector<Step>& into, size_t from, Step s, auto before) {
        s.index = index;
        // The search starts at the cursor, so played steps keep their places. With steps at 2.0
        // and 5.0 waiting, a new one at 2.0 goes between them, after its equal. One whose time has
        // passed goes right at the cursor and plays on the next Apply.
        auto at = std::upper_bound(into.begin() + static_cast<std::ptrdiff_t>(from), into.end(), s,
                                   before);
        into.insert(at, std::move(s));
    };
    for (Step& s : one.frameSteps_) {
        insert(frameSteps_, nextFrameStep_, std::move(s),
               [](const Step& a, const Step& b) { return a.frame < b.frame; });
    }
    for (Step& s : one.steps_)
        insert(steps_, next_, std::move(s),
               [](const Step& a, const Step& b) { return a.at < b.at; });
}

// Plays what is due now: steps by frame first, then steps by time. The loops catch up, so several
// steps may run in one call. The clock may be null, in which case a step that sets the frame time
// only logs a warning.
void ScriptedInput::Apply(Runtime& runtime, FixedFrameClock* clock) {
    while (nextFrameStep_ < frameSteps_.size() &&
           frameSteps_[nextFrameStep_].frame <= runtime.frameCount()) {
        // The cursor moves on before the step runs, so a step that fails is not tried again in the
        // next frame.
        const Step& step = frameSteps_[nextFrameStep_++];
        // Recorded before it is performed, so it carries the current frame number whatever the
        // step then does.
        Record(runtime, step);
        runtime.Guard(nullptr, fmt::format("input step {} of {}", step.index, fileName_),
                      [&] { ApplyStep(runtime, clock, step); });
    }
    // The small margin absorbs rounding. Ten times 0.1 adds up to 0.9999999999999999 in a double,
    // and a step at 1.0 should still count as due then instead of slipping a frame.
    while (next_ < steps_.size() && steps_[next_].at <= runtime.time() + 1e-9) {
        const Step& step = steps_[next_++];
        Record(runtime, step);
        runtime.Guard(nullptr, fmt::format("input step {} of {}", step.index, fileName_),
                      [&] { ApplyStep(runtime, clock, step); });
    }
    // Comes after both queues, so answers are handed over once the steps due in this call have
    // run.
    if (RecordedAnswers& answers = RecordedAnswers::Of(runtime); answers.replaying()) {
        answers.DeliverDue(runtime);
    }
}

void ScriptedInput::Record(Runtime& runtime, const Step& step) const {
    // A session recorded while a script plays keeps the script's steps by frame. Device steps
    // are heard at the devices' door, and a click in a window comes back as pointer events.
    SessionRecorder* recorder = SessionRecorder::Of(runtime);
    if (!recorder || step.kind == Kind::Device || step.kind == Kind::FrameTime ||
        (step.kind == Kind::Click && pointerPress_)) {
        return;
    }
    // Works on a copy, since the step itself is const. A click given "at" 1.5 and played in frame
    // 90 is written with "frame": 90. The "at" has to go, because FromJson refuses a step that has
    // both. A step already given by frame gets the frame it really played in.
    Json recorded = step.source;
    recorded.erase("at");
    recorded["frame"] = runtime.frameCount();
    recorder->Step(std::move(recorded));
}

// The result is the largest of the number of frame times, the last frame step and the latest
// answer. Three frame times, a step in frame 5 and an answer in frame 7 give 7. Steps given by
// game time do not count, so a script made only of those gives 0.
int64_t ScriptedInput::LastFrame() const {
    int64_t last = recording_ ? static_cast<int64_t>(recording_->frameTimes.size()) : 0;
    if (!frameSteps_.empty()) last = std::max(last, frameSteps_.back().frame);
    for (const auto& [request, answer] : answers_)
        last = std::max(last, answer.frame);
    return last;
}

// Performs one step. A missing object, component or control is logged and the step does nothing,
// so the rest of the script goes on.
void ScriptedInput::ApplyStep(Runtime& runtime, FixedFrameClock* clock, const Step& step) {
    // A function instead of a string, so the text is only built when there is something to log.
    auto where = [&] { return fmt::format("{} step [{}]", fileName_, step.index); };
    auto object = [&]() -> SceneObject* {
        SceneObject* found = runtime.FindObject(step.path);
        if (!found) Log::Error(fmt::format("{}: no object at '{}'", where(), step.path));
        return found;
    };
    // Goes through the object lookup first. If the object is missing, that is the one message
    // logged, with no second one about the component.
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
            // The flag means release here: it drops the override for the axis, which is different
            // from setting the axis to 0.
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
            // The three player controls share one chain of checks: the control exists, nothing
            // covers it, and it accepts input. Only then is the action performed.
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
                    // The casts here rely on the control having been fetched as exactly this type
                    // for the same step kind above. The two chains must be changed together.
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
                // An argument must be given exactly when the operation declares a parameter, and
                // the operation must also be able to read one. An "arg" for an operation without a
                // parameter fails, and so does leaving it out where one is declared.
                if (step.flag != op.parameter.has_value() || (step.flag && !op.readArgument)) {
                    Log::Error(
                        fmt::format("{}: {}.{} {}", where(), step.component, step.member,
                                    op.parameter ? "needs an \"arg\"" : "takes no argument"));
                    break;
                }
                // Owns the argument until the end of this case, because the operation receives
                // only a raw pointer to it. Without an argument, that pointer is null.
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
                // The value is read now, not at load, because it may refer to objects or templates
                // that the running scene has to resolve.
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
        case Kind::Device:
            // The hook gets the event first, if one is set. Returning true means it has taken the
            // event; otherwise the event goes to the runtime's own devices, so it is not entered
            // twice.
            if (!deviceStep_ || !deviceStep_(step.device)) runtime.devices().Push(step.device);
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
            // The path field holds the material's name here, not the path of a scene object, so
            // the object lookup is not used.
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
