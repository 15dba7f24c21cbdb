/*
 * Draws four ImGui panels over the running engine (hierarchy, inspector, console, frame times) and
 * turns the user's edits of the scene into steps for the runtime. Input comes in through Hear, or
 * through HearScripted, which rebuilds a script's events as SDL events for Hear. BeforeNewFrame
 * then passes the gathered mouse state to ImGui, and Draw shows the panels. Field values are read
 * from the components as JSON on every drawn frame, edited by ValueEditor, and sent through Step,
 * which queues them for the next frame. Selection and edit marks are kept by object path, so they
 * do not depend on an object's address.
 */
#include "client/Inspector.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>

#include <backends/imgui_impl_opengl3.h>
#include <fmt/format.h>
#include <imgui.h>

#include "engine/core/Codecs.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneWriter.h"
#include "engine/scene/StateDump.h"

namespace client {

namespace {

using engine::Json;

// Marks the text of objects and fields edited here, and the note on a value that is not set yet.
const ImVec4 kChangedColor{1.0f, 0.8f, 0.3f, 1.0f};
const ImVec4 kWorkingColor{0.6f, 0.75f, 1.0f, 1.0f};
// Indexed by the numeric value of a log entry's level, as showLevel_ is in DrawConsole, so the
// order here must follow that enumeration.
constexpr const char* kLevelNames[] = {"info", "warning", "error"};
/// The share of the window's height that the hierarchy and the inspector take at first.
constexpr float kUpper = 0.66f;

// Compares byte by byte without regard to case. An empty part is found in every text, so an empty
// search field filters nothing out.
bool ContainsFolded(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
        // tolower is undefined for negative values, which a plain char can hold for the bytes of
        // non-ASCII UTF-8 text; the cast keeps them in range.
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

/// ImGui's text fields into a std::string.
bool InputString(const char* label, std::string& text, ImGuiInputTextFlags flags = 0,
                 const char* hint = nullptr) {
    // ImGui calls this when the typed text no longer fits the buffer. Resizing may move the
    // string's storage, so Buf must be pointed at the new place before ImGui writes on.
    auto grow = [](ImGuiInputTextCallbackData* data) {
        if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
            auto* s = static_cast<std::string*>(data->UserData);
            // BufTextLen leaves out the terminating zero, which std::string keeps by itself behind
            // its last character.
            s->resize(static_cast<size_t>(data->BufTextLen));
            data->Buf = s->data();
        }
        return 0;
    };
    // Without this flag ImGui would not call `grow`, and typing would stop at the capacity the
    // string happens to have.
    flags |= ImGuiInputTextFlags_CallbackResize;
    if (hint) {
        // The size told to ImGui counts the terminating zero, for which the string has room beyond
        // its capacity; hence the + 1.
        return ImGui::InputTextWithHint(label, hint, text.data(), text.capacity() + 1, flags, grow,
                                        &text);
    }
    return ImGui::InputText(label, text.data(), text.capacity() + 1, flags, grow, &text);
}

/// A label as ImGui shows it: without its "##" identity part.
std::string Shown(const char* label) {
    // Without a "##" find gives npos and the whole label stays. "speed *##speed" becomes "speed
    // *", and "##arg" becomes an empty string.
    std::string_view text = label;
    return std::string(text.substr(0, text.find("##")));
}

// Both bounds are inclusive: with 2 and 4, [1, 2] and [1, 2, 3, 4] pass, while [1] and [1, "a"] do
// not.
bool IsNumbers(const Json& v, size_t min, size_t max) {
    return v.is_array() && v.size() >= min && v.size() <= max &&
           std::all_of(v.begin(), v.end(), [](const Json& n) { return n.is_number(); });
}

// Knows a curve by its shape alone, for values inside records and lists, which Edit passes on
// without their kind.
bool IsCurve(const Json& v) {
    return v.is_object() && v.contains("keys") && v["keys"].is_array();
}

// An empty array does not count, since it could be any empty list. An event without listeners
// therefore gets its editor through its kind, not through this test.
bool IsListeners(const Json& v) {
    return v.is_array() && !v.empty() && std::all_of(v.begin(), v.end(), [](const Json& l) {
               return l.is_object() && l.contains("method");
           });
}

/// A string member of a JSON object ("" when it has none).
std::string StringAt(const Json& object, const char* key) {
    return object.is_object() && object.contains(key) && object[key].is_string()
               ? object[key].get<std::string>()
               : std::string();
}

// A missing or non-numeric member reads as 0, so a curve key written without tangents shows them
// as zeros.
double NumberAt(const Json& object, const char* key) {
    return object.is_object() && object.contains(key) && object[key].is_number()
               ? object[key].get<double>()
               : 0.0;
}

/// The controls of the inspector's values. Each value is in its scene form and is edited with
/// the control its kind and its JSON deserve; a control says true when the value changed.
class ValueEditor {
  public:
    /// With `onEnter`, numbers and text count once entered (a field, set on return); without,
    /// as typed (an argument, used when its button is pressed).
    ValueEditor(engine::Runtime& runtime, bool onEnter)
        : runtime_(runtime), textFlags_(onEnter ? ImGuiInputTextFlags_EnterReturnsTrue : 0) {}

