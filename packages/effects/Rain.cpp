/*
 * Publishes the rain filter's three settings under the names of their fields.
 */
#include "packages/effects/Rain.h"

namespace effects {

void Rain::Describe(engine::TypeBuilder<Rain>& t) {
    t.Name("Rain");
    t.Field("intensity", &Rain::intensity);
    t.Field("angle", &Rain::angle);
    t.Field("speed", &Rain::speed);
}

}  // namespace effects
