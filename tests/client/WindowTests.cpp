// The window as a player meets it, under a virtual display (Xvfb): the scene drawn where the
// camera's projection puts it, the HUD where its canvas puts it, and a scripted click that goes
// through the window's own input path to a button's listener. A run without any display says so.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <stb/stb_image.h>

#include "engine/Engine.h"
#include "engine/Registration.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 360;

fs::path SourceDir() {
    const char* dir = std::getenv("TARVEX_SOURCE_DIR");
    return dir ? fs::path(dir) : fs::current_path();
}

/// Runs a shell command; returns its exit status and what it printed (both streams).
std::pair<int, std::string> Shell(const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return {-1, "cannot start: " + command};
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe))
        output += buffer.data();
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

struct Pixel {
    int r, g, b;
};

class Png {
  public:
    explicit Png(const fs::path& path) {
        pixels_.reset(stbi_load(path.c_str(), &width_, &height_, nullptr, 3));
    }
    bool loaded() const { return pixels_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    /// The pixel at a screen point counted from the bottom-left, as the engine's are.
    Pixel At(float x, float y) const {
        int px = std::clamp(static_cast<int>(x), 0, width_ - 1);
        int py = std::clamp(height_ - 1 - static_cast<int>(y), 0, height_ - 1);
        const unsigned char* p = pixels_.get() + (static_cast<size_t>(py) * width_ + px) * 3;
        return {p[0], p[1], p[2]};
    }

  private:
    struct Free {
        void operator()(unsigned char* p) const { stbi_image_free(p); }
    };
    std::unique_ptr<unsigned char, Free> pixels_;
    int width_ = 0, height_ = 0;
};

/// A data directory of this test process's own.
std::string DataDir() {
    return (fs::temp_directory_path() / ("tarvex-window-data-" + std::to_string(getpid())))
        .string();
}

/// Runs tarvex under its own virtual display. Tests run in parallel: each process starts its
/// search for a free display number at its own place, and a server that lost a race for a
/// number is retried. Under the sanitizers the window's process keeps every memory check but the
/// leak report: the window's system libraries (D-Bus, the GL driver that SDL unloads before
/// exit) leave allocations that no code of ours owns; leak checks stay on elsewhere.
std::pair<int, std::string> PlayInXvfb(const std::string& arguments,
                                       const std::string& environment = "") {
    std::pair<int, std::string> result;
    // Window tests run side by side: two servers may race for one display number, and the loser
    // tries again a little later from another number.
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (attempt > 0) usleep(static_cast<useconds_t>(50000 + (getpid() % 7) * 20000));
        int first = 100 + static_cast<int>((getpid() * 7 + attempt * 131) % 800);
        result = Shell(environment + " ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\"" +
                       " xvfb-run -a -n " + std::to_string(first) + " -s '-screen 0 1280x800x24' " +
                       TARVEX_BINARY + " play " + arguments);
        if (result.first == 0 || result.second.find("not available") == std::string::npos) break;
    }
    return result;
}

::testing::AssertionResult Dominant(const Pixel& p, char channel) {
    int main = channel == 'r' ? p.r : channel == 'g' ? p.g : p.b;
    int others = channel == 'r'   ? std::max(p.g, p.b)
                 : channel == 'g' ? std::max(p.r, p.b)
                                  : std::max(p.r, p.g);
    if (main > 90 && main > others + 40) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << p.r << ", " << p.g << ", " << p.b << ") is not mostly " << channel;
}

/// Plays `scene` of `scenes` in a kWidth x kHeight window for `frames` frames (with `options`,
/// such as scripted input) and loads its last frame into `png`.
void Shoot(const fs::path& scenes, const std::string& scene, int frames, std::unique_ptr<Png>& png,
           const std::string& options = "") {
    fs::path shot =
        fs::temp_directory_path() / ("tarvex-" + scene + "-" + std::to_string(getpid()) + ".png");
    auto [status, output] =
        PlayInXvfb("--scenes " + scenes.string() + " --scene " + scene + " --frames " +
                   std::to_string(frames) + " --size " + std::to_string(kWidth) + "x" +
                   std::to_string(kHeight) + " " + options + " --screenshot " + shot.string() +
                   " --data-dir " + DataDir());
    ASSERT_EQ(status, 0) << output;
    png = std::make_unique<Png>(shot);
    fs::remove(shot);
    ASSERT_TRUE(png->loaded());
    ASSERT_EQ(png->width(), kWidth);
    ASSERT_EQ(png->height(), kHeight);
}

/// The same scene in an engine runtime at the window's size, for where its camera projects a
/// world point: where the window should have drawn it.
class Projection {
  public:
    Projection(const fs::path& scenes, const std::string& scene)
        : runtime_((engine::RegisterEngineTypes(), engine::SceneLibrary(scenes))) {
        engine::Screen::SetResolution(kWidth, kHeight);
        runtime_.LoadScene(scene);
        runtime_.Frame();
        camera_ = engine::Camera::main();
    }
    bool ready() const { return camera_ != nullptr; }
    engine::Vector3 operator()(const engine::Vector3& world) const {
        return camera_->WorldToScreenPoint(world);
    }

  private:
    engine::Runtime runtime_;
    engine::Camera* camera_ = nullptr;
};

/// A scene drawn in the window beside the same scene projected by the runtime: the pixel where a
/// world point was drawn.
class DrawnScene {
  public:
    /// Draws `scene` of `scenes` for `frames` frames (with `options`) as Shoot does.
    void Draw(const fs::path& scenes, const std::string& scene, int frames,
              const std::string& options = "") {
        ASSERT_NO_FATAL_FAILURE(Shoot(scenes, scene, frames, png_, options));
        screen_ = std::make_unique<Projection>(scenes, scene);
        ASSERT_TRUE(screen_->ready());
    }
    Pixel At(const engine::Vector3& world) const {
        const engine::Vector3 p = (*screen_)(world);
        return png_->At(p.x, p.y);
    }
    /// The drawn pixel's channels summed.
    int Brightness(const engine::Vector3& world) const {
        const Pixel p = At(world);
        return p.r + p.g + p.b;
    }

