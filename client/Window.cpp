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
        SDL_Quit();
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

int PlayInWindow(engine::Runtime& runtime, const WindowOptions& options,
                 engine::ScriptedInput* script) {
    PreferX11();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "tarvex play: cannot start the window: %s\n", SDL_GetError());
        return 1;
    }
    WindowSystem system;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    system.window = SDL_CreateWindow("Tarvex", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags);
    if (!system.window) {
        std::fprintf(stderr, "tarvex play: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    system.context = SDL_GL_CreateContext(system.window);
    if (!system.context) {
        std::fprintf(stderr, "tarvex play: no OpenGL 3.3 here: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(system.window, system.context);
    // Scripted runs go as fast as they can; play waits for the display.
    SDL_GL_SetSwapInterval(options.frames ? 0 : 1);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing of the interface is kept between runs
    ImGui_ImplSDL2_InitForOpenGL(system.window, system.context);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    system.imgui = true;

    std::unique_ptr<Textures> textures;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<ScreenPasses> passes;
    Audio audio(options.scenesDir);
    std::unique_ptr<InterfaceDrawer> drawer;
    try {
        textures = std::make_unique<Textures>(options.scenesDir);
        renderer = std::make_unique<Renderer>(options.scenesDir, *textures);
        passes = std::make_unique<ScreenPasses>();
        drawer = std::make_unique<InterfaceDrawer>(*textures);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarvex play: %s\n", error.what());
        return 1;
    }

    engine::FixedFrameClock* fixedClock = nullptr;
    // A recorded session keeps each frame's time (the recorder sits between clock and runtime).
    if (options.frames) {
        auto clock = std::make_unique<engine::FixedFrameClock>(options.frameTime);
        fixedClock = clock.get();
        engine::SessionRecorder::SetFrameClock(runtime, std::move(clock));
    } else {
        engine::SessionRecorder::SetFrameClock(runtime, std::make_unique<engine::RealFrameClock>());
    }

    int width = options.width, height = options.height;
    InputFeed feed(runtime);
    if (script) {
        // A scripted click becomes a press and release of the left button over the button's
        // centre, read back from the event queue like the player's own.
        script->SetPointerPress([&](engine::SceneObject& button) {
            for (const engine::InterfaceElement& e : engine::Interface::Layout()) {
                if (e.object != &button) continue;
                engine::Vector2 c = e.rect.center();
                for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                    SDL_Event event{};
                    event.type = type;
                    event.button.button = SDL_BUTTON_LEFT;
                    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                    event.button.x = static_cast<Sint32>(c.x);
                    event.button.y = static_cast<Sint32>(static_cast<float>(height) - c.y);
                    event.button.windowID = SDL_GetWindowID(system.window);
                    SDL_PushEvent(&event);
                }
                return;
            }
        });
        runtime.SetBeforeInput([&] { script->Apply(runtime, fixedClock); });
    }

    FrameTimes times;
    const bool measuring = !options.statsFile.empty();
    bool captureNow = false, screenshotFailed = false;
    int screenshotKeyCount = 0;
    bool screenshotKey = false;
    double drawMs = 0.0, interfaceMs = 0.0;
    int interfaceCalls = 0;

    // The runtime's last frame step: the scene, then the interface over it.
    runtime.SetDraw([&] {
        auto t0 = Clock::now();
        int sceneWidth = width, sceneHeight = height;
        passes->Begin(runtime, width, height, sceneWidth, sceneHeight);
        renderer->Draw(runtime, sceneWidth, sceneHeight);
        passes->Finish(runtime, width, height);
        if (measuring) glFinish();
        auto t1 = Clock::now();
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        drawer->Draw(static_cast<float>(height), runtime.unscaledTime());
        ImGui::Render();
        ImDrawData* drawData = ImGui::GetDrawData();
        ImGui_ImplOpenGL3_RenderDrawData(drawData);
        interfaceCalls = 0;
        for (int i = 0; i < drawData->CmdListsCount; ++i)
            interfaceCalls += drawData->CmdLists[i]->CmdBuffer.Size;
        if (measuring) glFinish();
        auto t2 = Clock::now();
        drawMs = Milliseconds(t1 - t0);
        interfaceMs = Milliseconds(t2 - t1);
        if (captureNow && !WritePng(options.screenshot, width, height)) screenshotFailed = true;
        if (screenshotKey) {
            std::string name = "tarvex-" + std::to_string(++screenshotKeyCount) + ".png";
            if (WritePng(name, width, height)) std::printf("tarvex play: wrote %s\n", name.c_str());
            screenshotKey = false;
        }
    });

    bool fullscreen = options.fullscreen;
    bool closed = false;
    long long frame = 0;
    SDL_StartTextInput();
    while (!closed && !runtime.HasQuit()) {
        auto frameStart = Clock::now();
        SDL_GL_GetDrawableSize(system.window, &width, &height);
        if (width != engine::Screen::width() || height != engine::Screen::height()) {
            runtime.devices().WindowSize(width, height);
        }
        bool locked = runtime.input().GetCursorLockMode() == engine::CursorLockMode::Locked;

        // Events.
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                closed = true;
            } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 &&
                       !event.key.repeat) {
                fullscreen = !fullscreen;
                SDL_SetWindowFullscreen(system.window,
                                        fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F12 &&
                       !event.key.repeat) {
                screenshotKey = true;
            } else {
                feed.Feed(event, width, height, locked);
            }
        }
        feed.PollController();

        // The runtime's frame, drawing last.
        captureNow = options.frames && !options.screenshot.empty() && frame + 1 == *options.frames;
        auto simulationStart = Clock::now();
        drawMs = interfaceMs = 0.0;
        runtime.Frame();
        double frameMs = Milliseconds(Clock::now() - simulationStart);
        if (options.afterFrame) options.afterFrame();
        audio.Update(runtime);

        // The cursor as the game wants it.
        locked = runtime.input().GetCursorLockMode() == engine::CursorLockMode::Locked;
        SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
        SDL_ShowCursor(!locked && runtime.input().IsCursorVisible() ? SDL_ENABLE : SDL_DISABLE);

        // Presenting.
        SDL_GL_SwapWindow(system.window);
        if (measuring) {
            times.simulation.push_back(frameMs - drawMs - interfaceMs);
            times.drawing.push_back(drawMs);
            times.interface.push_back(interfaceMs);
            times.total.push_back(Milliseconds(Clock::now() - frameStart));
            // The scene's, the screen pass and the interface's.
            times.drawCalls.push_back(renderer->drawCalls() + 1 + interfaceCalls);
        }
        ++frame;
        if (options.frames && frame >= *options.frames) break;
    }
    SDL_StopTextInput();

    if (screenshotFailed) {
        std::fprintf(stderr, "tarvex play: cannot write the screenshot '%s'\n",
                     options.screenshot.c_str());
        return 1;
    }
    if (measuring) {
        std::ofstream out(options.statsFile);
        out << times.Json(width, height).dump(2) << '\n';
        if (!out) {
            std::fprintf(stderr, "tarvex play: cannot write '%s'\n", options.statsFile.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace client
