#include "client/Window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numeric>
#include <vector>

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb/stb_image_write.h>
#include <nlohmann/json.hpp>

#include "client/Audio.h"
#include "client/GL.h"
#include "client/InputFeed.h"
#include "client/Inspector.h"
#include "client/InterfaceDrawer.h"
#include "client/Renderer.h"
#include "client/ScreenPasses.h"
#include "client/Textures.h"
#include "engine/core/Runtime.h"
#include "engine/input/Recording.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/ui/Interface.h"

namespace client {

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

/// Writes the current framebuffer (bottom row first in GL) as a PNG, top row first.
bool WritePng(const std::string& path, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<unsigned char> flipped(pixels.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row * (height - 1 - y)), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>(row * y));
    }
    // Opaque, as on the screen.
    for (size_t i = 3; i < flipped.size(); i += 4)
        flipped[i] = 255;
    return stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row)) !=
           0;
}

/// Per-frame figures for the benchmark.
struct FrameTimes {
    std::vector<double> simulation, drawing, interface, total;
    std::vector<int> drawCalls;

    static double Median(std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    static double Mean(const std::vector<double>& v) {
        return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / v.size();
    }
    nlohmann::json Json(int width, int height) const {
        // The first frames build meshes and shaders: leave them out.
        auto skip = [](const std::vector<double>& v) {
            size_t from = std::min<size_t>(v.size(), 10);
            return std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(from), v.end());
        };
        nlohmann::json out;
        out["width"] = width;
        out["height"] = height;
        out["frames"] = total.size();
        for (auto [name, series] :
             {std::pair{"simulationMs", &simulation}, std::pair{"drawingMs", &drawing},
              std::pair{"interfaceMs", &interface}, std::pair{"frameMs", &total}}) {
            auto v = skip(*series);
            out[name] = {{"mean", Mean(v)}, {"median", Median(v)}};
        }
        double meanFrame = Mean(skip(total));
        out["fps"] = meanFrame > 0 ? 1000.0 / meanFrame : 0.0;
        out["drawCallsPerFrame"] = drawCalls.empty() ? 0 : drawCalls.back();
        return out;
    }
};

/// SDL, its window and GL context, and ImGui, torn down in reverse order.
struct WindowSystem {
    bool sdl = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool imgui = false;
    ~WindowSystem() {
        if (imgui) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (sdl) SDL_Quit();
    }
};

/// With only an X display named, SDL goes to X11 at once (without first asking for Wayland).
void PreferX11() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (x11 && *x11 && !(wayland && *wayland) && !(asked && *asked))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
}

}  // namespace

bool DisplayAvailable(std::string& why) {
    PreferX11();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !(asked && *asked)) {
        why = "neither DISPLAY nor WAYLAND_DISPLAY names a display";
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        SDL_Quit();
        return false;
    }
    // Without a display SDL falls back to drivers that draw nowhere; those count only when
    // asked for by name.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    SDL_Quit();
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
        (!asked || driver != asked)) {
        why = "no display answers";
        return false;
    }
    return true;
}

namespace {

/// One session in the window: what `PlayInWindow` opens, the state its frames share, and each
/// step of a window frame as a function of its own.
class PlaySession {
  public:
    PlaySession(engine::Runtime& runtime, const WindowOptions& options)
        : runtime_(runtime),
          options_(options),
          feed_(runtime),
          width_(options.width),
          height_(options.height),
          fullscreen_(options.fullscreen),
          measuring_(!options.statsFile.empty()) {}

    /// SDL, the window, its GL context and ImGui; false (printed) when any cannot start.
    bool OpenWindow();
    /// Sound, and the scene's and the interface's drawers; false (printed) when their assets fail.
    bool MakeDrawers();
    /// Fixed frame times for a counted run, real ones otherwise.
    void UseFrameClock();
    /// Scripted input (when given) and the inspector's edits, applied in the runtime's input
    /// step; a script's clicks press the pointer, and its device steps reach the inspector first.
    void FollowScript(engine::ScriptedInput* script);
    /// The runtime's last frame step: the scene, then the interface over it.
    void Draw();

    bool Running() const { return !closed_ && !runtime_.HasQuit(); }
    /// The runtime's screen follows the window's drawable size.
    void FollowWindowSize();
    /// The window's events: its own keys (F11, F12, closing) and the rest fed to the runtime.
    void PollEvents();
    /// The runtime's frame, drawing last, then what follows it (dumps, sound); while the
    /// inspector pauses the game, only the drawing.
    void RunFrame();
    /// The cursor held and shown as the game wants it.
    void FollowCursor();
    /// The frame on the screen, and its figures when measuring. False once the frames run out.
    bool Present();
    /// After the last frame: the screenshot's and the figures' outcome as the exit status.
    int Finish();