  private:
    std::unique_ptr<Png> png_;
    std::unique_ptr<Projection> screen_;
};

}  // namespace

TEST(WindowTest, WithoutADisplayPlaySaysSoInOneLineAndNamesTheHeadlessCommand) {
    auto [status, output] = Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                                  std::string(TARVEX_BINARY) + " play");
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find("tarvex run opening"), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

TEST(WindowTest, TheSceneTheHudAndAClickThroughTheWindow) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    fs::path scenes = SourceDir() / "tests/client/scenes";
    std::unique_ptr<Png> shot;
    ASSERT_NO_FATAL_FAILURE(
        Shoot(scenes, "Window", 20, shot, "--input " + (scenes / "click.json").string()));
    const Png& png = *shot;

    // Where things should be: the same scene, projected by the engine's own camera.
    Projection screen(scenes, "Window");
    ASSERT_TRUE(screen.ready());

    engine::Vector3 character = screen({0, 1, 0});
    EXPECT_TRUE(Dominant(png.At(character.x, character.y), 'r')) << "the character";
    engine::Vector3 ground = screen({-8, 0, -6});
    EXPECT_TRUE(Dominant(png.At(ground.x, ground.y), 'g')) << "the ground";
    EXPECT_TRUE(Dominant(png.At(kWidth / 2.0f, kHeight - 5.0f), 'b')) << "the sky";
    // The HUD panel: its reference-resolution rect scaled to half size.
    Pixel panel = png.At(100 * 0.5f, 660 * 0.5f);
    EXPECT_GT(panel.r, 200);
    EXPECT_GT(panel.g, 200);
    EXPECT_LT(panel.b, 80);
    // The click on Go filled its meter to the right end; the covered button never heard its.
    Pixel meter = png.At((640 + 180) * 0.5f, 60 * 0.5f);
    Pixel meter2 = png.At((640 + 180) * 0.5f, 120 * 0.5f);
    EXPECT_TRUE(Dominant(meter, 'b')) << "the clicked button's meter";
    EXPECT_FALSE(Dominant(meter2, 'b')) << "the covered button's meter";
}

namespace {

/// Plays the touch-controls scene with `input` (scripted input, "" for none) and says whether the
/// pad (a touch control) and the panel beside it (not one) were drawn.
void ExpectTouchControls(const std::string& input, bool padDrawn) {
    fs::path scenes = SourceDir() / "tests/client/scenes";
    std::string options;
    fs::path file =
        fs::temp_directory_path() / ("tarvex-touch-" + std::to_string(getpid()) + ".json");
    if (!input.empty()) {
        std::ofstream(file) << input;
        options = "--input " + file.string();
    }
    std::unique_ptr<Png> shot;
    ASSERT_NO_FATAL_FAILURE(Shoot(scenes, "TouchControls", 8, shot, options));
    fs::remove(file);
    EXPECT_EQ(static_cast<bool>(Dominant(shot->At(300 * 0.5f, 360 * 0.5f), 'r')), padDrawn)
        << "the pad";
    EXPECT_TRUE(Dominant(shot->At(980 * 0.5f, 360 * 0.5f), 'g')) << "the panel";
}

constexpr const char* kFingerTaps = R"(
    {"frame": 2, "touch": "down", "finger": 0, "x": 640, "y": 600},
    {"frame": 3, "touch": "up", "finger": 0, "x": 640, "y": 600})";

}  // namespace

// Touch controls are drawn from a finger on the screen until the keyboard follows; the rest of
// the interface always. One play a test, each in a window of its own.
TEST(WindowTest, TouchControlsAreLeftOutBeforeAnyTouch) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    ExpectTouchControls("", false);
}

TEST(WindowTest, TouchControlsAreDrawnAfterAFingerTouches) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    ExpectTouchControls(std::string("[") + kFingerTaps + "]", true);
}

TEST(WindowTest, TouchControlsGoWhenAKeyFollowsTheFinger) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    ExpectTouchControls(
        std::string("[") + kFingerTaps + R"(, {"frame": 5, "key": "W", "down": true}])", false);
}

TEST(WindowTest, SubtitlesWrapInTheirPanelAndFillsCoverTheirPart) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    fs::path scenes = SourceDir() / "tests/client/scenes";
    std::unique_ptr<Png> shot;
    ASSERT_NO_FATAL_FAILURE(Shoot(scenes, "Drawing", 3, shot));
    const Png& png = *shot;

    // The canvas is drawn at half its reference size: the panel spans x 60..340, y 200..320,
    // and its four lines of about 19 pixels fill it from the top.
    auto bright = [&](float x0, float y0, float x1, float y1) {
        int count = 0;
        for (float y = y0; y < y1; y += 1.0f) {
            for (float x = x0; x < x1; x += 1.0f) {
                Pixel p = png.At(x, y);
                if (p.r > 150 && p.g > 150) ++count;
            }
        }
        return count;
    };
    EXPECT_GT(bright(60, 300, 340, 320), 50) << "the first line";
    EXPECT_GT(bright(60, 245, 340, 285), 50) << "the lines the text wrapped onto";
    EXPECT_EQ(bright(342, 200, 640, 320), 0) << "text running off the panel";

    // Quarter-turn clockwise from twelve o'clock: the upper-right quarter of the square at
    // (150, 90), 100 pixels wide. Half a bar from the right of the one at (320, 90). Half a
    // turn round the bottom-left corner of the one at (490, 90): above its diagonal.
    EXPECT_TRUE(Dominant(png.At(175, 115), 'r'));
    EXPECT_FALSE(Dominant(png.At(125, 115), 'r'));
    EXPECT_FALSE(Dominant(png.At(175, 65), 'r'));
    EXPECT_TRUE(Dominant(png.At(345, 90), 'g'));
    EXPECT_FALSE(Dominant(png.At(295, 90), 'g'));
    EXPECT_TRUE(Dominant(png.At(455, 125), 'b'));
    EXPECT_FALSE(Dominant(png.At(525, 55), 'b'));
}

