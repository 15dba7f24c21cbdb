// The transport of a recorded session and of its replay: an answer reaches the game in the same
// frame in both, with the same content, and the replay sends nothing.

#include <gtest/gtest.h>

#include <thread>

#include "engine/input/Recording.h"
#include "engine/input/ScriptedInput.h"
#include "packages/playfab/InProcessTransport.h"
#include "packages/playfab/SessionTransport.h"

using namespace playfab;

namespace {

struct Arrival {
    int64_t frame = -1;
    std::string body;
};

/// Sends one request in frame 2 and runs frames until its answer has arrived (at most 200).
Arrival SendAndWait(engine::Runtime& runtime, Transport& transport) {
    Arrival arrival;
    for (int frame = 0; frame < 200 && arrival.frame < 0; ++frame) {
        if (frame == 2) {
            HttpRequest request;
            request.path = "/Client/LoginWithCustomID";
            transport.Send(request, [&](TransportOutcome outcome) {
                arrival.frame = runtime.frameCount();
                arrival.body = outcome.response ? outcome.response->body : "none";
            });
        }
        runtime.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return arrival;
}

}  // namespace

TEST(SessionTransportTest, AnAnswerReplaysInItsRecordedFrameWithoutBeingSent) {
    engine::Json recording;
    Arrival played;
    {
        engine::Runtime runtime;
        engine::SessionRecorder recorder(runtime, engine::Json::object(),
                                         std::make_unique<engine::FixedFrameClock>());
        auto transport = SessionTransport(runtime, [] {
            return std::make_shared<InProcessTransport>([](const HttpRequest&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                HttpResponse response;
                response.body = R"({"code": 200, "data": {"SessionTicket": "T-1"}})";
                return response;
            });
        });
        played = SendAndWait(runtime, *transport);
        recording = recorder.ToJson();
    }
    ASSERT_GE(played.frame, 3);  // answered on a worker thread, handed over on the main one
    ASSERT_EQ(recording["steps"].size(), 1u);
    EXPECT_EQ(recording["steps"][0]["path"], "/Client/LoginWithCustomID");

    engine::Runtime runtime;
    auto script = engine::ScriptedInput::FromJson(recording, "session.json");
    engine::RecordedAnswers::Of(runtime).Replay(script.answers());
    runtime.SetBeforeInput([&] { script.Apply(runtime, nullptr); });
    bool made = false;
    auto transport = SessionTransport(runtime, [&]() -> std::shared_ptr<Transport> {
        made = true;
        return nullptr;
    });
    const Arrival replayed = SendAndWait(runtime, *transport);
    EXPECT_FALSE(made);
    EXPECT_EQ(replayed.frame, played.frame);
    EXPECT_EQ(replayed.body, played.body);
}
