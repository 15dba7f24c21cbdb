/*
 * Picks the first enabled listener among those the runtime finds, searching anew on each call, and
 * gives null when none is enabled.
 */
#include "engine/media/AudioListener.h"

#include "engine/core/Runtime.h"

namespace engine {

AudioListener* AudioListener::main() {
    for (AudioListener* listener : Runtime::Require().FindAll<AudioListener>()) {
        if (listener->enabled()) return listener;
    }
    return nullptr;
}

void AudioListener::Describe(TypeBuilder<AudioListener>& t) {
    t.Name("AudioListener");
}

}  // namespace engine