namespace {

/// What the sound device played for a scene's first 30 frames: interleaved float stereo samples,
/// as SDL's disk driver writes them.
std::vector<float> HeardInScene(const std::string& scene) {
    fs::path scenes = SourceDir() / "tests/client/scenes";
    fs::path heard =
        fs::temp_directory_path() / ("tarvex-sound-" + scene + "-" + std::to_string(getpid()));
    auto [status, output] = PlayInXvfb("--scenes " + scenes.string() + " --scene " + scene +
                                           " --frames 30 --data-dir " + DataDir(),
                                       "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + heard.string());
    EXPECT_EQ(status, 0) << output;
    std::ifstream in(heard, std::ios::binary);
    std::vector<float> samples;
    float sample = 0.0f;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample))
        samples.push_back(sample);
    fs::remove(heard);
    return samples;
}

/// The loudest sample of one channel (0 left, 1 right).
float Peak(const std::vector<float>& samples, size_t channel) {
    float peak = 0.0f;
    for (size_t i = channel; i < samples.size(); i += 2)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

}  // namespace

TEST(WindowTest, APlayingSourceIsHeardThroughTheSoundDevice) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    std::vector<float> samples = HeardInScene("Sound");
    ASSERT_FALSE(samples.empty());
    // The clip's peak is 12000 / 32768; a source without a sound file adds nothing to it.
    EXPECT_NEAR(std::max(Peak(samples, 0), Peak(samples, 1)), 12000.0f / 32768.0f, 0.02f);
}

TEST(WindowTest, OneShotsOfAClipSoundTogether) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    std::vector<float> samples = HeardInScene("OneShots");
    ASSERT_FALSE(samples.empty());
    // Started in one frame, the two plays add up sample for sample: twice the clip's peak.
    EXPECT_NEAR(Peak(samples, 0), 2.0f * 12000.0f / 32768.0f, 0.03f);
    EXPECT_NEAR(Peak(samples, 1), 2.0f * 12000.0f / 32768.0f, 0.03f);
}

TEST(WindowTest, ThreeDSourcesAreHeardFromTheirSideAndFadeWithDistance) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    std::vector<float> samples = HeardInScene("Sound3D");
    ASSERT_FALSE(samples.empty());
    // The near source, within its minDistance, at full volume in the left ear only; the far one
    // in the right ear only, at 1 / 20 of it.
    const float full = 12000.0f / 32768.0f;
    EXPECT_NEAR(Peak(samples, 0), full, 0.02f);
    EXPECT_NEAR(Peak(samples, 1), full / 20.0f, 0.005f);
}

// The screen passes each graphics setting turns on, seen on a white card before a grey sky:
// without anti-aliasing the card's slanted edges are hard (no pixel between the two colours);
// with it they are blended; post-processing makes the card glow, tints the picture by its colour
// filter and darkens the corners, and only at a level that allows post-processing.
TEST(WindowTest, TheLevelsScreenPassesSmoothEdgesAndPostProcess) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    struct Case {
        const char* setting;  // the graphics selector's choice (its levels are in the scenes)
        bool smooth, post;
    };
    fs::path scenes = SourceDir() / "tests/client/scenes/passes";
    for (Case c :
         {Case{"Low", false, false}, Case{"Mid", true, false}, Case{"High", false, true}}) {
        SCOPED_TRACE(c.setting);
        std::unique_ptr<Png> shot;
        ASSERT_NO_FATAL_FAILURE(
            Shoot(scenes, "Passes", 10, shot,
                  "--input " + (scenes / (std::string(c.setting) + ".json")).string()));
        const Png& png = *shot;

        int between = 0;  // pixels whose red lies between the sky's and the card's
        for (int y = 0; y < png.height(); ++y) {
            for (int x = 0; x < png.width(); ++x) {
                int r = png.At(static_cast<float>(x), static_cast<float>(y)).r;
                if (r > 150 && r < 235) ++between;
            }
        }
        Pixel card = png.At(320, 180), sky = png.At(320, 20), corner = png.At(2, 2);
        if (c.smooth) {
            EXPECT_GT(between, 100) << "the card's edges are blended";
        } else if (!c.post) {
            EXPECT_EQ(between, 0) << "hard edges";
        }
        if (c.post) {
            EXPECT_TRUE(Dominant(card, 'r')) << "tinted by the colour filter";
            // The card glows into the sky beside it; the sky further off (as far from the
            // middle, where the vignette has not begun) keeps its colour.
            int edge = 0;
            while (edge < 320 && png.At(static_cast<float>(edge), 180).r < 200)
                ++edge;
            ASSERT_GT(edge, 70);
            Pixel glow = png.At(static_cast<float>(edge - 5), 180);
            Pixel off = png.At(static_cast<float>(edge - 60), 180);
            EXPECT_GT(glow.r + glow.g + glow.b, off.r + off.g + off.b + 30) << "bloom";
            EXPECT_LT(corner.r + corner.g + corner.b, (sky.r + sky.g + sky.b) / 2) << "vignette";
        } else {
            EXPECT_GT(card.g, 245) << "white, untinted";
            EXPECT_NEAR(corner.r, sky.r, 2) << "no vignette";
            EXPECT_NEAR(sky.r, 128, 3);
        }
    }
}

TEST(WindowTest, ARendererCastsItsShadowAsItsModeSays) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    DrawnScene drawn;
    ASSERT_NO_FATAL_FAILURE(drawn.Draw(SourceDir() / "tests/client/scenes", "Shadows", 5));
    const int open = drawn.Brightness({0, 0, -1});
    EXPECT_TRUE(Dominant(drawn.At({-2, 2.5f, 0}), 'r')) << "the red cube is drawn (its lit top)";
    EXPECT_FALSE(Dominant(drawn.At({2, 2.5f, 0}), 'b')) << "the blue one is not";
    EXPECT_NEAR(drawn.Brightness({-2, 0, 0}), open, 30) << "no shadow under the red cube";
    EXPECT_LT(drawn.Brightness({2, 0, 0}), open / 2) << "the blue cube's shadow";
    EXPECT_LT(drawn.Brightness({0, 0, 2}), open / 2)
        << "the shadow of a cube the camera does not see";
}

