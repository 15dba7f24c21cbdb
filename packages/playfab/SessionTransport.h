#pragma once
/// The transport of a recorded or a replayed session. Recording, requests go to the real
/// transport and each answer is written down with the frame it reaches the game in; replaying,
/// nothing is sent: each request gets the recording's answer, in the recorded frame.

#include <functional>
#include <memory>

#include "engine/core/Reflection.h"
#include "packages/playfab/Transport.h"

namespace engine {
class Runtime;
}

namespace playfab {

/// The transport for `runtime`: `make()`'s own, wrapped when the run records; the recording's
/// answers when it replays (`make` is then never called: no database, no network).
std::shared_ptr<Transport> SessionTransport(
    engine::Runtime& runtime, const std::function<std::shared_ptr<Transport>()>& make);

/// An outcome as a recording keeps it, and back: {"status", "headers", "body"} for an answer,
/// {"failure": {...}} for a request that got none.
engine::Json OutcomeJson(const TransportOutcome& outcome);
TransportOutcome OutcomeFromJson(const engine::Json& json, const std::string& endpoint);

}  // namespace playfab
