// tarvex: the game's one executable. `tarvex play` plays the game, `tarvex run` runs one scene
// headless and deterministically, `tarvex check` checks scene files, `tarvex backend` serves the
// local back end.

#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "app/RunOptions.h"
#include "backend/BackendCommand.h"
#include "characters/StaticVariableClass.h"
#include "engine/core/Limits.h"
#include "engine/core/Log.h"
#include "packages/playfab/Connection.h"

namespace {

/// Parses "0,30,100.5" into game times; throws CLI::ValidationError.
std::vector<double> ParseTimes(const std::string& text) {
    // Cuts the text at each comma and converts one part per pass, so "0,30,100.5" gives 0, 30 and
    // 100.5 in the order written; nothing is sorted. An empty text fails too, since its single
    // empty part is no number.
    std::vector<double> times;
    size_t start = 0;
    // With <= rather than <, a trailing comma still yields a last part: "0,30," ends with start at
    // 5, the text's length, and the empty part there is refused.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string part =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        try {
            size_t used = 0;
            double t = std::stod(part, &used);
            // stod stops at the first character it can't use, so "30s" gives 30 with used at 2 of
            // 3 and is refused here. The throw lands in the handler below, which gives bad text
            // and negative times the same message.
            if (used != part.size() || t < 0) throw std::invalid_argument(part);
            times.push_back(t);
        } catch (const std::exception&) {
            throw CLI::ValidationError("--dump-at",
                                       "'" + part + "' is not a game time (seconds, 0 or more)");
        }
        // Leaving here matters: npos + 1 wraps to 0, which would start the text over.
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return times;
}

/// A check with a plain message for numbers that must not be negative.
CLI::Validator NotNegative(const char* what) {
    // The lambda keeps only the pointer and runs later, during parsing, so what must outlive this
    // call; the callers pass string literals. An empty result accepts the value, and a non-empty
    // one is the error shown.
    return CLI::Validator(
        [what](std::string& value) -> std::string {
            try {
                size_t used = 0;
                double number = std::stod(value, &used);
                // The whole text must be used, so "10x" is refused. A NaN fails the comparison and
                // falls through to the message as well.
                if (used == value.size() && number >= 0) return {};
            } catch (const std::exception&) {
            }
            return "'" + value + "' is not " + what;
        },
        what);
}

/// A fixed frame time: a number of seconds no shorter than the runtime's floor.
CLI::Validator FrameTime() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            try {
                size_t used = 0;
                double seconds = std::stod(value, &used);
                if (used == value.size() && seconds >= engine::limits::kMinFrameSeconds) return {};
            } catch (const std::exception&) {
            }
            return fmt::format("'{}' is not a frame time of at least {} s", value,
                               engine::limits::kMinFrameSeconds);
        },
        "SECONDS");
}

/// The options a run of the game takes in a window and headless alike.
void AddSessionOptions(CLI::App& command, tarvex::RunOptions& options) {
    // Each option is bound to a field by reference, so the struct must live until parsing is done.
    // Play and run pass separate structs, and a field whose option isn't given keeps its default.
    command.add_option("--seed", options.seed,
                       "seed of the shared random source (default: random)");
    command.add_option("--input", options.inputFile, "scripted input (a JSON array of steps)")
        ->check(CLI::ExistingFile);
    command.add_option("--log", options.logFile,
                       "every log entry, one a line: frame time level message");
    command.add_option("--data-dir", options.dataDir,
                       "stored settings and the local back end's database");
    command
        .add_option("--backend", options.backend,
                    "embedded, playfab (the hosted service), or the base URL of a PlayFab-style "
                    "server")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                // The match is exact and in lower case, so "Embedded" is refused; for a URL only
                // the scheme is looked at here.
                if (value == "embedded" || value == "playfab" || value.starts_with("http://") ||
                    value.starts_with("https://"))
                    return {};
                return "'" + value + "': expected embedded, playfab or an http(s) URL";
            },
            "BACKEND"));
    command
        .add_option("--title-id", options.titleId,
                    "the PlayFab title (default: the local title, TARVEX)")
        ->envname("TARVEX_TITLE_ID")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                return playfab::IsTitleId(value)
                           ? std::string()
                           : "'" + value + "' is not a title id (1 to 32 letters and digits)";
            },
            "TITLE"));
    command
        .add_option("--ca-file", options.caFile,
                    "PEM certificate authorities to trust for an https back end (besides the "
                    "system's)")
        ->check(CLI::ExistingFile);
    command.add_option("--scenes", options.scenesDir,
                       "the scenes directory (default: the project's scenes/)");
    command
        .add_option("--character", options.character,
                    "the local player's character: maria, zain, varuzur or damien (default: the "
                    "match scene's choice; the menu's choice overrides it)")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                // The lookup is only a test here and its result is dropped; a mistyped name stops
                // the program while parsing, before a scene is loaded.
                if (Tarvex::GameManager::CharacterFromName(value)) return {};
                return "'" + value + "' is not a character (maria, zain, varuzur or damien)";
            },
            "CHARACTER"));
}