TEST(WindowTest, WhatStandsOnTheGroundCastsItsShadowBesideItsFoot) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    // A shadow that starts at an object's foot is the one the faces towards the light cast: a
    // map made from the faces turned away holds, next to the foot, depths within the shadow
    // bias of the ground's and loses the shadow there (cubes in the air keep theirs either way).
    // The scene beside the game's soldier, in a folder of this test's own.
    const fs::path scenes =
        fs::temp_directory_path() / ("tarvex-standing-" + std::to_string(getpid()));
    fs::create_directories(scenes / "models");
    fs::copy_file(SourceDir() / "tests/client/scenes/StandingShadows.json",
                  scenes / "StandingShadows.json", fs::copy_options::overwrite_existing);
    fs::copy_file(SourceDir() / "scenes/models/soldier.glb", scenes / "models/soldier.glb",
                  fs::copy_options::overwrite_existing);
    DrawnScene drawn;
    drawn.Draw(scenes, "StandingShadows", 2);
    fs::remove_all(scenes);
    ASSERT_FALSE(HasFatalFailure());
    const int open = drawn.Brightness({0, 0, -1.5f});
    EXPECT_GT(open, 250) << "the open ground is lit";
    // The sun comes from -x, low: the crate (x -2..-1) and the soldier (at x 1.5) lay their
    // shadows over the ground on their +x side, from their foot on.
    for (float x : {-0.9f, -0.8f, 0.0f})
        EXPECT_LT(drawn.Brightness({x, 0, 0}), open / 2) << "the crate's shadow at x " << x;
    for (float x : {1.8f, 1.9f, 2.5f, 3.0f})
        EXPECT_LT(drawn.Brightness({x, 0, 0}), open / 2) << "the soldier's shadow at x " << x;
    EXPECT_GT(drawn.Brightness({-2.3f, 0, 0}), open * 3 / 4) << "none on the crate's sunny side";
}

TEST(WindowTest, ASeeThroughSurfaceIsLitOnTheFaceTheCameraSees) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    // See-through surfaces are lit at their vertices for both faces; each pixel must take the
    // light of the face it shows, whichever way the surface is turned.
    DrawnScene drawn;
    ASSERT_NO_FATAL_FAILURE(drawn.Draw(SourceDir() / "tests/client/scenes", "SeeThrough", 2));
    for (float x : {-1.0f, 1.0f}) {
        const Pixel pixel = drawn.At({x, 0, 0});
        // Lit: 0.6 of (ambient 0.1 + sun 1) over black is about 168 a channel; unlit about 15.
        EXPECT_GT(pixel.r + pixel.g + pixel.b, 400)
            << (x < 0 ? "the front face" : "the back face") << ": " << pixel.r << " " << pixel.g
            << " " << pixel.b;
    }
}

TEST(WindowTest, AFlatFaceIsLitByItsOwnNormalWhateverItsScale) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    // Stretching a sloped face turns it: the right square, three times as wide, faces the sun at
    // 18 degrees where the one as made faces it at 45. Its vertices' normals stretched with it
    // would turn the other way (to 72 degrees) and darken it.
    DrawnScene drawn;
    ASSERT_NO_FATAL_FAILURE(drawn.Draw(SourceDir() / "tests/client/scenes", "FlatFaces", 2));
    // White under ambient 0.1 and a sun of 0.5: 255 * (0.1 + 0.5 cos(angle)) a channel.
    const struct {
        engine::Vector3 at;
        float angle;
    } faces[] = {{{-1.0f, 0, 0}, 45.0f}, {{1.5f, 0, 0}, 18.43f}};
    for (const auto& face : faces) {
        const Pixel pixel = drawn.At(face.at);
        const float expected = 255.0f * (0.1f + 0.5f * std::cos(glm::radians(face.angle)));
        for (int channel : {pixel.r, pixel.g, pixel.b})
            EXPECT_NEAR(channel, expected, 8) << "the face at x " << face.at.x;
    }
}

TEST(WindowTest, ASmoothSurfaceIsLitByItsNormalWhateverItsScale) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    // The point 45 degrees round each sphere from the camera. On the stretched one, three times as
    // wide as deep, the surface there faces the sun at 18.43 degrees; its vertex normals turned
    // like its points would face it at 71.57 and darken it.
    DrawnScene drawn;
    ASSERT_NO_FATAL_FAILURE(drawn.Draw(SourceDir() / "tests/client/scenes", "SmoothFaces", 2));
    const float side = 0.5f * std::sin(glm::radians(45.0f)), depth = -side;
    const struct {
        engine::Vector3 at;
        float angle;
    } points[] = {{{-1.0f + side, 0, depth}, 45.0f},
                  {{1.0f, 0, -0.25f}, 0.0f},
                  {{1.0f + 1.5f * side, 0, 0.5f * depth}, 18.43f}};
    for (const auto& point : points) {
        const Pixel pixel = drawn.At(point.at);
        // White under ambient 0.1 and a sun of 0.5: 255 * (0.1 + 0.5 cos(angle)) a channel.
        const float expected = 255.0f * (0.1f + 0.5f * std::cos(glm::radians(point.angle)));
        for (int channel : {pixel.r, pixel.g, pixel.b})
            EXPECT_NEAR(channel, expected, 8) << "at x " << point.at.x << ", z " << point.at.z;
    }
}

