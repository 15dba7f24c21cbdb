/*
 * Chooses between sending requests for real, sending them while writing down the answers, and
 * answering from a recording. Both wrappers number requests from 0 in the order they are sent and
 * pass that number on with the request's path, so a replay has to send its requests in the
 * recorded order to ask for the same numbers. OutcomeJson and OutcomeFromJson are the two
 * directions of the stored form, so a key changed in one must change in the other.
 */
#include "packages/playfab/SessionTransport.h"

#include <atomic>

#include "engine/core/Runtime.h"
#include "engine/input/Recording.h"

namespace playfab {

namespace {

/// Sends through the real transport; each answer is handed on from the main thread, where the
/// recorder notes the frame it reaches the game in.
class RecordingTransport final : public Transport {
  public:
    RecordingTransport(std::shared_ptr<Transport> inner, engine::MainThreadQueue& mainThread)
        : inner_(std::move(inner)), mainThread_(mainThread) {}

    void Send(HttpRequest request, Done done) override {
        const uint64_t number = next_++;
        std::string call = request.path;
        inner_->Send(std::move(request), [this, number, call = std::move(call),
                                          done = std::move(done)](TransportOutcome outcome) {
            // Recording and `done` share one posted step, so the answer is written down right
            // before it is handed on.
            mainThread_.Post([number, call, done, outcome = std::move(outcome)] {
                // Looked up at delivery and not kept from the start: with no runtime or recorder
                // at that point the answer still goes on to `done`, just unrecorded.
                engine::Runtime* runtime = engine::Runtime::Current();
                if (auto* recorder = runtime ? engine::SessionRecorder::Of(*runtime) : nullptr) {
                    recorder->Answer(number, call, OutcomeJson(outcome));
                }
                done(outcome);
            });
        });
    }

  private:
    std::shared_ptr<Transport> inner_;
    engine::MainThreadQueue& mainThread_;
    // Atomic, so that requests sent from different threads still get different numbers.
    std::atomic<uint64_t> next_{0};
};

/// Sends nothing: the recording answers.
class ReplayTransport final : public Transport {
  public:
    explicit ReplayTransport(engine::Runtime& runtime) : runtime_(runtime) {}

    void Send(HttpRequest request, Done done) override {
        // The recording does not hold a failure's endpoint, so the path of the request made now
        // supplies it.
        const std::string endpoint = request.path;
        engine::RecordedAnswers::Of(runtime_).Sent(
            next_++, request.path, [done = std::move(done), endpoint](const engine::Json& outcome) {
                done(OutcomeFromJson(outcome, endpoint));
            });
    }

  private:
    engine::Runtime& runtime_;
    uint64_t next_ = 0;
};

}  // namespace

std::shared_ptr<Transport> SessionTransport(
    engine::Runtime& runtime, const std::function<std::shared_ptr<Transport>()>& make) {
    // Asked before the recorder, so a run that replays gets the recorded answers even if a
    // recorder is there too.
    if (engine::RecordedAnswers::Of(runtime).replaying()) {
        return std::make_shared<ReplayTransport>(runtime);
    }
    if (engine::SessionRecorder::Of(runtime)) {
        return std::make_shared<RecordingTransport>(make(), runtime.MainThread());
    }
    return make();
}

engine::Json OutcomeJson(const TransportOutcome& outcome) {
    if (outcome.response) {
        engine::Json headers = engine::Json::array();
        // Pairs in an array and not keys of an object, so the order and repeated names survive.
        for (const auto& [name, value] : outcome.response->headers)
            headers.push_back(engine::Json::array({name, value}));
        return {{"status", outcome.response->status},
                {"headers", std::move(headers)},
                {"body", outcome.response->body}};
    }
    const PlayFabError& f = outcome.failure;
    return {{"failure",
             {{"httpCode", f.HttpCode},
              {"httpStatus", f.HttpStatus},
              {"error", f.Error},
              {"errorName", f.ErrorName},
              {"errorMessage", f.ErrorMessage}}}};
}

TransportOutcome OutcomeFromJson(const engine::Json& json, const std::string& endpoint) {
    TransportOutcome outcome;
    auto text = [](const engine::Json& object, const char* key) {
        // The `contains` test must come first: indexing a const Json with a missing key is
        // undefined.
        return object.contains(key) && object[key].is_string() ? object[key].get<std::string>()
                                                               : std::string();
    };
    auto integer = [](const engine::Json& object, const char* key) {
        // Gives 0 for a missing key and for a value not stored as an integer, so "200" and 200.0
        // both read as 0.
        return object.contains(key) && object[key].is_number_integer() ? object[key].get<int>() : 0;
    };
    if (json.contains("failure") && json["failure"].is_object()) {
        const engine::Json& f = json["failure"];
        outcome.failure.HttpCode = integer(f, "httpCode");
        outcome.failure.HttpStatus = text(f, "httpStatus");
        outcome.failure.Error = integer(f, "error");
        outcome.failure.ErrorName = text(f, "errorName");
        outcome.failure.ErrorMessage = text(f, "errorMessage");
        outcome.failure.ApiEndpoint = endpoint;
        return outcome;
    }
    // Anything without a `failure` object counts as an answer, so an empty object gives a response
    // with status 0, no headers and an empty body.
    HttpResponse response;
    response.status = integer(json, "status");
    if (json.contains("headers") && json["headers"].is_array()) {
        for (const auto& header : json["headers"]) {
            if (header.is_array() && header.size() == 2 && header[0].is_string() &&
                header[1].is_string()) {
                response.headers.emplace_back(header[0].get<std::string>(),
                                              header[1].get<std::string>());
            }
        }
    }
    response.body = text(json, "body");
    outcome.response = std::move(response);
    return outcome;
}

}  // namespace playfab
