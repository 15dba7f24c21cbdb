#pragma once
// Tutorial test helpers: runs over the project's own scenes (from the menu, so that the graphics
// selector comes along as it does for a player), stepped with a fixed frame time, with the
// player's input applied between frames as scripted-input steps.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Types.h"
#include "engine/Engine.h"
#include "engine/input/ScriptedInput.h"
#include "engine/media/AudioSource.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "tutorial/TutorialManager.h"

namespace tutorial_testing {

inline std::string ProjectScenes() {
    const char* source = std::getenv("TARVEX_SOURCE_DIR");
    return (std::filesystem::path(source ? source : ".") / "scenes").string();
}

class TutorialRun : public ::testing::Test {
  protected:
    static constexpr double kFrame = 0.01;

    TutorialRun() { tarvex::RegisterAllTypes(); }

    /// A new run of the game at `scene` (its first frame runs).
    void Start(const std::string& scene) {
        runtime = std::make_unique<engine::Runtime>(engine::SceneLibrary(ProjectScenes()));
        runtime->SetFrameClock(std::make_unique<engine::FixedFrameClock>(kFrame));
        runtime->random().Seed(3);
        runtime->LoadScene(scene);
        runtime->Frame();
    }

    /// One step of scripted input, applied now, between frames (as the window's press would be).
    void Do(engine::Json step) {
        step["at"] = 0;
        auto script = engine::ScriptedInput::FromJson(engine::Json::array({step}), "test");
        script.Apply(*runtime, nullptr);
    }
    void Click(const std::string& path) { Do({{"click", path}}); }

    /// Runs frames until `done` holds after a frame (at most `seconds` of game time); returns
    /// whether it did.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double end = runtime->time() + seconds;
        while (runtime->time() < end && !runtime->HasQuit()) {
            runtime->Frame();
            if (done()) return true;
        }
        return false;
    }
    void RunFor(double seconds) {
        RunUntil([] { return false; }, seconds);
    }
    double Now() const { return runtime->time(); }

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

    // The tutorial scene's parts.
    TutorialManager& Tutorial() { return Get<TutorialManager>("Tutorial"); }
    /// A field as dumps show it (the private working fields too).
    engine::Json Field(const char* name) {
        return Tutorial().Type()->FindField(name)->write(&Tutorial());
    }
    std::string Subtitle() { return Get<engine::Text>("Canvas/Subtitles/Line").text(); }
    engine::CanvasGroup& Panel() { return Get<engine::CanvasGroup>("Canvas/Subtitles"); }
    /// The clip the voice plays now ("" when silent).
    std::string Playing() { return Get<engine::AudioSource>("Voice").playingClip().name; }
    /// The name of clip `index` of the tutorial's list.
    std::string Clip(int index) { return Tutorial().allclips.at(index).name; }
    float Length(int index) { return Tutorial().allclips.at(index).length; }
    /// The HUD groups as "alpha/blocks" each, e.g. "1b 1b 0-".
    std::string Hud() {
        std::string out;
        for (const auto& group : Tutorial().allHideableCanvas) {
            if (!out.empty()) out += ' ';
            out += (group->alpha == 0.0f ? "0" : group->alpha == 1.0f ? "1" : "?");
            out += group->blocksRaycasts ? 'b' : '-';
        }
        return out;
    }
    /// Which of the slide, crouch, jump, combat and run buttons are shown, as "SCJFR" with '-'.
    std::string Buttons() {
        std::string out;
        const char* names[] = {"Slide", "Crouch", "Jump", "Fire", "Run"};
        for (const char* name : names)
            out += Shown(std::string("Canvas/Buttons/") + name) ? name[0] : '-';
        return out;
    }
    bool Logged(engine::LogLevel level, const std::string& text) {
        return runtime->log().Contains(level, text);
    }
    std::string AllLog() {
        std::string text;
        for (const auto& e : runtime->log().Entries())
            text += std::string(engine::LevelName(e.level)) + ": " + e.message + "\n";
        return text;
    }

    std::unique_ptr<engine::Runtime> runtime;
};

}  // namespace tutorial_testing
