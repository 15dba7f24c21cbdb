#pragma once
// Front-end test helpers: runs of the game over the project's own scenes, on one device (a data
// directory) with the embedded back end, headless and deterministic as `tarvex run` is; and a
// fixture for small in-memory scenes.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/EmbeddedBackend.h"
#include "app/Types.h"
#include "engine/Engine.h"
#include "engine/quality/Quality.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "packages/playfab/Connection.h"
#include "tests/engine/Recorder.h"

namespace frontend_testing {

namespace fs = std::filesystem;

/// The project's scenes directory.
inline std::string ProjectScenes() {
    const char* source = std::getenv("TARVEX_SOURCE_DIR");
    return (fs::path(source ? source : ".") / "scenes").string();
}

/// One device: a data directory that outlives each run on it. Each Start() is a new run of the
/// game from the opening scene: stored settings and the local back end's database read again,
/// class-wide state fresh.
class GameRuns : public ::testing::Test {
  protected:
    GameRuns() {
        dataDir_ = fs::temp_directory_path() /
                   ("tarvex-frontend-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir_);
        tarvex::RegisterAllTypes();
    }
    ~GameRuns() override {
        runtime.reset();
        fs::remove_all(dataDir_);
    }

    /// A new run at `scene` (its first frame runs), signing in through `backend`.
    void Start(const std::string& backend = "embedded", const std::string& scene = "opening") {
        runtime.reset();
        runtime = std::make_unique<engine::Runtime>(engine::SceneLibrary(ProjectScenes()));
        runtime->SetFrameClock(std::make_unique<engine::FixedFrameClock>(1.0 / 60.0));
        runtime->random().Seed(7);
        runtime->SetAwaitPostedWork(std::chrono::milliseconds(20000));
        engine::SetDataDir(*runtime, dataDir_);
        playfab::ConfigureConnection(*runtime, tarvex::Connection(backend, "TARVEX"));
        runtime->LoadScene(scene);
        runtime->Frame();
    }

    void Frames(int count) {
        for (int i = 0; i < count && !runtime->HasQuit(); ++i)
            runtime->Frame();
    }
    /// Runs frames until the clock has reached `seconds`.
    void RunUntil(double seconds) {
        while (!runtime->HasQuit() && runtime->time() < seconds - 1e-9)
            runtime->Frame();
    }
    /// Runs frames (at most `seconds` more of game time) until `scene` is loaded.
    bool RunUntilScene(const std::string& scene, double seconds = 10.0) {
        double end = runtime->time() + seconds;
        while (!runtime->HasQuit() && runtime->sceneName() != scene && runtime->time() < end)
            runtime->Frame();
        return runtime->sceneName() == scene;
    }
    /// The opening as far as the login screen (its start has run).
    void RunToLoginScreen() { RunUntil(4.0); }

    engine::SceneObject* Find(const std::string& path) { return runtime->FindObject(path); }
    bool Shown(const std::string& path) {
        engine::SceneObject* object = Find(path);
        return object && object->activeInHierarchy();
    }
    template <class T>
    T& Get(const std::string& path) {
        engine::SceneObject* object = Find(path);
        if (!object) throw std::runtime_error("no object " + path);
        T* component = object->GetComponent<T>();
        if (!component) throw std::runtime_error("no such component on " + path);
        return *component;
    }
    /// A press of the player's, between frames.
    void Click(const std::string& path) { Get<engine::Button>(path).Click(); }
    void Type(const std::string& path, const std::string& text) {
        Get<engine::InputField>(path).SetText(text);
    }
    void Key(engine::KeyCode key, bool down) { runtime->input().SetKey(key, down); }

    // The login screen's controls.
    static constexpr const char* kPanel = "LoginCanvas/Panel";
    static constexpr const char* kRegisterPanel = "LoginCanvas/RegisterPanel";
    static constexpr const char* kNext = "LoginCanvas/Next";
    static constexpr const char* kEmail = "LoginCanvas/Panel/Email";
    static constexpr const char* kPassword = "LoginCanvas/Panel/Password";
    static constexpr const char* kConfirm = "LoginCanvas/RegisterPanel/ConfirmPassword";
    static constexpr const char* kRememberMe = "LoginCanvas/Panel/RememberMe";
    static constexpr const char* kGuest = "LoginCanvas/Panel/GuestButton";
    static constexpr const char* kLogin = "LoginCanvas/Panel/LoginButton";
    static constexpr const char* kFacebook = "LoginCanvas/Panel/FacebookButton";
    static constexpr const char* kRegister = "LoginCanvas/RegisterPanel/RegisterButton";
    static constexpr const char* kCancel = "LoginCanvas/RegisterPanel/CancelButton";
    static constexpr const char* kLabel = "LoginCanvas/ProgressBar/Label";

    std::string Label() { return Get<engine::Text>(kLabel).text(); }
    /// Which of Panel, RegisterPanel and Next are shown, as "PRN" with '-' for hidden.
    std::string Panels() {
        std::string shown;
        shown += Shown(kPanel) ? 'P' : '-';
        shown += Shown(kRegisterPanel) ? 'R' : '-';
        shown += Shown(kNext) ? 'N' : '-';
        return shown;
    }

    bool Logged(engine::LogLevel level, const std::string& text) {
        return runtime->log().Contains(level, text);
    }
    /// The PlayFab id of the latest "Logged In as: {0}", or "" when none.
    std::string SignedInAs() {
        std::string id;
        for (const auto& entry : runtime->log().Entries()) {
            const std::string prefix = "Logged In as: ";
            if (entry.level == engine::LogLevel::Info && entry.message.starts_with(prefix))
                id = entry.message.substr(prefix.size());
        }
        return id;
    }
    std::string AllLog() {
        std::string text;
        for (const auto& e : runtime->log().Entries())
            text += std::string(engine::LevelName(e.level)) + ": " + e.message + "\n";
        return text;
    }

    /// A loopback port that nothing listens on: one the system hands out, closed again.
    static int ClosedPort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no loopback port";
        }
        ::close(fd);
        return ntohs(address.sin_port);
    }

    fs::path dataDir_;
    std::unique_ptr<engine::Runtime> runtime;
};

/// Small in-memory scenes with every game type registered.
class SceneTest : public testing_support::RuntimeTest {
  protected:
    void SetUp() override {
        tarvex::RegisterAllTypes();
        RuntimeTest::SetUp();
    }
    size_t Count(engine::LogLevel level) { return runtime->log().Count(level); }
};

}  // namespace frontend_testing