TEST(WindowTest, PointLightsBrightenTheGroundWithinTheirRange) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    DrawnScene drawn;
    ASSERT_NO_FATAL_FAILURE(drawn.Draw(SourceDir() / "tests/client/scenes", "PointLights", 3));
    const Pixel middle = drawn.At({0, 0, 0});
    EXPECT_TRUE(Dominant(drawn.At({-3, 0, 0}), 'r')) << "under the red lamp";
    EXPECT_TRUE(Dominant(drawn.At({3, 0, 0}), 'g')) << "under the green lamp";
    EXPECT_GT(drawn.Brightness({-3, 0, 0}), 2 * drawn.Brightness({0, 0, 0}))
        << "beyond both ranges it stays dim";
    EXPECT_NEAR(middle.r, middle.g, 6) << "and lit by neither";
    EXPECT_GT(drawn.At({-4, 0, 0}).r, drawn.At({-5.5f, 0, 0}).r + 20) << "fading towards the range";
}

TEST(WindowTest, LevelsOfDetailNotShownAreNotDrawn) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    fs::path scenes = SourceDir() / "tests/client/scenes";
    DrawnScene drawn;
    ASSERT_NO_FATAL_FAILURE(
        drawn.Draw(scenes, "LOD", 5, "--input " + (scenes / "force-lod.json").string()));
    // The near group's coarse level, without the larger fine one around it.
    EXPECT_TRUE(Dominant(drawn.At({-3, 0, 12}), 'g')) << "the near group's coarse level";
    EXPECT_TRUE(Dominant(drawn.At({-1, 0, 30}), 'b')) << "the far group, culled: the sky";
    EXPECT_TRUE(Dominant(drawn.At({5, 0, 30}), 'r')) << "the far group forced to its level";
}

TEST(WindowTest, ASkinnedMeshIsDrawnWhereItsBonesAreAndMovesWithThem) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    // The fixture's rig: a column from 1 to 2 m whose upper half (spine to head) the walk turns
    // towards +x, flat at 0.5 s, while the hips walk 0.5 m towards the camera.
    fs::path scenes = SourceDir() / "tests/engine/scenes";
    std::unique_ptr<Png> first, later;
    ASSERT_NO_FATAL_FAILURE(Shoot(scenes, "Skinned", 1, first));
    ASSERT_NO_FATAL_FAILURE(Shoot(scenes, "Skinned", 31, later));
    Projection screen(scenes, "Skinned");
    ASSERT_TRUE(screen.ready());
    auto at = [&](const Png& png, engine::Vector3 world) {
        engine::Vector3 p = screen(world);
        return png.At(p.x, p.y);
    };
    EXPECT_TRUE(Dominant(at(*first, {0, 1.85f, 0}), 'r')) << "upright at first: the upper half";
    EXPECT_FALSE(Dominant(at(*first, {0.35f, 1.5f, 0}), 'r')) << "nothing beside it yet";
    EXPECT_TRUE(Dominant(at(*later, {0.35f, 1.5f, 0.5f}), 'r')) << "the upper half turned to +x";
    EXPECT_FALSE(Dominant(at(*later, {0, 1.85f, 0.5f}), 'r')) << "and gone from above the spine";
    // The static mesh of the same file, mirrored to x 1..2 at the box's place, its red part
    // seen through the see-through blue one in front of it.
    const Pixel box = at(*first, {1.7f, 0.25f, 0.5f});
    EXPECT_GT(box.r, 60) << box.r << " " << box.g << " " << box.b;
    EXPECT_GT(box.b, 60) << box.r << " " << box.g << " " << box.b;
}

TEST(WindowTest, CutOutsLeaveOutTheirCutPartsAndNormalMapsTurnTheLight) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    fs::path scenes = SourceDir() / "tests/engine/scenes";
    std::unique_ptr<Png> surfaces, shadow;
    ASSERT_NO_FATAL_FAILURE(Shoot(scenes, "Surfaces", 3, surfaces));
    ASSERT_NO_FATAL_FAILURE(Shoot(scenes, "CutoutShadow", 3, shadow));
    auto brightness = [](Pixel p) { return p.r + p.g + p.b; };
    {
        Projection screen(scenes, "Surfaces");
        ASSERT_TRUE(screen.ready());
        auto at = [&](engine::Vector3 world) {
            engine::Vector3 p = screen(world);
            return surfaces->At(p.x, p.y);
        };
        // The leaf's low-alpha half is its file's u < 0.5, glTF x < 0: the runtime's +x side.
        EXPECT_TRUE(Dominant(at({-1.5f - 0.25f, 0.5f, 0}), 'g')) << "the leaf's solid half";
        EXPECT_TRUE(Dominant(at({-1.5f + 0.25f, 0.5f, 0}), 'b')) << "its cut half: the sky";
        // The sun comes from the +x side; the bumpy square's normals lean towards -x.
        const int bumpy = brightness(at({0, 0.5f, 0})), flat = brightness(at({1.5f, 0.5f, 0}));
        EXPECT_GT(flat, 150) << "the plain square is lit";
        EXPECT_LT(bumpy, flat * 3 / 4) << "the normal map turns the bumpy one from the sun";
        EXPECT_GT(bumpy, 30) << "but not away from it";
    }
    {
        Projection screen(scenes, "CutoutShadow");
        ASSERT_TRUE(screen.ready());
        auto at = [&](engine::Vector3 world) {
            engine::Vector3 p = screen(world);
            return shadow->At(p.x, p.y);
        };
        const int open = brightness(at({0, 0, -1.5f}));
        EXPECT_LT(brightness(at({-0.5f, 0, 1})), open / 2) << "the solid half's shadow";
        EXPECT_NEAR(brightness(at({0.5f, 0, 1})), open, 30) << "none under the cut half";
    }
}