    // The order of the tests matters: the special forms come before the general ones that would
    // also match them. A curve or a reference is a JSON object too, and would otherwise end up in
    // the tree of parts at the bottom. Kind and shape are both asked, because parts of records
    // arrive as Plain and can be known by their shape alone.
    bool Edit(const char* label, Json& v, engine::ValueKind kind,
              const engine::EnumInfo* enumeration) {
        using engine::ValueKind;
        if (v.is_boolean()) {
            bool b = v.get<bool>();
            if (!ImGui::Checkbox(label, &b)) return false;
            v = b;
            return true;
        }
        // A value that is neither text nor number cannot name an enumeration's entry, so it falls
        // through to the controls for its JSON form.
        if (kind == ValueKind::Enumeration && enumeration && (v.is_string() || v.is_number()))
            return EditEnumeration(label, v, *enumeration);
        // An unset reference is null and has no "ref" to be known by; the kind brings it here, so
        // that an object can still be picked.
        if (kind == ValueKind::Reference || (v.is_object() && v.contains("ref")))
            return EditReference(label, v);
        if (kind == ValueKind::Curve || IsCurve(v)) return EditCurve(label, v);
        if (kind == ValueKind::Event || IsListeners(v)) return EditListeners(label, v);
        // Asked before is_number, which is true for whole numbers as well. The other way round an
        // edited 3 would come back as 3.0, a float.
        if (v.is_number_integer()) {
            int64_t n = v.get<int64_t>();
            if (!ImGui::InputScalar(label, ImGuiDataType_S64, &n, nullptr, nullptr, nullptr,
                                    textFlags_))
                return false;
            v = n;
            return true;
        }
        if (v.is_number()) {
            double d = v.get<double>();
            if (!ImGui::InputDouble(label, &d, 0.0, 0.0, "%.6g", textFlags_)) return false;
            v = d;
            return true;
        }
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            if (!InputString(label, s, textFlags_)) return false;
            v = s;
            return true;
        }
        // The value keeps its length: three numbers stay three and are edited without alpha, four
        // include it.
        if (kind == ValueKind::Color && IsNumbers(v, 3, 4)) {
            float c[4] = {0, 0, 0, 1};
            for (size_t i = 0; i < v.size(); ++i)
                c[i] = v[i].get<float>();
            bool changed =
                v.size() == 4 ? ImGui::ColorEdit4(label, c) : ImGui::ColorEdit3(label, c);
            if (!changed) return false;
            Json out = Json::array();
            for (size_t i = 0; i < v.size(); ++i)
                out.push_back(c[i]);
            v = out;
            return true;
        }
        // The JSON holds x, y, z, w, while the quaternion's constructor takes w first. An edit
        // leaves three Euler angles in place of the four numbers, so an operation's argument,
        // which is kept between frames, goes through the plain vector branch below from then on.
        if (kind == ValueKind::Rotation && IsNumbers(v, 4, 4)) {
            // Shown and set as Euler degrees, as a scene file writes a rotation.
            engine::Quaternion q(v[3].get<float>(), v[0].get<float>(), v[1].get<float>(),
                                 v[2].get<float>());
            engine::Vector3 e = glm::degrees(glm::eulerAngles(q));
            float degrees[3] = {e.x, e.y, e.z};
            if (!ImGui::InputFloat3(label, degrees, "%.3f", textFlags_)) return false;
            v = Json::array({degrees[0], degrees[1], degrees[2]});
            return true;
        }
        // Any array of two to four numbers is shown on one row, a plain list of that length
        // included. [5] or a list of five numbers goes on to the tree below.
        if (IsNumbers(v, 2, 4)) {
            float f[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < v.size(); ++i)
                f[i] = v[i].get<float>();
            bool changed = v.size() == 2   ? ImGui::InputFloat2(label, f, "%.4g", textFlags_)
                           : v.size() == 3 ? ImGui::InputFloat3(label, f, "%.4g", textFlags_)
                                           : ImGui::InputFloat4(label, f, "%.4g", textFlags_);
            if (!changed) return false;
            Json out = Json::array();
            for (size_t i = 0; i < v.size(); ++i)
                out.push_back(f[i]);
            v = out;
            return true;
        }
        if (v.is_object() || v.is_array()) {
            // Records, lists, templates, clips and materials: their parts, each with its control.
            if (!ImGui::TreeNode(label, "%s (%zu)", Shown(label).c_str(), v.size())) return false;
            bool changed = false;
            if (v.is_object()) {
                for (auto& [key, item] : v.items()) {
                    // The parent's label goes behind "##", so it adds to the item's identity but
                    // is not shown: item "x" of "offset" is "x##offset" and reads "x".
                    std::string id = key + "##" + label;
                    // With |= the call is made even after an earlier item has changed; a
                    // short-circuiting || would leave the remaining items undrawn for that frame.
                    changed |= Edit(id.c_str(), item, engine::ValueKind::Plain, nullptr);
                }
            } else {
                for (size_t i = 0; i < v.size(); ++i) {
                    std::string id = fmt::format("[{}]##{}", i, label);
                    changed |= Edit(id.c_str(), v[i], engine::ValueKind::Plain, nullptr);
                }
            }
            // Due only when TreeNode returned true, which is why a closed node returns early
            // above.
            ImGui::TreePop();
            return changed;
        }
        // What is left is chiefly null with a kind that has no editor for it; there is nothing to
        // tell which control it should get.
        ImGui::TextDisabled("%s: none", Shown(label).c_str());
        return false;
    }

    /// Whether an operation's argument has a control of its own here (else it is typed as
    /// scene data).
    static bool HasControl(const engine::OperationInfo& op) {
        using engine::ValueKind;
        // Without a default there is no value to start a control from, so such an argument is
        // typed as text.
        if (!op.defaultArgument) return false;
        if (op.parameterKind != ValueKind::Plain) return op.parameterKind != ValueKind::Event;
        // A Plain parameter is judged by the JSON of its default: [0, 0, 0] gets a row of numbers,
        // while an object or a list of names has to be typed as scene data.
        const Json v = op.defaultArgument();
        return v.is_boolean() || v.is_number() || v.is_string() || IsNumbers(v, 2, 4);
    }

    /// An operation's argument, with the control its type deserves.
    bool EditArgument(const char* label, Json& v, const engine::OperationInfo& op) {
        // FindEnum's answer is handed on as it is; Edit uses the enumeration only when it is not
        // null.
        const engine::EnumInfo* enumeration =
            op.parameter ? engine::TypeRegistry::Global().FindEnum(*op.parameter) : nullptr;
        // A whole number written for a float parameter is edited as a float.
        if (v.is_number_integer() && op.defaultArgument && op.defaultArgument().is_number_float())
            v = v.get<double>();
        return Edit(label, v, op.parameterKind, enumeration);
    }

  private:
    bool EditEnumeration(const char* label, Json& v, const engine::EnumInfo& enumeration) {
        // A value held as a number is shown by its digits and matches no entry's name, so nothing
        // in the list is highlighted. Picking an entry replaces the number with the name.
        std::string current = v.is_string() ? v.get<std::string>() : v.dump();
        bool changed = false;
        if (ImGui::BeginCombo(label, current.c_str())) {
            for (const auto& [name, value] : enumeration.values) {
                if (ImGui::Selectable(name.c_str(), name == current)) {
                    v = name;
                    changed = true;
                }
            }
            ImGui::EndCombo();
        }
        return changed;
    }

    /// A reference, as the path of the object it names ("" for none): typed, or picked from the
    /// loaded objects.
    bool EditReference(const char* label, Json& v) {
        // Null has no "ref", so it reads as an empty path and the field shows its "none" hint.
        std::string path = StringAt(v, "ref");
        if (!PathPicker(label, path)) return false;
        if (path.empty()) {
            v = nullptr;
        } else if (v.is_object()) {
            // Only the path is replaced; other members of the reference stay as they were.
            // Clearing the path above drops the whole object instead.
            v["ref"] = path;
        } else {
            v = Json{{"ref", path}};
        }
        return true;
    }

