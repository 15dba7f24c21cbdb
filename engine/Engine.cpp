/*
 * Answers game code's input queries made by text name: a key name is turned into a KeyCode for the
 * matching overload, an axis name goes to the running runtime's InputState, and unknown names are
 * logged.
 */
#include "engine/Engine.h"

#include <fmt/format.h>

namespace engine {

namespace {
// Logs on each call, so a handler that polls a misspelt name logs every time.
std::optional<KeyCode> NamedKey(std::string_view name) {
    auto key = KeyFromName(name);
    if (!key) Log::Error(fmt::format("Input Key named: {} is unknown", name));
    return key;
}
}  // namespace

bool Input::GetKey(std::string_view name) {
    auto key = NamedKey(name);
    return key && GetKey(*key);
}
bool Input::GetKeyDown(std::string_view name) {
    auto key = NamedKey(name);
    return key && GetKeyDown(*key);
}
bool Input::GetKeyUp(std::string_view name) {
    auto key = NamedKey(name);
    return key && GetKeyUp(*key);
}

float Input::GetAxis(std::string_view name) {
    InputState& input = Runtime::Require().input();
    if (!input.IsKnownAxis(name)) {
        Log::Error(fmt::format("Input Axis {} is not setup.", name));
        return 0.0f;
    }
    return input.GetAxis(name);
}

}  // namespace engine
