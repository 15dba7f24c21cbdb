/*
 * Applies the player's graphics setting and lets one selector own it for the whole run. The first
 * instance to wake records itself in the runtime's class state and is kept across scene loads;
 * later ones point to it through _first, pass their changes on and copy its isPostPro. SetLow,
 * SetMid and SetHigh all go through SetGraphics, which takes the level and the flag from one
 * table.
 */
#include "frontend/SettingManagerTemporary.h"

#include "engine/quality/Quality.h"

namespace {

/// The run's first selector.
struct Selector {
    engine::Ref<SettingManagerTemporary> first;
};

// Rows are found by the number of the Setting, so their order must follow the enum.
struct Row {
    int qualityLevel;
    bool isPostPro;
};

/// What each setting selects. LOW is level 1 and MID level 0.
constexpr Row kRows[] = {{1, false}, {0, false}, {2, true}};

}  // namespace

SettingManagerTemporary* SettingManagerTemporary::Current() {
    return engine::Runtime::Require().ClassState<Selector>().first.Get();
}

void SettingManagerTemporary::Awake() {
    Selector& selector = runtime().ClassState<Selector>();
    if (!selector.first) {
        selector.first = this;
        return;
    }
    // A non-null _first marks this instance as a copy; OnEnable, Start and SetGraphics all test
    // it.
    _first = selector.first;
    isPostPro = _first->isPostPro;
}

void SettingManagerTemporary::OnEnable() {
    if (_first) return;  // a copy goes with its scene
    engine::DontDestroyOnLoad(gameObject());
}

void SettingManagerTemporary::Start() {
    if (_first) return;  // the first one's choice stays
    // Level 0 without post-processing is the same pair as the MID row, so a run begins on MID.
    engine::QualitySettings::SetQualityLevel(0, true);
    isPostPro = false;
}

void SettingManagerTemporary::SetGraphics(Setting setting) {
    if (_first) {
        _first->SetGraphics(setting);
        // Copied after the call, so it shows the result even when the first selector ignored the
        // setting.
        isPostPro = _first->isPostPro;
        return;
    }
    const int level = QualityLevelOf(setting);
    // An unknown setting changes nothing. Past this check the number is also a valid row index for
    // the lookup below.
    if (level < 0) return;
    engine::QualitySettings::SetQualityLevel(level, true);
    isPostPro = kRows[static_cast<int>(setting)].isPostPro;
}

int SettingManagerTemporary::QualityLevelOf(Setting setting) {
    const int index = static_cast<int>(setting);
    // With three rows, 0 to 2 are accepted; 3 or a negative number gives -1.
    if (index < 0 || index >= static_cast<int>(std::size(kRows))) return -1;
    return kRows[index].qualityLevel;
}

void SettingManagerTemporary::SetLow() {
    SetGraphics(Setting::LOW);
}

void SettingManagerTemporary::SetMid() {
    SetGraphics(Setting::MID);
}

void SettingManagerTemporary::SetHigh() {
    SetGraphics(Setting::HIGH);
}

void SettingManagerTemporary::LoadScene(engine::SceneName sceneName) {
    engine::SceneManager::LoadScene(std::move(sceneName.value));
}

void SettingManagerTemporary::Describe(engine::TypeBuilder<SettingManagerTemporary>& t) {
    t.Name("SettingManagerTemporary");
    t.Field("isPostPro", &SettingManagerTemporary::isPostPro);
    t.Working("_first", &SettingManagerTemporary::_first);
    t.Operation("SetGraphics", &SettingManagerTemporary::SetGraphics);
    t.Operation("SetLow", &SettingManagerTemporary::SetLow);
    t.Operation("SetMid", &SettingManagerTemporary::SetMid);
    t.Operation("SetHigh", &SettingManagerTemporary::SetHigh);
    t.Operation("LoadScene", &SettingManagerTemporary::LoadScene);
}