TEST(WindowTest, TheInspectorSetsAFieldAsAStepAndKeepsTheMouseFromTheGame) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    fs::path scenes = SourceDir() / "tests/client/scenes";
    const std::string stem =
        (fs::temp_directory_path() / ("tarvex-inspector-" + std::to_string(getpid()))).string();
    auto [status, output] = PlayInXvfb(
        "--scenes " + scenes.string() + " --scene Inspected --frames 36 --size " +
        std::to_string(kWidth) + "x" + std::to_string(kHeight) + " --seed 3 --input " +
        (scenes / "inspect.json").string() + " --dump " + stem + "-played.jsonl --dump-at 0.42" +
        " --record " + stem + "-session.json --data-dir " + DataDir());
    ASSERT_EQ(status, 0) << output;
    // The session replays headless to the same dumps: the edit was recorded as a step.
    auto [replayStatus, replayOutput] =
        Shell(std::string(TARVEX_BINARY) + " run Inspected --scenes " + scenes.string() +
              " --input " + stem + "-session.json --dump " + stem +
              "-replayed.jsonl --dump-at 0.42 --data-dir " + DataDir());
    ASSERT_EQ(replayStatus, 0) << replayOutput;

    auto read = [](const std::string& path) {
        std::vector<engine::Json> dumps;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            dumps.push_back(engine::Json::parse(line));
        return dumps;
    };
    auto slider = [](const engine::Json& dump, const std::string& path) {
        for (const auto& object : dump["objects"]) {
            if (object["path"] != path) continue;
            for (const auto& c : object["components"])
                if (c["type"] == "Slider") return c["fields"];
        }
        return engine::Json();
    };
    auto played = read(stem + "-played.jsonl"), replayed = read(stem + "-replayed.jsonl");
    for (const char* suffix : {"-played.jsonl", "-replayed.jsonl", "-session.json"})
        fs::remove(stem + suffix);
    ASSERT_EQ(played.size(), 2u);
    // Set in the frame after the return, as a scripted set would be: the barrel picked in the
    // 3D view, the crate selected by its row.
    EXPECT_EQ(slider(played[0], "Barrel")["minValue"], 7.0);
    EXPECT_EQ(slider(played[0], "Crate")["minValue"], 42.0);
    // The clicks on the inspector never reached the button under it; the one after F1 did.
    EXPECT_EQ(slider(played[0], "Canvas/Meter")["value"], 0.0);
    EXPECT_EQ(slider(played[1], "Canvas/Meter")["value"], 1.0);
    ASSERT_EQ(replayed.size(), played.size());
    for (size_t i = 0; i < played.size(); ++i)
        EXPECT_EQ(replayed[i], played[i]) << "dump " << i;
}

namespace {

/// The state dumps of a JSON Lines file.
std::vector<engine::Json> ReadDumps(const std::string& path) {
    std::vector<engine::Json> dumps;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        dumps.push_back(engine::Json::parse(line));
    return dumps;
}

/// The fields of the first component of `type` on the object at `path` in a dump.
engine::Json FieldsOf(const engine::Json& dump, const std::string& path, const std::string& type) {
    for (const auto& object : dump["objects"]) {
        if (object["path"] != path) continue;
        for (const auto& c : object["components"])
            if (c["type"] == type) return c["fields"];
    }
    return engine::Json();
}

/// Writes scripted input to a file of this process's own and returns its path.
std::string WriteScript(const std::string& name, const engine::Json& steps) {
    const std::string path =
        (fs::temp_directory_path() / ("tarvex-" + name + "-" + std::to_string(getpid()) + ".json"))
            .string();
    std::ofstream(path) << steps.dump();
    return path;
}

engine::Json ReadScript(const fs::path& path) {
    std::ifstream in(path);
    return engine::Json::parse(in, nullptr, true, true);
}

/// A click (a press and a release in one frame) at window pixels from the bottom-left.
void AddClick(engine::Json& steps, int frame, int x, int y) {
    steps.push_back({{"frame", frame}, {"pointer", "move"}, {"x", x}, {"y", y}});
    steps.push_back({{"frame", frame + 1}, {"pointer", "down"}, {"x", x}, {"y", y}});
    steps.push_back({{"frame", frame + 1}, {"pointer", "up"}, {"x", x}, {"y", y}});
}

}  // namespace

TEST(WindowTest, PausedInTheInspectorTheGameHoldsWhileTheWindowGoesOn) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    fs::path scenes = SourceDir() / "tests/client/scenes";
    // The Frame panel of a 640x360 window: "pause", and "step one frame" beside it.
    constexpr int kPause = 337, kStep = 446, kRow = 70;
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> clicks;  // frame, x
        int lastFrame;
    };
    const Case cases[] = {
        // The click is taken in frame 7's drawing: frame 7 is the game's last of the window's 30.
        {"paused", {{5, kPause}}, 7},
        // Paused with one frame to run: frame 8, then held.
        {"one step", {{5, kStep}}, 8},
        // A click in the stepped frame steps once more, and only once.
        {"two steps", {{5, kStep}, {7, kStep}}, 9},
    };
    for (const Case& c : cases) {
        engine::Json steps = engine::Json::array({{{"frame", 2}, {"key", "F1"}, {"down", true}},
                                                  {{"frame", 3}, {"key", "F1"}, {"down", false}}});
        for (auto [frame, x] : c.clicks)
            AddClick(steps, frame, x, kRow);
        const std::string script = WriteScript("paused", steps);
        const std::string dumps =
            (fs::temp_directory_path() / ("tarvex-paused-" + std::to_string(getpid()) + ".jsonl"))
                .string();
        auto [status, output] =
            PlayInXvfb("--scenes " + scenes.string() + " --scene Inspected --frames 30 --size " +
                       std::to_string(kWidth) + "x" + std::to_string(kHeight) + " --input " +
                       script + " --dump " + dumps + " --data-dir " + DataDir());
        ASSERT_EQ(status, 0) << c.what << ": " << output;
        auto played = ReadDumps(dumps);
        fs::remove(dumps);
        fs::remove(script);
        ASSERT_FALSE(played.empty()) << c.what;
        EXPECT_EQ(played.back()["frame"], c.lastFrame) << c.what;
    }
}