  private:
    engine::Runtime& runtime_;
    const WindowOptions& options_;
    WindowSystem system_;
    std::unique_ptr<Textures> textures_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<ScreenPasses> passes_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<InterfaceDrawer> drawer_;
    std::unique_ptr<Inspector> inspector_;
    InputFeed feed_;
    engine::FixedFrameClock* fixedClock_ = nullptr;

    int width_, height_;
    bool fullscreen_;
    bool closed_ = false;
    long long frame_ = 0;
    Clock::time_point frameStart_;

    const bool measuring_;
    FrameTimes times_;
    double frameMs_ = 0.0, drawMs_ = 0.0, interfaceMs_ = 0.0;
    double lastDrawMs_ = 0.0, lastInterfaceMs_ = 0.0;  // the previous frame's, for the inspector
    int interfaceCalls_ = 0;

    bool captureNow_ = false, screenshotFailed_ = false;
    bool screenshotKey_ = false;
    int screenshotKeyCount_ = 0;
};

bool PlaySession::OpenWindow() {
    PreferX11();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "tarvex play: cannot start the window: %s\n", SDL_GetError());
        return false;
    }
    system_.sdl = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    system_.window = SDL_CreateWindow("Tarvex", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      options_.width, options_.height, flags);
    if (!system_.window) {
        std::fprintf(stderr, "tarvex play: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    system_.context = SDL_GL_CreateContext(system_.window);
    if (!system_.context) {
        std::fprintf(stderr, "tarvex play: no OpenGL 3.3 here: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(system_.window, system_.context);
    // Scripted runs go as fast as they can; play waits for the display.
    SDL_GL_SetSwapInterval(options_.frames ? 0 : 1);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing of the interface is kept between runs
    ImGui_ImplSDL2_InitForOpenGL(system_.window, system_.context);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    system_.imgui = true;
    return true;
}

bool PlaySession::MakeDrawers() {
    audio_ = std::make_unique<Audio>(options_.scenesDir);
    try {
        textures_ = std::make_unique<Textures>(options_.scenesDir);
        renderer_ = std::make_unique<Renderer>(options_.scenesDir, *textures_);
        passes_ = std::make_unique<ScreenPasses>();
        drawer_ = std::make_unique<InterfaceDrawer>(*textures_);
        inspector_ =
            std::make_unique<Inspector>(runtime_, options_.dumpNow, options_.scenesDir.string());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarvex play: %s\n", error.what());
        return false;
    }
    return true;
}

void PlaySession::UseFrameClock() {
    // A recorded session keeps each frame's time (the recorder sits between clock and runtime).
    if (options_.frames) {
        auto clock = std::make_unique<engine::FixedFrameClock>(options_.frameTime);
        fixedClock_ = clock.get();
        engine::SessionRecorder::SetFrameClock(runtime_, std::move(clock));
    } else {
        engine::SessionRecorder::SetFrameClock(runtime_,
                                               std::make_unique<engine::RealFrameClock>());
    }
}

void PlaySession::FollowScript(engine::ScriptedInput* script) {
    if (script) {
        // A scripted click becomes a press and release of the left button over the button's
        // centre, read back from the event queue like the player's own.
        script->SetPointerPress([this](engine::SceneObject& button) {
            for (const engine::InterfaceElement& e : engine::Interface::Layout()) {
                if (e.object != &button) continue;
                engine::Vector2 c = e.rect.center();
                for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                    SDL_Event event{};
                    event.type = type;
                    event.button.button = SDL_BUTTON_LEFT;
                    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                    event.button.x = static_cast<Sint32>(c.x);
                    event.button.y = static_cast<Sint32>(static_cast<float>(height_) - c.y);
                    event.button.windowID = SDL_GetWindowID(system_.window);
                    SDL_PushEvent(&event);
                }
                return;
            }
        });
        script->SetDeviceStep([this](const engine::DeviceEvent& event) {
            return inspector_->HearScripted(event, height_, SDL_GetWindowID(system_.window));
        });
    }
    runtime_.SetBeforeInput([this, script] {
        if (script) script->Apply(runtime_, fixedClock_);
        inspector_->steps().Apply(runtime_, fixedClock_);
    });
}

void PlaySession::Draw() {
    auto t0 = Clock::now();
    int sceneWidth = width_, sceneHeight = height_;
    passes_->Begin(runtime_, width_, height_, sceneWidth, sceneHeight);
    renderer_->Draw(runtime_, sceneWidth, sceneHeight);
    passes_->Finish(runtime_, width_, height_);
    if (measuring_) glFinish();
    auto t1 = Clock::now();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    inspector_->BeforeNewFrame();
    ImGui::NewFrame();
    drawer_->Draw(static_cast<float>(height_), runtime_.unscaledTime());
    inspector_->Draw(width_, height_, lastDrawMs_, lastInterfaceMs_);
    ImGui::Render();
    ImDrawData* drawData = ImGui::GetDrawData();
    ImGui_ImplOpenGL3_RenderDrawData(drawData);
    interfaceCalls_ = 0;
    for (int i = 0; i < drawData->CmdListsCount; ++i)
        interfaceCalls_ += drawData->CmdLists[i]->CmdBuffer.Size;
    if (measuring_) glFinish();
    auto t2 = Clock::now();
    drawMs_ = lastDrawMs_ = Milliseconds(t1 - t0);
    interfaceMs_ = lastInterfaceMs_ = Milliseconds(t2 - t1);
    if (captureNow_ && !WritePng(options_.screenshot, width_, height_)) screenshotFailed_ = true;
    if (screenshotKey_) {
        std::string name = "tarvex-" + std::to_string(++screenshotKeyCount_) + ".png";
        if (WritePng(name, width_, height_)) std::printf("tarvex play: wrote %s\n", name.c_str());
        screenshotKey_ = false;
    }
}

void PlaySession::FollowWindowSize() {
    frameStart_ = Clock::now();
    SDL_GL_GetDrawableSize(system_.window, &width_, &height_);
    if (width_ != engine::Screen::width() || height_ != engine::Screen::height()) {
        runtime_.devices().WindowSize(width_, height_);
    }
}

void PlaySession::PollEvents() {
    bool locked = runtime_.input().GetCursorLockMode() == engine::CursorLockMode::Locked;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            closed_ = true;
        } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 &&
                   !event.key.repeat) {
            fullscreen_ = !fullscreen_;
            SDL_SetWindowFullscreen(system_.window,
                                    fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F12 &&
                   !event.key.repeat) {
            screenshotKey_ = true;
        } else if (!inspector_->Hear(event, height_)) {
            feed_.Feed(event, width_, height_, locked);
        }
    }
    feed_.PollController();
}