    // A text field with a list of the loaded objects beside it. It changes `path` from either one;
    // a typed path is not checked here, so it may name an object that is not loaded.
    bool PathPicker(const char* label, std::string& path) {
        ImGui::PushID(label);
        const float spacing = ImGui::GetStyle().ItemInnerSpacing.x;
        // Leaves room for the list's arrow button, which is a square of one frame height, so that
        // both together are as wide as an ordinary control. The field keeps at least 40 pixels in
        // a narrow panel.
        ImGui::SetNextItemWidth(
            std::max(40.0f, ImGui::CalcItemWidth() - ImGui::GetFrameHeight() - spacing));
        bool changed = InputString("##path", path, textFlags_, "none");
        ImGui::SameLine(0, spacing);
        if (ImGui::BeginCombo("##objects", nullptr,
                              ImGuiComboFlags_NoPreview | ImGuiComboFlags_HeightLarge)) {
            if (ImGui::Selectable("none", path.empty())) {
                path.clear();
                changed = true;
            }
            for (engine::SceneObject* o : runtime_.AllObjects()) {
                // The address serves as identity, so that rows stay distinct for ImGui even where
                // two objects have the same path.
                ImGui::PushID(o);
                const std::string p = o->Path();
                if (ImGui::Selectable(p.c_str(), p == path)) {
                    path = p;
                    changed = true;
                }
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
        // The field's own label is "##path" and shows nothing, so the caller's label is written by
        // hand behind the list button.
        const std::string shown = Shown(label);
        if (!shown.empty()) {
            ImGui::SameLine(0, spacing);
            ImGui::TextUnformatted(shown.c_str());
        }
        ImGui::PopID();
        return changed;
    }

    /// A curve: a small plot of its values over its keys' times, and its keys as a table.
    bool EditCurve(const char* label, Json& v) {
        // An unset curve becomes an empty one so that it can be drawn and given a first key. This
        // alone is not reported as a change, so merely looking at it sets nothing.
        if (v.is_null()) v = Json{{"keys", Json::array()}};
        engine::Curve curve;
        engine::DetachedReadContext context;
        // Reading throws on JSON that is not a curve. Caught here, before any tree or ID is
        // opened, it costs one control and not the rest of the panel.
        try {
            engine::Codec<engine::Curve>::Read(curve, v, context);
        } catch (const std::exception&) {
            ImGui::TextDisabled("%s: unreadable curve", Shown(label).c_str());
            return false;
        }
        std::vector<float> samples;
        // Dividing by 63 puts the first of the 64 samples on the first key and the last on the
        // last key: with keys from 0 to 2, i = 0 gives 0 and i = 63 gives 2. A single key gives 64
        // equal times, a flat line.
        if (!curve.keys.empty()) {
            float from = curve.keys.front().time, to = curve.keys.back().time;
            for (int i = 0; i < 64; ++i)
                samples.push_back(curve.Evaluate(from + (to - from) * static_cast<float>(i) / 63));
        }
        // FLT_MAX for both limits lets ImGui fit the plot's height to the samples.
        ImGui::PlotLines(label, samples.data(), static_cast<int>(samples.size()), 0,
                         fmt::format("{} keys", curve.keys.size()).c_str(), FLT_MAX, FLT_MAX,
                         ImVec2(0, 48));
        ImGui::PushID(label);
        bool changed = false;
        // Refers into `v`, which is replaced as a whole when a key is added or removed; `keys`
        // must not be used after that.
        Json& keys = v["keys"];
        if (ImGui::TreeNode("##keys", "keys of %s", Shown(label).c_str())) {
            constexpr const char* kColumns[] = {"time", "value", "inTangent", "outTangent"};
            // Removal waits until the table is finished, so that the loop's indices and the `keys`
            // reference stay good while rows are drawn. "add key" comes later still, so it works
            // on the curve without the removed key.
            std::optional<size_t> removed;
            if (ImGui::BeginTable(
                    "##table", 5,
                    ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_SizingStretchSame)) {
                for (const char* column : kColumns)
                    ImGui::TableSetupColumn(column);
                ImGui::TableSetupColumn("##remove", ImGuiTableColumnFlags_WidthFixed,
                                        ImGui::GetFrameHeight());
                ImGui::TableHeadersRow();
                for (size_t i = 0; i < keys.size(); ++i) {
                    ImGui::PushID(static_cast<int>(i));
                    ImGui::TableNextRow();
                    for (const char* column : kColumns) {
                        ImGui::TableNextColumn();
                        // A tiny negative width stretches the field to the right edge of its
                        // column.
                        ImGui::SetNextItemWidth(-FLT_MIN);
                        double d = NumberAt(keys[i], column);
                        std::string id = std::string("##") + column;
                        if (ImGui::InputDouble(id.c_str(), &d, 0.0, 0.0, "%.4g", textFlags_)) {
                            keys[i][column] = d;
                            changed = true;
                        }
                    }
                    ImGui::TableNextColumn();
                    if (ImGui::SmallButton("-")) removed = i;
                    ImGui::PopID();
                }
                ImGui::EndTable();
            }
            if (removed) {
                v = CurveWithoutKey(v, *removed);
                changed = true;
            }
            if (ImGui::SmallButton("add key")) {
                v = CurveWithKey(v);
                changed = true;
            }
            ImGui::TreePop();
        }
        ImGui::PopID();
        return changed;
    }

    /// An event: its listeners, each its object, component, operation and constant argument.
    bool EditListeners(const char* label, Json& v) {
        // An unset event starts as an empty list, to which a listener can be added; as with
        // curves, this alone is no change.
        if (v.is_null()) v = Json::array();
        if (!v.is_array()) {
            ImGui::TextDisabled("%s: unreadable event", Shown(label).c_str());
            return false;
        }
        bool changed = false;
        if (ImGui::TreeNode(label, "%s (%zu listeners)", Shown(label).c_str(), v.size())) {
            // Noted here and applied after the loop, since erasing at once would shift the
            // listeners still to be drawn.
            std::optional<size_t> removed;
            for (size_t i = 0; i < v.size(); ++i) {
                ImGui::PushID(static_cast<int>(i));
                ImGui::Separator();
                if (v[i].is_object()) {
                    changed |= EditListener(v[i]);
                } else {
                    ImGui::TextDisabled("unreadable listener");
                }
                if (ImGui::SmallButton("remove listener")) removed = i;
                ImGui::PopID();
            }
            if (removed) {
                v.erase(*removed);
                changed = true;
            }
            ImGui::Separator();
            if (ImGui::SmallButton("add listener")) {
                // The new listener is incomplete on purpose. DrawComponent holds the value back
                // while ListenersIncomplete finds something to pick, so the empty strings do not
                // reach the runtime.
                v.push_back({{"ref", ""}, {"component", ""}, {"method", ""}});
                changed = true;
            }
            ImGui::TreePop();
        }
        return changed;
    }

    // The choices build on each other: the object decides which components are offered, the
    // component which methods, the method which argument. Changing an earlier choice leaves the
    // later ones as they were; ListenersIncomplete reports those that no longer fit.
    bool EditListener(Json& listener) {
        bool changed = false;
        std::string path = StringAt(listener, "ref");
        if (PathPicker("object", path)) {
            listener["ref"] = path;
            changed = true;
        }
        // With no path, or one that names nothing, the component list opens empty.
        engine::SceneObject* target = path.empty() ? nullptr : runtime_.FindObject(path);
        const std::string component = StringAt(listener, "component");
        if (ImGui::BeginCombo("component", component.empty() ? "(pick one)" : component.c_str())) {
            if (target) {
                for (const auto& c : target->components()) {
                    const std::string name = c->TypeName();
                    // A component with nothing to call could not complete a listener, so it is not
                    // offered.
                    if (!c->Type() || c->Type()->operations.empty()) continue;
                    if (ImGui::Selectable(name.c_str(), name == component)) {
                        listener["component"] = name;
                        changed = true;
                    }
                }
            }
            ImGui::EndCombo();
        }
        // Read again from the listener and not taken from `component`, which is out of date if the
        // list above has just changed it.
        const engine::TypeInfo* type =
            engine::TypeRegistry::Global().Find(StringAt(listener, "component"));
        const std::string method = StringAt(listener, "method");
        if (ImGui::BeginCombo("method", method.empty() ? "(pick one)" : method.c_str())) {
            if (type) {
                for (const engine::OperationInfo& op : type->operations) {
                    if (ImGui::Selectable(op.name.c_str(), op.name == method)) {
                        // The old constant belonged to the old method's parameter, so
                        // ListenerCalling replaces it along with the name.
                        listener = ListenerCalling(std::move(listener), op);
                        changed = true;
                    }
                }
            }
            ImGui::EndCombo();
        }
        const engine::OperationInfo* op =
            type ? type->FindOperation(StringAt(listener, "method")) : nullptr;
        // A constant makes sense only for an operation that takes a parameter and can read it from
        // JSON. The "arg" member's mere presence is what says that there is one.
        if (op && op->parameter && op->readArgument) {
            bool constant = listener.contains("arg");
            if (ImGui::Checkbox("constant argument", &constant)) {
                if (constant) {
                    // Ticking the box starts from the parameter's default, or from null where it
                    // has none.
                    listener["arg"] = op->defaultArgument ? op->defaultArgument() : Json();
                } else {
                    listener.erase("arg");
                }
                changed = true;
            }
            if (constant) {
                if (HasControl(*op)) {
                    changed |= EditArgument("argument", listener["arg"], *op);
                } else {
                    std::string text = listener["arg"].dump();
                    if (InputString("argument (as scene data)", text, textFlags_)) {
                        // The third argument makes parse return a discarded value instead of
                        // throwing. Such text is kept as a string: 5 becomes a number, while door
                        // becomes "door" without the need for quotes.
                        Json parsed = Json::parse(text, nullptr, false);
                        listener["arg"] = parsed.is_discarded() ? Json(text) : parsed;
                        changed = true;
                    }
                }
            }
        }
        return changed;
    }

    engine::Runtime& runtime_;
    // Either 0 or EnterReturnsTrue, applied to the number and text fields. Checkboxes, colours and
    // lists report a change at once in both modes.
    ImGuiInputTextFlags textFlags_;
};

/// The window's key for an engine key (the keys the inspector's text fields use).
SDL_Keycode ToSdlKey(engine::KeyCode key) {
    using engine::KeyCode;
    // Keys whose engine number is not simply SDL's own, or is outside the ranges below, are
    // matched by name.
    switch (key) {
        case KeyCode::Backspace:
            return SDLK_BACKSPACE;
        case KeyCode::Tab:
            return SDLK_TAB;
        case KeyCode::Return:
            return SDLK_RETURN;
        case KeyCode::Escape:
            return SDLK_ESCAPE;
        case KeyCode::Delete:
            return SDLK_DELETE;
        case KeyCode::UpArrow:
            return SDLK_UP;
        case KeyCode::DownArrow:
            return SDLK_DOWN;
        case KeyCode::LeftArrow:
            return SDLK_LEFT;
        case KeyCode::RightArrow:
            return SDLK_RIGHT;
        case KeyCode::LeftControl:
            return SDLK_LCTRL;
        case KeyCode::LeftShift:
            return SDLK_LSHIFT;
        default:
            break;
    }
    // SDL's key codes for printable characters are the characters' ASCII codes, so 32 to 126 go
    // over unchanged.
    const int code = static_cast<int>(key);
    if (code >= 32 && code < 127) return static_cast<SDL_Keycode>(code);
    // Both ranges are consecutive, so the distance from F1 carries over: F3 is two past F1 on
    // either side.
    if (code >= static_cast<int>(KeyCode::F1) && code <= static_cast<int>(KeyCode::F12))
        return SDLK_F1 + (code - static_cast<int>(KeyCode::F1));
    return SDLK_UNKNOWN;
}

}  // namespace

// Appends a key one time unit after the last, with its value and flat tangents: after a key at 2
// with value 5 comes one at 3 with value 5. An empty curve gets its first key at 0 with value 0,
// and anything that is not a curve is replaced by a new one.
Json CurveWithKey(Json curve) {
    if (!IsCurve(curve)) curve = Json{{"keys", Json::array()}};
    Json& keys = curve["keys"];
    Json key{{"time", 0.0}, {"value", 0.0}, {"inTangent", 0.0}, {"outTangent", 0.0}};
    if (!keys.empty()) {
        key["time"] = NumberAt(keys.back(), "time") + 1.0;
        key["value"] = NumberAt(keys.back(), "value");
    }
    keys.push_back(std::move(key));
    return curve;
}

// An index past the end, or a value that is not a curve, gives the input back unchanged.
Json CurveWithoutKey(Json curve, size_t index) {
    if (IsCurve(curve) && index < curve["keys"].size()) curve["keys"].erase(index);
    return curve;
}

// Gives the listener a new method and drops its old argument. A default takes its place only if
// the operation has a parameter, can read it from JSON and offers a default; otherwise the
// listener is left without "arg".
Json ListenerCalling(Json listener, const engine::OperationInfo& operation) {
    listener["method"] = operation.name;
    listener.erase("arg");
    if (operation.parameter && operation.readArgument && operation.defaultArgument)
        listener["arg"] = operation.defaultArgument();
    return listener;
}

// Returns the first thing still to be picked, in words for the panel, or "" when nothing is.
// Values without listeners, such as numbers and plain records, also give "", so DrawComponent can
// ask this of every edited field.
std::string ListenersIncomplete(const Json& value, const engine::Runtime& runtime) {
    if (!IsListeners(value)) {
        // Records and lists: the listeners inside them.
        if (value.is_object() || value.is_array()) {
            // Goes down through list items and object members alike, and stops at the first
            // problem. An empty array has nothing to go through and counts as complete, so an
            // event may have all its listeners removed.
            for (const Json& item : value) {
                if (std::string missing = ListenersIncomplete(item, runtime); !missing.empty())
                    return missing;
            }
        }
        return "";
    }
    const Json& listeners = value;
    for (size_t i = 0; i < listeners.size(); ++i) {
        const Json& l = listeners[i];
        // Checked in the order in which they are picked, since a method can be looked up only once
        // its component is known.
        const std::string path = StringAt(l, "ref"), component = StringAt(l, "component"),
                          method = StringAt(l, "method");
        const engine::SceneObject* object = path.empty() ? nullptr : runtime.FindObject(path);
        const engine::TypeInfo* type = engine::TypeRegistry::Global().Find(component);
        std::string missing;
        if (!object) {
            // An empty choice and a wrong one get different words: "pick its object" when the path
            // is empty, "no object at ..." when it leads nowhere.
            missing = path.empty() ? "pick its object" : "no object at '" + path + "'";
        } else if (!type || !object->GetComponent(component)) {
            missing =
                component.empty() ? "pick its component" : "'" + path + "' has no " + component;
        } else if (!type->FindOperation(method)) {
            missing = method.empty() ? "pick its method" : component + " has no " + method;
        }
        // Counted from one for the reader: a second listener without an object gives "listener 2:
        // pick its object".
        if (!missing.empty()) return fmt::format("listener {}: {}", i + 1, missing);
    }
    return "";
}

// The history has one row more than there are frame steps, for the time of the interface;
// DrawFrame fills exactly that many.
Inspector::Inspector(engine::Runtime& runtime, std::function<std::string()> dumpNow,
                     std::string scenesDir)
    : runtime_(runtime),
      dumpNow_(std::move(dumpNow)),
      scenesDir_(std::move(scenesDir)),
      steps_(engine::ScriptedInput::Live("the inspector")),
      history_(engine::kFrameStepCount + 1) {
    // The sink captures `this`, so it must be removed before the inspector goes. It takes the lock
    // that DrawConsole holds while reading, so an entry written by another thread cannot change
    // log_ under the panel.
    sink_ = runtime_.log().AddSink([this](const engine::LogEntry& entry) {
        std::lock_guard lock(logMutex_);
        log_.push_back(entry);
        // Keeps the newest 5000 entries, dropping the oldest one, so a long session does not grow
        // without end.
        if (log_.size() > 5000) log_.pop_front();
    });
}

// The runtime holds a callback into this object and may hold a pointer to stepTimes_; both are
// taken back before the members are destroyed.
Inspector::~Inspector() {
    runtime_.log().RemoveSink(sink_);
    runtime_.SetStepTiming(nullptr);
}

void Inspector::Toggle() {
    open_ = !open_;
    // The frame's steps are timed only while someone looks.
    runtime_.SetStepTiming(open_ ? &stepTimes_ : nullptr);
    // While closed, Hear does not note releases, so a button or key held at the moment of closing
    // would still count as down at the next opening.
    mouseDown_[0] = mouseDown_[1] = mouseDown_[2] = false;
    ImGuiIO& io = ImGui::GetIO();
    for (bool& key : io.KeysDown)
        key = false;
}

// Reads the request and clears it, so one press of "step one frame" yields true once.
bool Inspector::TakeSingleStep() {
    bool step = singleStep_;
    singleStep_ = false;
    return step;
}

// Stamps the step with the number of the next frame and queues it, so the change shows in the
// panels only after the step has run. A step that Add refuses by throwing is written to the log
// and dropped, and the panels go on.
void Inspector::Step(Json step) {
    step["frame"] = runtime_.frameCount() + 1;
    try {
        steps_.Add(step);
    } catch (const std::exception& error) {
        runtime_.log().Write(engine::LogLevel::Error,
                             fmt::format("the inspector's step {}: {}", step.dump(), error.what()));
    }
}

// Returns true when the inspector keeps the event for itself, false when it is left to others. F1
// is kept even while the inspector is closed; everything else passes then.
bool Inspector::Hear(const SDL_Event& event, int height) {
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F1) {
        // Key repeat is swallowed without effect, or holding F1 would open and close the panels in
        // quick succession.
        if (!event.key.repeat) Toggle();
        return true;
    }
    if (event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_F1) return true;
    if (!open_) return false;
    ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case SDL_MOUSEMOTION:
            mouseX_ = static_cast<float>(event.motion.x);
            mouseY_ = static_cast<float>(event.motion.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Numbered as ImGui does: left 0, right 1, and 2 for the middle and any further
            // button.
            int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                         : event.button.button == SDL_BUTTON_RIGHT ? 1
                                                                   : 2;
            mouseX_ = static_cast<float>(event.button.x);
            mouseY_ = static_cast<float>(event.button.y);
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            mouseDown_[button] = down;
            if (down) {
                // Remembered apart from mouseDown_, which a release may reset before the next
                // frame; BeforeNewFrame uses this up.
                mousePressed_[button] = true;
                // A click in the 3D view picks what is under the pointer.
                if (button == 0 && !io.WantCaptureMouse) Pick(mouseX_, mouseY_, height);
            }
            return true;
        }
        // Wheel turns add up, as several may come between two frames. Fingers are kept from the
        // game while the inspector is open but do nothing here.
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (event.type == SDL_MOUSEWHEEL) io.MouseWheel += static_cast<float>(event.wheel.y);
            return true;
        case SDL_TEXTINPUT:
            // Typing is kept only while one of ImGui's text fields wants it; otherwise it passes,
            // like the keys below.
            if (!io.WantTextInput) return false;
            io.AddInputCharactersUTF8(event.text.text);
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keycode sym = event.key.keysym.sym;
            const SDL_Scancode key = event.key.keysym.scancode;
            const bool down = event.type == SDL_KEYDOWN;
            // A key the game heard go down hears its release too, wherever the keyboard is now.
            bool taken;
            if (down) {
                taken = io.WantCaptureKeyboard || io.WantTextInput;
                if (!taken) gameKeys_.insert(sym);
            } else {
                // erase returns 1 for a key whose press was passed on, which makes the release
                // pass too. If W goes down in the game and a text field is clicked before W is let
                // go, the game still hears the release and W does not stay stuck.
                taken = gameKeys_.erase(sym) == 0;
            }
            // The scancode is an index into KeysDown, hence the range check. A press that was
            // passed on is stored as not down, so ImGui does not react to keys meant for the game.
            if (key >= 0 && key < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[key] = down && taken;
            // This state follows SDL's own keyboard and knows nothing of events built by
            // HearScripted, so a left control or shift going down is read from the event as well.
            const SDL_Keymod mod = SDL_GetModState();
            io.KeyCtrl = (mod & KMOD_CTRL) != 0 || (down && sym == SDLK_LCTRL);
            io.KeyShift = (mod & KMOD_SHIFT) != 0 || (down && sym == SDLK_LSHIFT);
            return taken;
        }
        default:
            return false;
    }
}