TEST(WindowTest, ACurveKeyAndAListenerTunedInTheInspectorAreSetReplayedAndSaved) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    fs::path scenes = SourceDir() / "tests/client/scenes";
    const std::string stem =
        (fs::temp_directory_path() / ("tarvex-tuned-" + std::to_string(getpid()))).string();
    const std::string saved = stem + "-saved.json";
    // The tuning, then the inspector opened again, the file's name typed over the one it offers
    // and "save scene as" pressed (the scene holds still from there on).
    engine::Json steps = ReadScript(scenes / "tune.json");
    steps.push_back({{"frame", 48}, {"key", "F1"}, {"down", true}});
    steps.push_back({{"frame", 49}, {"key", "F1"}, {"down", false}});
    AddClick(steps, 51, 105, 472);
    // In one step, though longer than one of the window's text events.
    steps.push_back({{"frame", 54}, {"type", saved}});
    AddClick(steps, 56, 57, 426);
    const std::string script = WriteScript("tune", steps);
    const std::string frames = "62";

    auto [status, output] = PlayInXvfb("--scenes " + scenes.string() + " --scene Tuned --frames " +
                                       frames + " --size 1280x720 --seed 3 --input " + script +
                                       " --dump " + stem + "-played.jsonl --dump-at 0.7 --record " +
                                       stem + "-session.json --data-dir " + DataDir());
    ASSERT_EQ(status, 0) << output;
    auto [replayStatus, replayOutput] = Shell(
        std::string(TARVEX_BINARY) + " run Tuned --scenes " + scenes.string() + " --input " + stem +
        "-session.json --dump " + stem + "-replayed.jsonl --dump-at 0.7 --data-dir " + DataDir());
    ASSERT_EQ(replayStatus, 0) << replayOutput;
    auto [checkStatus, checkOutput] =
        Shell(std::string(TARVEX_BINARY) + " check --scenes " + scenes.string() + " " + saved);
    auto [loadStatus, loadOutput] =
        Shell(std::string(TARVEX_BINARY) + " run " + saved + " --scenes " + scenes.string() +
              " --frames 1 --dump " + stem + "-loaded.jsonl --data-dir " + DataDir());
    auto played = ReadDumps(stem + "-played.jsonl"), replayed = ReadDumps(stem + "-replayed.jsonl"),
         loaded = ReadDumps(stem + "-loaded.jsonl");
    for (const char* suffix :
         {"-played.jsonl", "-replayed.jsonl", "-loaded.jsonl", "-session.json", "-saved.json"})
        fs::remove(stem + suffix);
    fs::remove(script);

    ASSERT_EQ(played.size(), 2u);
    // Each edit is set in the frame after its return, as a scripted set would be.
    const engine::Json curve = FieldsOf(played[0], "Zone", "Cirvane.Zone")["ZoneCirclesSizeCurve"];
    ASSERT_EQ(curve["keys"].size(), 2u);
    EXPECT_EQ(curve["keys"][1]["value"], 0.25);
    EXPECT_EQ(curve["keys"][1]["time"], 1.0);
    const engine::Json onClick = FieldsOf(played[0], "Canvas/Catcher", "Button")["onClick"];
    ASSERT_EQ(onClick.size(), 1u);
    EXPECT_EQ(onClick[0]["method"], "SetValue");
    EXPECT_EQ(onClick[0]["arg"], 0.5);
    // The game's click, after the inspector closed, calls the tuned listener.
    EXPECT_EQ(FieldsOf(played[0], "Canvas/Meter", "Slider")["value"], 0.0);
    EXPECT_EQ(FieldsOf(played[1], "Canvas/Meter", "Slider")["value"], 0.5);
    ASSERT_EQ(replayed.size(), played.size());
    for (size_t i = 0; i < played.size(); ++i)
        EXPECT_EQ(replayed[i], played[i]) << "dump " << i;

    // The file saved from the window is clean scene data and loads to the state it was saved in.
    EXPECT_EQ(checkStatus, 0) << checkOutput;
    ASSERT_EQ(loadStatus, 0) << loadOutput;
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]["objects"], played[1]["objects"]);
}

TEST(WindowTest, TheConsoleFiltersItsEntriesByLevelAndBySearch) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    fs::path scenes = SourceDir() / "tests/client/scenes";
    // The scene's zone logs an error as it starts; the loading bar's login start warns 1.5 s
    // after it is called. The console (1280x720: the lower left) shows each in its level's colour.
    const Pixel kError{255, 115, 102}, kWarning{255, 217, 102};
    struct Case {
        const char* what;
        engine::Json steps;
        bool error, warning;
    };
    engine::Json untickError = engine::Json::array();
    AddClick(untickError, 5, 157, 208);
    engine::Json search = engine::Json::array();
    AddClick(search, 5, 420, 208);
    search.push_back({{"frame", 8}, {"type", "CIRCLES"}});
    const Case cases[] = {
        {"every entry", engine::Json::array(), true, true},
        {"errors left out", untickError, false, true},
        {"searched, whatever the case", search, true, false},
    };
    for (const Case& c : cases) {
        engine::Json steps = engine::Json::array({{{"at", 0},
                                                   {"call", "Loading"},
                                                   {"component", "SliderRunTo1"},
                                                   {"method", "StartLogin"}},
                                                  {{"frame", 2}, {"key", "F1"}, {"down", true}},
                                                  {{"frame", 3}, {"key", "F1"}, {"down", false}}});
        for (const auto& step : c.steps)
            steps.push_back(step);
        const std::string script = WriteScript("console", steps);
        const fs::path shot =
            fs::temp_directory_path() / ("tarvex-console-" + std::to_string(getpid()) + ".png");
        auto [status, output] = PlayInXvfb(
            "--scenes " + scenes.string() + " --scene Tuned --frames 100 --size 1280x720 --input " +
            script + " --screenshot " + shot.string() + " --data-dir " + DataDir());
        fs::remove(script);
        ASSERT_EQ(status, 0) << c.what << ": " << output;
        Png png(shot);
        fs::remove(shot);
        ASSERT_TRUE(png.loaded()) << c.what;
        // The console's entries, below its filters.
        int errors = 0, warnings = 0;
        auto near = [](const Pixel& p, const Pixel& q) {
            return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) < 24;
        };
        for (int y = 0; y < 195; ++y) {
            for (int x = 0; x < 630; ++x) {
                const Pixel p = png.At(static_cast<float>(x), static_cast<float>(y));
                errors += near(p, kError);
                warnings += near(p, kWarning);
            }
        }
        EXPECT_EQ(errors > 50, c.error) << c.what << ": " << errors << " error pixels";
        EXPECT_EQ(warnings > 50, c.warning) << c.what << ": " << warnings << " warning pixels";
    }
}

