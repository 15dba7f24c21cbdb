/*
 * Calls the listeners that scene data bound to an event, and converts such listeners from and to
 * JSON. ReadListeners resolves each entry to a component, an operation and perhaps a constant, and
 * fails on bad data at that point; RaiseSceneListeners then only checks that the target still
 * exists, picks the value and calls. The value travels as an untyped pointer and raising compares
 * no types, so calls depend on the type check made while reading.
 */
#include "engine/core/Event.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"

namespace engine {

void EventBase::RaiseSceneListeners(const void* argument) const {
    if (sceneListeners_.empty()) return;
    auto listeners = sceneListeners_;  // a listener may rebind the event
    for (const auto& listener : listeners) {
        // Looked up just before its own call, since an earlier listener in the same raise may have
        // destroyed the target.
        Component* target = listener.target.Get();
        if (!target) {
            Log::Error(
                fmt::format("MissingReferenceError in event listener {}: the object at '{}' "
                            "has been destroyed",
                            listener.operation->name, listener.targetPath));
            continue;
        }
        // An operation without a parameter gets null even if the event passes something; otherwise
        // a constant wins over the event's argument. Raising with 5 a listener whose constant is 3
        // calls it with 3.
        const void* value = listener.operation->parameter
                                ? (listener.constant ? listener.constant.get() : argument)
                                : nullptr;
        // A listener that throws must not keep the later ones from being called.
        try {
            listener.operation->invoke(*target, value);
        } catch (...) {
            ReportFailure(target, listener.operation->name, std::current_exception());
        }
    }
}

namespace detail {

std::vector<SceneListener> ReadListeners(const Json& value, ReadContext& context,
                                         std::type_index argument) {
    std::vector<SceneListener> listeners;
    if (value.is_null()) return listeners;
    if (!value.is_array()) {
        context.Fail(
            "expected an array of listeners {\"ref\", \"component\", \"method\", \"arg\"?}");
    }
    for (size_t i = 0; i < value.size(); ++i) {
        context.At(fmt::format("[{}]", i), [&] {
            const Json& entry = value[i];
            if (!entry.is_object()) context.Fail("expected a listener object");
            for (const char* key : {"ref", "component", "method"}) {
                if (!entry.contains(key) || !entry[key].is_string()) {
                    context.Fail(fmt::format("a listener needs \"{}\" as a string", key));
                }
            }
            // An unknown key fails because it would otherwise go unnoticed: with a misspelt
            // "args", the listener would quietly take the event's argument instead of the
            // constant.
            for (auto it = entry.begin(); it != entry.end(); ++it) {
                const std::string& key = it.key();
                if (key != "ref" && key != "component" && key != "method" && key != "arg") {
                    context.At(
                        key, [&]() -> void { context.Fail("unknown listener key '" + key + "'"); });
                }
            }
            SceneListener listener;
            listener.targetPath = entry["ref"].get<std::string>();
            SceneObject* object = ReadObjectRef(entry, context);
            std::string typeName = entry["component"].get<std::string>();
            const TypeInfo* type = TypeRegistry::Global().Find(typeName);
            // The operation lookup below dereferences type, so this check has to come first, and
            // it relies on Fail not returning.
            Component* target = context.At("component", [&] {
                if (!type) context.Fail("unknown type '" + typeName + "'");
                Component* c = object->GetComponent(typeName);
                if (!c)
                    context.Fail(fmt::format("object '{}' has no {}", object->Path(), typeName));
                return c;
            });
            std::string method = entry["method"].get<std::string>();
            const OperationInfo* op = context.At("method", [&] {
                const OperationInfo* found = type->FindOperation(method);
                if (!found) context.Fail(fmt::format("{} has no operation '{}'", typeName, method));
                return found;
            });
            // Decides where the value will come from. With "arg", the operation must have a
            // parameter that JSON can supply. Without it, the parameter type must equal the
            // event's: a float operation fits a float event but fails on an int event or one
            // without an argument. An operation without a parameter fits any event.
            if (entry.contains("arg")) {
                context.At("arg", [&] {
                    if (!op->parameter) {
                        context.Fail(fmt::format("{}.{} takes no argument", typeName, method));
                    }
                    if (!op->readArgument) {
                        context.Fail(
                            fmt::format("{}.{} takes an argument that scene data cannot "
                                        "give",
                                        typeName, method));
                    }
                    // The constant is parsed once here and reused by each raise; its JSON is kept
                    // beside it so that WriteListeners can give it back as written.
                    listener.constant = op->readArgument(entry["arg"], context);
                    listener.constantJson = entry["arg"];
                });
            } else if (op->parameter && *op->parameter != argument) {
                // Only an exact type match passes, because the operation receives a bare pointer
                // and nothing converts an int to a float on the way.
                context.At("method", [&]() -> void {
                    context.Fail(
                        fmt::format("{}.{} needs an argument that this event does not "
                                    "pass; give it an \"arg\"",
                                    typeName, method));
                });
            }
            listener.target = target;
            listener.operation = op;
            listeners.push_back(std::move(listener));
        });
    }
    return listeners;
}

Json WriteListeners(const std::vector<SceneListener>& listeners) {
    Json out = Json::array();
    for (const auto& l : listeners) {
        Component* target = l.target.Get();
        // The path is asked of the live object, not taken from targetPath. A destroyed target
        // leaves null for "ref" and "component", while the method name remains.
        Json entry = {{"ref", target ? Json(target->gameObject().Path()) : Json(nullptr)},
                      {"component", target ? Json(target->TypeName()) : Json(nullptr)},
                      {"method", l.operation->name}};
        if (l.constant) entry["arg"] = l.constantJson;
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace detail

}  // namespace engine