// Rebuilds a script's event as the SDL event a window would deliver and gives it to Hear, so that
// scripted and real input are treated alike. The result means the same as Hear's.
bool Inspector::HearScripted(const engine::DeviceEvent& event, int height, Uint32 windowId) {
    using Kind = engine::DeviceEvent::Kind;
    // Zeroed, so members not set below have plain values; key.repeat is 0, for instance, and a
    // scripted F1 counts as a first press.
    SDL_Event e{};
    switch (event.kind) {
        case Kind::Key: {
            e.type = event.down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.windowID = windowId;
            e.key.keysym.sym = ToSdlKey(event.key);
            e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
            // A key without an SDL counterpart cannot be handed on, but an open inspector still
            // keeps it from the game.
            if (e.key.keysym.sym == SDLK_UNKNOWN) return open_;
            return Hear(e, height);
        }
        case Kind::PointerDown:
        case Kind::PointerUp:
            e.type = event.kind == Kind::PointerDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = windowId;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<Sint32>(event.value.x);
            // The script's y counts from the bottom and SDL's from the top: at a height of 720, a
            // y of 700 becomes 20. Pick turns it round again for the camera.
            e.button.y = static_cast<Sint32>(static_cast<float>(height) - event.value.y);
            return Hear(e, height);
        case Kind::PointerMove:
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = windowId;
            e.motion.x = static_cast<Sint32>(event.value.x);
            e.motion.y = static_cast<Sint32>(static_cast<float>(height) - event.value.y);
            return Hear(e, height);
        case Kind::Text: {
            // As the window delivers typing: in events of at most SDL's text size, each cut
            // between whole UTF-8 characters.
            e.type = SDL_TEXTINPUT;
            e.text.windowID = windowId;
            std::string_view text = event.text;
            bool taken = false;
            while (!text.empty()) {
                // One byte of the event's buffer stays free for the terminating zero.
                size_t size = std::min(text.size(), sizeof e.text.text - 1);
                // Bytes of the form 10xxxxxx continue a character, so the cut moves back until the
                // next piece starts on a first byte. With 31 usable bytes and a two-byte character
                // at 30 and 31, the piece ends at 30 and the character goes whole into the next.
                while (size < text.size() &&
                       (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
                    --size;
                // A string_view has no terminating zero at the cut, so the length is given to the
                // format explicitly.
                std::snprintf(e.text.text, sizeof e.text.text, "%.*s", static_cast<int>(size),
                              text.data());
                taken = Hear(e, height);
                // When no text field takes the piece, the rest is not offered either.
                if (!taken) break;
                text.remove_prefix(size);
            }
            return taken;
        }
        case Kind::Backspace:
        case Kind::Submit: {
            // A press of the key, let go of in the next frame.
            e.type = SDL_KEYDOWN;
            e.key.windowID = windowId;
            e.key.keysym.sym = event.kind == Kind::Submit ? SDLK_RETURN : SDLK_BACKSPACE;
            e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
            if (!Hear(e, height)) return false;
            // No release event follows a scripted Backspace or Submit, so the key is noted for
            // Draw to let go of. A press that Hear did not take left nothing down in ImGui and
            // needs no release.
            releaseNextFrame_.push_back(e.key.keysym.scancode);
            return true;
        }
        case Kind::Wheel:
            // Scrolls the panel under the pointer, as the window's wheel does.
            e.type = SDL_MOUSEWHEEL;
            e.wheel.windowID = windowId;
            e.wheel.y = static_cast<Sint32>(event.value.y);
            return Hear(e, height);
        case Kind::Mouse:
            // No SDL event is built for this kind; the answer alone keeps it from the game while
            // the inspector is open.
            return open_;
        default:
            return false;
    }
}

// Has to run between the frame's events and ImGui's NewFrame, which reads the mouse fields set
// here. The font must also be added at this point, since the atlas is locked while a frame is
// being built.
void Inspector::BeforeNewFrame() {
    ImGuiIO& io = ImGui::GetIO();
    if (open_ && !font_) {
        // The panels' own small font (the game's are large, for its interface), added to the
        // atlas when first opened: a closed inspector adds nothing to the window's start.
        font_ = io.Fonts->AddFontDefault();
        // The texture on the graphics card was made without the new font, so it is thrown away and
        // built again from the atlas.
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    // A negative mouseX_ stands for no known pointer position; -FLT_MAX is ImGui's own value for
    // that, and nothing is then hovered.
    io.MousePos = mouseX_ >= 0.0f ? ImVec2(mouseX_, mouseY_) : ImVec2(-FLT_MAX, -FLT_MAX);
    for (int i = 0; i < 3; ++i) {
        // A press and release between two frames is still a click.
        io.MouseDown[i] = open_ && (mouseDown_[i] || mousePressed_[i]);
        // Used up after one frame, so a quick click is down in this frame and released in the
        // next.
        mousePressed_[i] = false;
    }
}

void Inspector::Draw(int width, int height, double drawingMs, double interfaceMs) {
    if (!open_) return;
    // Keys pressed by a script's single press are let go of a frame later.
    ImGuiIO& io = ImGui::GetIO();
    // NewFrame has already read KeysDown when Draw runs, so ImGui sees the release at the next
    // frame and the press lasts one whole frame.
    for (SDL_Scancode key : releaseNextFrame_) {
        if (io.KeysDown[key]) {
            io.KeysDown[key] = false;
        }
    }
    releaseNextFrame_.erase(std::remove_if(releaseNextFrame_.begin(), releaseNextFrame_.end(),
                                           [&](SDL_Scancode key) { return !io.KeysDown[key]; }),
                            releaseNextFrame_.end());
    // Tried again on each drawn frame until something stands at that path. Select with null clears
    // the path too, which ends the search.
    if (!selected_ && !selectedPath_.empty()) {
        // The selection outlives a reload by its path.
        if (engine::SceneObject* again = runtime_.FindObject(selectedPath_)) selected_ = again;
    }
    ImGui::PushFont(font_);
    DrawHierarchy(width, height);
    DrawInspector(width, height);
    DrawConsole(width, height);
    DrawFrame(width, height, drawingMs, interfaceMs);
    ImGui::PopFont();
}

// The path is remembered along with the object, because it is all that is left to find the
// selection by once the object is gone.
void Inspector::Select(engine::SceneObject* object) {
    selected_ = object;
    selectedPath_ = object ? object->Path() : "";
}

bool Inspector::Changed(const std::string& path) const {
    return editedObjects_.contains(path);
}

// Casts a ray from the main camera through the clicked point, on all layers. It asks the physics,
// so an object needs a collider to be hit. Without a camera, or on a miss, the selection stays as
// it is.
void Inspector::Pick(float x, float y, int height) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    engine::Ray ray = camera->ScreenPointToRay({x, static_cast<float>(height) - y, 0.0f});
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(ray, hit, engine::Physics::kInfinity,
                                 engine::LayerMask::kEverything)) {
        Select(&hit.gameObject());
        // Tells DrawObjectRow to open the object's parents and scroll to its row.
        scrollToSelected_ = true;
    }
}

void Inspector::DrawHierarchy(int width, int height) {
    // FirstUseEver places the window only when ImGui has no position stored for it, so the user's
    // own arrangement stays.
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(std::min(300.0f, width * 0.3f), height * kUpper),
                             ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Hierarchy")) {
        InputString("##search", search_, 0, "search by name");
        // A search replaces the tree with a flat list. It matches names alone but shows whole
        // paths, so that objects of the same name can be told apart.
        if (!search_.empty()) {
            for (engine::SceneObject* o : runtime_.AllObjects()) {
                if (!ContainsFolded(o->name(), search_)) continue;
                std::string label = o->Path() + "##found";
                if (ImGui::Selectable(label.c_str(), selected_.Get() == o)) Select(o);
            }
        } else {
            const std::string& scene = runtime_.sceneName();
            if (ImGui::CollapsingHeader(scene.empty() ? "(no scene)" : scene.c_str(),
                                        ImGuiTreeNodeFlags_DefaultOpen)) {
                for (engine::SceneObject* o : runtime_.SceneRootObjects())
                    DrawObjectRow(*o);
            }
            auto kept = runtime_.KeptRootObjects();
            if (!kept.empty() && ImGui::CollapsingHeader("Kept across loads")) {
                for (engine::SceneObject* o : kept)
                    DrawObjectRow(*o);
            }
        }
        DrawSave(width, height);
    }
    // ImGui wants End after every Begin, also when Begin returned false for a collapsed window; so
    // it stands outside the if.
    ImGui::End();
}