void AddRunOptions(CLI::App& command, tarvex::RunOptions& options, std::string& dumpAt) {
    auto* frames =
        command
            .add_option("--frames", options.frames, "run exactly N frames, the first at clock 0")
            ->check(NotNegative("a number of frames (0 or more)"));
    // Frames and seconds are two ways to end the same run, so giving both is an error. With a
    // frame time of 0.5 s and S = 2 the clocks are 0, 0.5, 1, 1.5 and 2, which makes five frames,
    // as the frame that reaches S still runs.
    command
        .add_option("--seconds", options.seconds,
                    "run until the first frame whose clock is at least S has run (default 60)")
        ->check(NotNegative("a game time in seconds (0 or more)"))
        ->excludes(frames);
    command.add_option("--dt", options.frameTime, "fixed frame time in seconds (default 1/60)")
        ->check(FrameTime());
    command.add_option("--dump", options.dumpFile, "state dumps, JSON Lines");
    command.add_option("--dump-at", dumpAt,
                       "game times T1,T2,... to dump at (and always at the end)");
    AddSessionOptions(command, options);
}

/// Reads "1280x720" into a width and a height; throws CLI::ValidationError.
void ParseSize(const std::string& text, tarvex::PlayOptions& play) {
    // The count must be exactly 3: "1280x720" fills width, x and height and then runs out, "1280"
    // fills one, and "1280x720p" fills extra as well and returns 4. The letter is tested apart
    // because %c takes any character, so "1280*720" also returns 3.
    int width = 0, height = 0;
    char x = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &width, &x, &height, &extra) != 3 || x != 'x' ||
        width < 1 || height < 1 || width > 16384 || height > 16384) {
        throw CLI::ValidationError("--size", "'" + text + "' is not a window size WxH in pixels");
    }
    play.width = width;
    play.height = height;
}

void AddPlayOptions(CLI::App& command, tarvex::RunOptions& options, tarvex::PlayOptions& play,
                    std::string& size, std::string& dumpAt) {
    command.add_option("--record", play.recordFile,
                       "record the session for `tarvex run SCENE --input FILE` to replay");
    command.add_option("--dump", options.dumpFile, "state dumps, JSON Lines (as run's)");
    command.add_option("--dump-at", dumpAt,
                       "game times T1,T2,... to dump at (and always at the end)");
    command.add_option("--scene", options.scene,
                       std::string("the scene to start at (default: ") + tarvex::kFirstScene + ")");
    command.add_option("--size", size, "the window's size WxH in pixels (default 1280x720)");
    command.add_flag("--fullscreen", play.fullscreen, "fill the screen");
    // The handle is kept because --dt, --screenshot and --stats depend on it: giving one of them
    // without --frames is an error.
    auto* frames =
        command
            .add_option("--frames", options.frames,
                        "run exactly N frames of fixed length (--dt), then close the window")
            ->check(NotNegative("a number of frames (0 or more)"));
    command.add_option("--dt", options.frameTime, "with --frames: the frame time (default 1/60)")
        ->check(FrameTime())
        ->needs(frames);
    command.add_option("--screenshot", play.screenshot, "with --frames: the last frame as a PNG")
        ->needs(frames);
    command
        .add_option("--stats", play.statsFile,
                    "frame-time figures (simulation, drawing, interface, draw calls) as JSON")
        ->needs(frames);
    AddSessionOptions(command, options);
}

}  // namespace

