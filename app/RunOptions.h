#pragma once
/// The options of `tarvex run` and `tarvex play`, and the headless runner that plays a scene.

#include <optional>
#include <string>
#include <vector>

namespace tarvex {

struct RunOptions {
    std::string scene;
    std::optional<long long> frames;
    std::optional<double> seconds;
    double frameTime = 1.0 / 60.0;
    std::optional<unsigned long long> seed;
    std::string inputFile;
    std::string dumpFile;
    std::vector<double> dumpAt;
    std::string logFile;
    std::string dataDir;
    std::string backend = "embedded";
    /// The PlayFab title (--title-id, else $TARVEX_TITLE_ID, else the local title).
    std::string titleId = "TARVEX";
    std::string caFile;  // certificate authorities to trust for an https back end
    std::string scenesDir;
    /// The local player's character for this run ("maria", "zain", "varuzur", "damien"); empty
    /// leaves the match scene's own choice.
    std::string character;
};

/// The scene `tarvex play` starts at.
inline constexpr const char* kFirstScene = "opening";

/// What `tarvex play` adds to the run's options: the window.
struct PlayOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::string screenshot;  // with --frames: the last frame as a PNG
    std::string statsFile;   // frame-time figures (benchmarks)
    std::string recordFile;  // the session, recorded for `tarvex run --input` to replay
};

/// Plays the game in a window from `options.scene` (the first scene when empty); without a
/// display says so in one line, naming the headless command, and returns 1.
int PlayWindow(const RunOptions& options, const PlayOptions& play);

/// Runs one scene headless and deterministically; returns the exit status (0 done, 3 a scene or
/// input file that cannot be loaded, 1 anything else).
int RunHeadless(const RunOptions& options);

/// Loads every scene and template (or the named ones) and prints every problem; returns 0 when
/// there is none, 3 otherwise.
int CheckScenes(const std::string& scenesDir, const std::vector<std::string>& names);

/// The scenes directory: the option, else $TARVEX_SCENES, else the one beside the executable's
/// build directory, else ./scenes.
std::string FindScenesDir(const std::string& option, const char* argv0);

}  // namespace tarvex