void PlaySession::RunFrame() {
    captureNow_ = options_.frames && !options_.screenshot.empty() && frame_ + 1 == *options_.frames;
    auto simulationStart = Clock::now();
    drawMs_ = interfaceMs_ = 0.0;
    if (inspector_->paused() && !inspector_->TakeSingleStep()) {
        // The game holds still; the window goes on drawing it (and the inspector over it).
        runtime_.frameClock().Hold();
        Draw();
        frameMs_ = Milliseconds(Clock::now() - simulationStart);
        return;
    }
    runtime_.Frame();
    frameMs_ = Milliseconds(Clock::now() - simulationStart);
    if (options_.afterFrame) options_.afterFrame();
    audio_->Update(runtime_);
}

void PlaySession::FollowCursor() {
    // The inspector has the mouse while it is open: the cursor is free for it.
    bool locked = runtime_.input().GetCursorLockMode() == engine::CursorLockMode::Locked &&
                  !inspector_->open();
    SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    const bool shown = inspector_->open() || (!locked && runtime_.input().IsCursorVisible());
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

bool PlaySession::Present() {
    SDL_GL_SwapWindow(system_.window);
    if (measuring_) {
        times_.simulation.push_back(frameMs_ - drawMs_ - interfaceMs_);
        times_.drawing.push_back(drawMs_);
        times_.interface.push_back(interfaceMs_);
        times_.total.push_back(Milliseconds(Clock::now() - frameStart_));
        // The scene's, the screen pass and the interface's.
        times_.drawCalls.push_back(renderer_->drawCalls() + 1 + interfaceCalls_);
    }
    ++frame_;
    return !(options_.frames && frame_ >= *options_.frames);
}

int PlaySession::Finish() {
    if (screenshotFailed_) {
        std::fprintf(stderr, "tarvex play: cannot write the screenshot '%s'\n",
                     options_.screenshot.c_str());
        return 1;
    }
    if (measuring_) {
        std::ofstream out(options_.statsFile);
        out << times_.Json(width_, height_).dump(2) << '\n';
        if (!out) {
            std::fprintf(stderr, "tarvex play: cannot write '%s'\n", options_.statsFile.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int PlayInWindow(engine::Runtime& runtime, const WindowOptions& options,
                 engine::ScriptedInput* script) {
    PlaySession session(runtime, options);
    if (!session.OpenWindow() || !session.MakeDrawers()) return 1;
    session.UseFrameClock();
    session.FollowScript(script);
    runtime.SetDraw([&session] { session.Draw(); });

    SDL_StartTextInput();
    while (session.Running()) {
        session.FollowWindowSize();
        session.PollEvents();
        session.RunFrame();
        session.FollowCursor();
        if (!session.Present()) break;
    }
    SDL_StopTextInput();
    return session.Finish();
}

}  // namespace client