// Control goes through three stages: register the options, parse and convert them, then run one
// command. The exit status is 2 for a bad command line and 1 for an exception while running;
// otherwise it is the command's own, or 0 after help.
int main(int argc, char** argv) {
    CLI::App app{
        "Tarvex, a battle-royale game: play it, run a scene headless, check scene files, "
        "or serve the local back end."};
    // Zero subcommands must be allowed for a bare tarvex to reach play at the end of main; at most
    // one keeps the dispatch below unambiguous.
    app.require_subcommand(0, 1);

    tarvex::RunOptions playOptions;
    tarvex::PlayOptions playWindow;
    std::string playSize, playDumpAt;
    auto* play =
        app.add_subcommand("play", "the game in a window from its first scene (the default)");
    AddPlayOptions(*play, playOptions, playWindow, playSize, playDumpAt);

    tarvex::RunOptions runOptions;
    std::string runDumpAt;
    auto* run = app.add_subcommand("run", "one scene, headless and deterministic");
    run->add_option("SCENE", runOptions.scene,
                    "a scene name from scenes/, or a path to a scene file")
        ->required();
    AddRunOptions(*run, runOptions, runDumpAt);

    std::vector<std::string> checkNames;
    std::string checkScenes;
    auto* check =
        app.add_subcommand("check", "load scenes and templates, report every error, run nothing");
    check->add_option("SCENE", checkNames, "scenes to check (default: every scene and template)");
    check->add_option("--scenes", checkScenes,
                      "the scenes directory (default: the project's scenes/)");

    // Where no runtime runs (the back end's server, the command itself), the log goes to the
    // terminal.
    engine::Log::Process().AddSink(engine::StderrSink(engine::LogLevel::Info));

    // -1 means the backend command hasn't run; its callback overwrites this with the status to
    // exit with.
    int backendStatus = -1;
    backend::AddBackendCommand(app, [&backendStatus](int status) { backendStatus = status; });

    try {
        app.parse(argc, argv);
        // These conversions share the try with the parse, so their errors are reported the same
        // way. The empty test stands for an option not given, as ParseTimes would refuse an empty
        // text.
        if (!runDumpAt.empty()) runOptions.dumpAt = ParseTimes(runDumpAt);
        if (!playDumpAt.empty()) playOptions.dumpAt = ParseTimes(playDumpAt);
        if (!playSize.empty()) ParseSize(playSize, playWindow);
    } catch (const CLI::ParseError& error) {
        // exit prints the help or the error. It returns 0 when help was asked for and various
        // codes for errors, which are folded into 2.
        int status = app.exit(error);
        return status == 0 ? 0 : 2;
    }

    // Comes before the dispatch, which would otherwise take a finished backend command for no
    // subcommand and open the game window.
    if (backendStatus >= 0) return backendStatus;
    try {
        // An App converts to true when its subcommand was on the command line.
        if (*run) {
            runOptions.scenesDir = tarvex::FindScenesDir(runOptions.scenesDir, argv[0]);
            return tarvex::RunHeadless(runOptions);
        }
        if (*check)
            return tarvex::CheckScenes(tarvex::FindScenesDir(checkScenes, argv[0]), checkNames);
        // play, or no subcommand
        playOptions.scenesDir = tarvex::FindScenesDir(playOptions.scenesDir, argv[0]);
        return tarvex::PlayWindow(playOptions, playWindow);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarvex: %s\n", error.what());
        return 1;
    }
}
