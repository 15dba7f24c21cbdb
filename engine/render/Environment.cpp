/*
 * Reaches the loaded scene's environment through the running runtime, and registers its fields
 * under the names scene files use, giving both fog distances a range of 0 to 1e06.
 */
#include "engine/render/Environment.h"

#include "engine/core/Codecs.h"
#include "engine/core/Runtime.h"

namespace engine {

Environment& Environment::Current() {
    return Runtime::Require().environment();
}

void Environment::Describe(RecordBuilder<Environment>& t) {
    t.Field("ambientColor", &Environment::ambientColor);
    t.Field("skyColor", &Environment::skyColor);
    t.Field("fog", &Environment::fog);
    t.Field("fogColor", &Environment::fogColor);
    t.Field("fogStart", &Environment::fogStart, Range{0.0f, 1e06f});
    t.Field("fogEnd", &Environment::fogEnd, Range{0.0f, 1e06f});
}

}  // namespace engine
