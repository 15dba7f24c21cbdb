#pragma once
/// The desktop window: SDL2 for the window, input and the GL context, OpenGL 3.3 for the scene,
/// Dear ImGui's draw lists for the interface. It plays whatever scene the runtime holds; the
/// runtime does not know it is watched.
///
/// Implemented: resizing (the runtime's screen follows the window), F11 for fullscreen, vsync,
/// F12 for a PNG screenshot in the working directory, cursor lock while the game asks for it,
/// keyboard, mouse, touch screens, game controllers and interface presses (InputFeed), scripted
/// input whose clicks press the pointer through the same path, the quality level's render scale,
/// anti-aliasing and shadow resolution, the camera's screen filters,
/// sound through SDL audio (Audio), a frame-time split for benchmarks, and the designer's
/// inspector on F1 (Inspector).
/// Missing: several displays.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class Runtime;
class ScriptedInput;
}  // namespace engine

namespace client {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    /// Run exactly this many frames with fixed frame times (else until closed or quit).
    std::optional<long long> frames;
    /// The fixed frame time when `frames` is set.
    double frameTime = 1.0 / 60.0;
    /// With `frames`: the last frame as a PNG.
    std::string screenshot;
    /// Frame-time figures as JSON (simulation, drawing, interface, draw calls per frame).
    std::string statsFile;
    /// Called after each of the runtime's frames (the state dumps of `play --dump`).
    std::function<void()> afterFrame;
    /// Writes a state dump now (the inspector's "dump now") and says where it went.
    std::function<std::string()> dumpNow;
    /// Where models, textures and sprites are read from.
    std::filesystem::path scenesDir = "scenes";
};

/// Whether a window can open here (a display exists). When not, `why` says why.
bool DisplayAvailable(std::string& why);

/// Plays the runtime's loaded (or pending) scene in a window until the window closes, the game
/// quits, or the frames run out. Returns the exit status: 0 done, 1 a failure (printed).
int PlayInWindow(engine::Runtime& runtime, const WindowOptions& options,
                 engine::ScriptedInput* script);

}  // namespace client
