/*
 * Turns a tap into a key press, looking the name up at each tap, so a changed `key` counts from
 * the next one.
 */
#include "engine/ui/KeyButton.h"

#include "engine/core/Codecs.h"
#include "engine/core/Runtime.h"
#include "engine/input/KeyCode.h"

namespace engine {

void KeyButton::Tap() {
    const auto code = KeyFromName(key);
    if (!code) {
        // The object's path tells which button holds the bad name.
        runtime().log().Write(LogLevel::Error,
                              gameObject().Path() + ": KeyButton has no key named \"" + key + "\"");
        return;
    }
    runtime().input().TapKey(*code);
}

void KeyButton::Describe(TypeBuilder<KeyButton>& t) {
    t.Name("KeyButton");
    t.Field("key", &KeyButton::key);
    t.Operation("Tap", &KeyButton::Tap);
}

}  // namespace engine