namespace {

/// The last state dump of a file of them.
engine::Json LastDump(const fs::path& file) {
    std::ifstream in(file);
    std::string last;
    for (std::string line; std::getline(in, line);)
        last = line;
    return last.empty() ? engine::Json() : engine::Json::parse(last);
}

const engine::Json* Dumped(const engine::Json& dump, const std::string& path) {
    for (const auto& object : dump["objects"])
        if (object["path"] == path) return &object;
    return nullptr;
}

engine::Vector3 DumpedPosition(const engine::Json& object) {
    const auto& p = object["position"];
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

/// Where the main camera of a state dump, placed and opened as dumped, puts a world point on the
/// window.
class DumpedCamera {
  public:
    explicit DumpedCamera(const engine::Json& camera)
        : runtime_(
              (engine::RegisterEngineTypes(), engine::SceneLibrary(fs::temp_directory_path()))) {
        engine::Screen::SetResolution(kWidth, kHeight);
        runtime_.scenes().AddScene(
            "Eye",
            R"({"name": "Eye", "objects": [{"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})");
        runtime_.LoadScene("Eye");
        runtime_.Frame();
        camera_ = engine::Camera::main();
        const auto& q = camera["rotation"];
        camera_->transform().SetPosition(DumpedPosition(camera));
        camera_->transform().SetRotation(engine::Quaternion(q[3].get<float>(), q[0].get<float>(),
                                                            q[1].get<float>(), q[2].get<float>()));
        for (const auto& c : camera["components"])
            if (c["type"] == "Camera")
                camera_->fieldOfView = c["fields"]["fieldOfView"].get<float>();
    }
    engine::Vector3 operator()(const engine::Vector3& world) const {
        return camera_->WorldToScreenPoint(world);
    }

  private:
    engine::Runtime runtime_;
    engine::Camera* camera_ = nullptr;
};

/// How many pixels of the square of `radius` round a screen point differ between two shots by
/// more than a faint shade.
int ChangedAround(const Png& a, const Png& b, engine::Vector3 at, int radius) {
    int changed = 0;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const Pixel p = a.At(at.x + dx, at.y + dy), q = b.At(at.x + dx, at.y + dy);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 45) ++changed;
        }
    }
    return changed;
}

}  // namespace

// The match with the AK-47 drawn and without: the rifle shows at the character's right hand, as
// the dumped pose puts it, and nowhere else do the two frames differ.
TEST(WindowTest, TheDrawnGunIsDrawnInTheCharactersHand) {
    if (Shell("command -v xvfb-run").first != 0)
        GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
    const std::string stem =
        (fs::temp_directory_path() / ("tarvex-held-gun-" + std::to_string(getpid()))).string();
    std::ofstream(stem + "-equip.json")
        << R"([{"at": 0.1, "call": "Zain", "component": "Shooter", "method": "Equip", "arg": 2}])";
    std::ofstream(stem + "-none.json") << "[]";
    std::unique_ptr<Png> shots[2];
    engine::Json dumps[2];
    const char* inputs[] = {"-none", "-equip"};
    for (int i = 0; i < 2; ++i) {
        const std::string dump = stem + inputs[i] + ".jsonl";
        ASSERT_NO_FATAL_FAILURE(Shoot(
            SourceDir() / "scenes", "mobileXXX", 40, shots[i],
            "--character zain --seed 1 --input " + stem + inputs[i] + ".json --dump " + dump));
        dumps[i] = LastDump(dump);
        fs::remove(dump);
        fs::remove(stem + inputs[i] + ".json");
    }
    const std::string hand =
        "Zain/Body/Armature/Hips/Spine/Chest/Shoulder.R/UpperArm.R/LowerArm.R/Hand.R";
    const engine::Json* gun = Dumped(dumps[1], hand + "/Grip.R/FPSRig/ak47");
    const engine::Json* muzzle = Dumped(dumps[1], hand + "/Grip.R/FPSRig/ak47/Muzzle");
    const engine::Json* camera = Dumped(dumps[1], "Main Camera");
    ASSERT_TRUE(gun && muzzle && camera);
    ASSERT_EQ((*gun)["activeInHierarchy"], true);
    ASSERT_EQ(Dumped(dumps[0], "Main Camera")->at("position"), (*camera)["position"]);

    DumpedCamera screen(*camera);
    const engine::Vector3 grip = DumpedPosition(*gun), end = DumpedPosition(*muzzle);
    int onTheGun = 0;
    for (float along : {0.3f, 0.5f, 0.7f})
        onTheGun += ChangedAround(*shots[0], *shots[1], screen(grip + (end - grip) * along), 2);
    EXPECT_GE(onTheGun, 40) << "pixels changed along the rifle, of 75";
    // Beside the character, at its head and out in the world, nothing changed.
    const engine::Vector3 body = DumpedPosition(*Dumped(dumps[1], "Zain"));
    for (engine::Vector3 elsewhere :
         {body + engine::Vector3(0, 1.7f, 0), body + engine::Vector3(1.5f, 1.0f, 0),
          body + engine::Vector3(0, 2, -20)}) {
        EXPECT_EQ(ChangedAround(*shots[0], *shots[1], screen(elsewhere), 2), 0)
            << elsewhere.x << " " << elsewhere.y << " " << elsewhere.z;
    }
}