void Inspector::DrawObjectRow(engine::SceneObject& object) {
    // The object's address keeps siblings of the same name apart; without it their checkboxes and
    // rows would share one identity.
    ImGui::PushID(&object);
    bool active = object.activeSelf();
    // Works on a copy of the object's own flag. The object changes when the queued step runs, so
    // the box may show the old state until then.
    if (ImGui::Checkbox("##active", &active)) {
        Step({{"active", object.Path()}, {"value", active}});
        editedObjects_.insert(object.Path());
    }
    ImGui::SameLine();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (object.transform().childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_.Get() == &object) flags |= ImGuiTreeNodeFlags_Selected;
    // Open the way down to an object picked in the 3D view.
    if (scrollToSelected_ && selected_ && selected_->transform().IsChildOf(object.transform()) &&
        selected_.Get() != &object) {
        // Applies to the next item, the row below, so each ancestor is open in the same frame and
        // the recursion gets down to the picked object.
        ImGui::SetNextItemOpen(true);
    }
    const bool changed = Changed(object.Path());
    if (changed) ImGui::PushStyleColor(ImGuiCol_Text, kChangedColor);
    std::string label = changed ? object.name() + " *" : object.name();
    // The identity is the fixed "##row" within the object's ID and the name is only displayed, so
    // a row stays open when the " *" is added.
    bool opened = ImGui::TreeNodeEx("##row", flags, "%s", label.c_str());
    if (changed) ImGui::PopStyleColor();
    if (scrollToSelected_ && selected_.Get() == &object) {
        ImGui::SetScrollHereY();
        // Cleared only once the row has been drawn. While a search shows the flat list instead of
        // the tree, the request waits.
        scrollToSelected_ = false;
    }
    // A click on the arrow opens or closes the row without changing the selection.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) Select(&object);
    if (opened) {
        for (engine::Transform* child : object.transform().children())
            DrawObjectRow(child->gameObject());
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void Inspector::DrawInspector(int width, int height) {
    const float panelWidth = std::min(380.0f, width * 0.35f);
    ImGui::SetNextWindowPos(ImVec2(width - panelWidth, 0), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(panelWidth, height * kUpper), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Inspector")) {
        engine::SceneObject* object = selected_.Get();
        if (!object) {
            ImGui::TextDisabled("Select an object in the hierarchy or the 3D view.");
        } else {
            ImGui::TextUnformatted(object->Path().c_str());
            ImGui::Text("layer %d  tag %s  %s", object->layer(), object->tag().c_str(),
                        object->activeInHierarchy() ? "active" : "inactive");
            // The position in the list tells components of the same type apart, for ImGui's
            // identities.
            size_t index = 0;
            for (const auto& component : object->components())
                DrawComponent(*component, index++);
        }
    }
    ImGui::End();
}

// Shows one component in two parts: its fields, each edited as JSON and sent as a "set" step, then
// its operations, each with a button that sends a "call" step. A component without type
// information gets its header and its enabled box alone.
void Inspector::DrawComponent(engine::Component& component, size_t index) {
    const engine::TypeInfo* type = component.Type();
    const std::string typeName = component.TypeName();
    const std::string path = component.gameObject().Path();
    ImGui::PushID(static_cast<int>(index));
    const bool isTransform = typeName == "Transform";
    const bool open = ImGui::CollapsingHeader(
        typeName.c_str(), ImGuiTreeNodeFlags_DefaultOpen | ImGuiTreeNodeFlags_AllowItemOverlap);
    // A Transform gets no box for being enabled. For the others it is laid over the right end of
    // the header, which AllowItemOverlap permits.
    if (!isTransform) {
        ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 20.0f);
        bool enabled = component.enabled();
        if (ImGui::Checkbox("##enabled", &enabled)) {
            Step({{"enable", path}, {"component", typeName}, {"value", enabled}});
            editedObjects_.insert(path);
        }
    }
    if (open && type) {
        ValueEditor fields(runtime_, true);
        for (const engine::FieldInfo& field : type->fields) {
            // Read again on every frame, so the field also follows changes made by the game or by
            // a step that has just run.
            Json value = field.readOnly ? field.write(&component) : field.Save(&component);
            const bool changed = edited_.contains({path, typeName, field.name});
            const engine::EnumInfo* enumeration =
                engine::TypeRegistry::Global().FindEnum(field.valueType);
            if (field.readOnly) {
                // The runtime's own state: shown, never written.
                ImGui::BeginDisabled();
                std::string label = field.name + " (working)";
                ImGui::PushStyleColor(ImGuiCol_Text, kWorkingColor);
                Json copy = value;
                fields.Edit(label.c_str(), copy, field.kind, enumeration);
                ImGui::PopStyleColor();
                ImGui::EndDisabled();
                continue;
            }
            // A value whose listeners (an event's, or those of an event inside a record) are
            // being edited stays here until each names what it calls.
            const std::string key = path + "/" + typeName + "." + field.name;
            auto unset = unsetFields_.find(key);
            // The value held back wins over the component's own; reading the component again would
            // wipe out the half-filled listener on the next frame.
            if (unset != unsetFields_.end()) value = unset->second;
            if (changed) ImGui::PushStyleColor(ImGuiCol_Text, kChangedColor);
            std::string label = changed ? field.name + " *" : field.name;
            label += "##" + field.name;
            bool set = fields.Edit(label.c_str(), value, field.kind, enumeration);
            if (changed) ImGui::PopStyleColor();
            if (set) {
                // Values without listeners have nothing missing and are set at once. A value once
                // held back leaves unsetFields_ as soon as an edit completes it.
                if (ListenersIncomplete(value, runtime_).empty()) {
                    unsetFields_.erase(key);
                } else {
                    unsetFields_[key] = value;
                    set = false;
                }
            }
            if (set) {
                Step({{"set", path},
                      {"component", typeName},
                      {"field", field.name},
                      {"value", value}});
                // Marked when the step is queued, without waiting for it to run.
                edited_.insert({path, typeName, field.name});
                editedObjects_.insert(path);
            }
            // Looked up afresh, because the lines above may have added or erased the entry and
            // left the old iterator invalid.
            unset = unsetFields_.find(key);
            if (unset != unsetFields_.end()) {
                ImGui::PushID(key.c_str());
                ImGui::TextColored(kChangedColor, "not set yet: %s",
                                   ListenersIncomplete(unset->second, runtime_).c_str());
                ImGui::SameLine();
                // Dropping the entry makes the field show the component's own value again from the
                // next frame.
                if (ImGui::SmallButton("discard")) unsetFields_.erase(unset);
                ImGui::PopID();
            }
        }
        // The operations scene data can call, each with its one argument.
        ValueEditor arguments(runtime_, false);
        for (const engine::OperationInfo& op : type->operations) {
            ImGui::PushID(op.name.c_str());
            // Such an argument cannot be read from JSON, so there is nothing to type and no button
            // to press.
            if (op.parameter && !op.readArgument) {
                ImGui::TextDisabled("%s (its argument comes from an event)", op.name.c_str());
                ImGui::PopID();
                continue;
            }
            // Arguments are kept under path, type and operation, so what was typed is still there
            // after another object has been selected.
            const std::string key = path + "/" + typeName + "." + op.name;
            auto found = arguments_.find(key);
            if (found == arguments_.end()) {
                Argument fresh;
                // The default is filled in once, when the operation is first shown; later frames
                // keep what the user made of it.
                if (op.parameter && op.defaultArgument) fresh.value = op.defaultArgument();
                found = arguments_.emplace(key, std::move(fresh)).first;
            }
            Argument& arg = found->second;
            const bool control = op.parameter && ValueEditor::HasControl(op);
            if (ImGui::Button(op.name.c_str())) {
                Json step{{"call", path}, {"component", typeName}, {"method", op.name}};
                bool ok = true;
                if (control) {
                    step["arg"] = arg.value;
                } else if (op.parameter) {
                    // Text is tried as JSON first: 12 is sent as a number and [1, 2] as a list,
                    // while door does not parse and is sent as text.
                    Json parsed = Json::parse(arg.text, nullptr, false);
                    // A bare word is taken as a string.
                    if (parsed.is_discarded()) parsed = arg.text;
                    step["arg"] = parsed;
                    // An empty field would otherwise become a call with an empty string; the press
                    // does nothing instead.
                    ok = !arg.text.empty();
                }
                if (ok) Step(step);
            }
            if (op.parameter) {
                ImGui::SameLine();
                ImGui::PushItemWidth(-FLT_MIN);
                if (control) {
                    arguments.EditArgument("##arg", arg.value, op);
                } else {
                    InputString("##arg", arg.text, 0, "argument (as scene data)");
                }
                ImGui::PopItemWidth();
            }
            ImGui::PopID();
        }
    }
    ImGui::PopID();
}

void Inspector::DrawConsole(int width, int height) {
    ImGui::SetNextWindowPos(ImVec2(0, height * kUpper), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(width * 0.5f, height * (1.0f - kUpper)),
                             ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Console")) {
        for (int i = 0; i < 3; ++i) {
            ImGui::Checkbox(kLevelNames[i], &showLevel_[i]);
            ImGui::SameLine();
        }
        ImGui::SetNextItemWidth(-1);
        InputString("##logsearch", logSearch_, 0, "search the log");
        ImGui::BeginChild("entries");
        {
            // Held for the whole loop, since the sink may add to log_ and drop its oldest entry at
            // any moment.
            std::lock_guard lock(logMutex_);
            for (const engine::LogEntry& entry : log_) {
                const int level = static_cast<int>(entry.level);
                // An entry must pass both its level's checkbox and the search, and an empty search
                // passes all.
                if (!showLevel_[level] || !ContainsFolded(entry.message, logSearch_)) continue;
                ImVec4 colour = level == 2   ? ImVec4(1.0f, 0.45f, 0.4f, 1.0f)
                                : level == 1 ? ImVec4(1.0f, 0.85f, 0.4f, 1.0f)
                                             : ImVec4(0.85f, 0.85f, 0.85f, 1.0f);
                ImGui::TextColored(colour, "%6lld %8.3f %-7s %s",
                                   static_cast<long long>(entry.frame), entry.time,
                                   kLevelNames[level], entry.message.c_str());
            }
        }
        // Follows new entries only if the list was already scrolled to its end, so someone reading
        // further up is not pulled away.
        if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
        ImGui::EndChild();
    }
    ImGui::End();
}

void Inspector::DrawFrame(int width, int height, double drawingMs, double interfaceMs) {
    // This frame's steps up to its destroys; the drawing and the interface of the last.
    std::vector<float> now;
    // Leaves out the last frame step, whose place is taken by drawingMs, with interfaceMs behind
    // it. With 10 steps that makes 9 + 2 = 11 values, one for each row of history_.
    for (size_t i = 0; i + 1 < engine::kFrameStepCount; ++i)
        now.push_back(static_cast<float>(stepTimes_.seconds[i] * 1000.0));
    now.push_back(static_cast<float>(drawingMs));
    now.push_back(static_cast<float>(interfaceMs));
    // Pausing freezes the graphs as well, so they keep showing the frames before the pause.
    if (!paused_) {
        for (size_t i = 0; i < now.size(); ++i) {
            auto& h = history_[i];
            h.push_back(now[i]);
            // The graphs slide: past kHistory values the oldest goes out at the front.
            if (h.size() > kHistory) h.erase(h.begin());
        }
    }
    ImGui::SetNextWindowPos(ImVec2(width * 0.5f, height * kUpper), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(width * 0.5f, height * (1.0f - kUpper)),
                             ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Frame")) {
        ImGui::Text("frame %lld  time %.3f", static_cast<long long>(runtime_.frameCount()),
                    runtime_.time());
        ImGui::Checkbox("pause", &paused_);
        ImGui::SameLine();
        if (ImGui::Button("step one frame")) {
            // Stepping also pauses, or the runtime would simply run on after the single frame. The
            // request itself is picked up through TakeSingleStep.
            paused_ = true;
            singleStep_ = true;
        }
        ImGui::SameLine();
        // dumpNow_ may be empty, and calling an empty std::function would throw; the message says
        // so instead.
        if (ImGui::Button("dump now")) dumpMessage_ = dumpNow_ ? dumpNow_() : "no dumps here";
        if (!dumpMessage_.empty()) {
            ImGui::SameLine();
            ImGui::TextUnformatted(dumpMessage_.c_str());
        }
        timeScale_ = runtime_.timeScale();
        ImGui::SetNextItemWidth(160);
        ImGui::SliderFloat("time scale", &timeScale_, 0.0f, 4.0f, "%.2f");
        if (ImGui::IsItemDeactivatedAfterEdit()) Step({{"timeScale", timeScale_}});
        for (size_t i = 0; i < history_.size(); ++i) {
            // The row behind the last frame step has no FrameStep value to be named by, so its
            // name is given here.
            std::string name =
                i < engine::kFrameStepCount
                    ? std::string(engine::FrameStepName(static_cast<engine::FrameStep>(i)))
                    : "Interface";
            const auto& h = history_[i];
            std::string overlay = fmt::format("{:.3f} ms", h.empty() ? 0.0f : h.back());
            // The scale starts at 0 and its top fits each row's own largest value, so heights
            // cannot be compared between rows; the number in the overlay can.
            ImGui::PlotLines(name.c_str(), h.data(), static_cast<int>(h.size()), 0, overlay.c_str(),
                             0.0f, FLT_MAX, ImVec2(0, 22));
        }
    }
    ImGui::End();
}

void Inspector::DrawSave(int, int) {
    ImGui::Separator();
    // Proposes a name of its own beside the scene's: for a scene "cave" it is cave-tuned.json in
    // scenesDir_. It is filled in only while the field is empty, so a typed name stays, and
    // clearing the field brings the proposal back.
    if (savePath_.empty()) {
        std::string scene = runtime_.sceneName().empty() ? "scene" : runtime_.sceneName();
        savePath_ = (std::filesystem::path(scenesDir_) / (scene + "-tuned.json")).string();
    }
    // Selected whole when clicked: typing names another file.
    InputString("file", savePath_, ImGuiInputTextFlags_AutoSelectAll);
    ImGui::Checkbox("replace an existing file", &replaceFile_);
    // Shared by both buttons. With asTemplate it dereferences selected_, so it may be called that
    // way only while something is selected, as the check around the second button sees to.
    auto save = [&](bool asTemplate) {
        std::filesystem::path path = savePath_;
        std::error_code ec;
        // With an error code, exists reports a failure as false instead of throwing, so a path
        // that cannot be checked goes on to the save, which reports its own errors.
        if (!replaceFile_ && std::filesystem::exists(path, ec)) {
            saveMessage_ = "'" + path.string() + "' exists: tick \"replace\" to write over it";
            return;
        }
        std::vector<std::string> notes;
        try {
            Json file = asTemplate
                            ? engine::SceneWriter::Template(*selected_, &notes)
                            : engine::SceneWriter::Scene(runtime_, path.stem().string(), &notes);
            engine::SceneWriter::Save(file, path);
            // Reached only if Save did not throw; otherwise the message holds the error's text.
            saveMessage_ = "wrote " + path.string();
        } catch (const std::exception& error) {
            saveMessage_ = error.what();
        }
        // Notes gathered before a failure are logged too, as they may help to explain it.
        for (const std::string& note : notes)
            runtime_.log().Write(engine::LogLevel::Warning, "saving: " + note);
        if (!notes.empty()) saveMessage_ += fmt::format(" ({} notes in the log)", notes.size());
    };
    if (ImGui::Button("save scene as")) save(false);
    if (selected_) {
        ImGui::SameLine();
        if (ImGui::Button("save selected as template")) save(true);
    }
    if (!saveMessage_.empty()) ImGui::TextWrapped("%s", saveMessage_.c_str());
}

}  // namespace client
