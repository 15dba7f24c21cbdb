#pragma once
/// The graphics selector: three settings, each a quality level and whether post-processing is
/// wanted. It lives from its first scene to the end of the run.

#include <cstdint>
#include <string>

#include "engine/Engine.h"
#include "engine/scene/SceneName.h"

/// Chooses LOW (quality level 1), MID (level 0) or HIGH (level 2, with post-processing). Later
/// scenes read `isPostPro` from it.
///
/// A scene that holds a selector may load again (the menu, on each return from a match). The
/// first selector of the run stays the one in force: a later copy takes no part of its own, keeps
/// the first one's choice, and passes its controls' choices on to the first one.
class SettingManagerTemporary : public engine::Component {
  public:
    enum class Setting : int32_t { LOW = 0, MID = 1, HIGH = 2 };

    /// Post-processing is wanted.
    bool isPostPro = false;

    void Awake() override;
    void OnEnable() override;
    void Start() override;

    void SetGraphics(Setting setting);
    void SetLow();
    void SetMid();
    void SetHigh();
    void LoadScene(engine::SceneName sceneName);

    /// The selector in force: the first of the run, or none.
    static SettingManagerTemporary* Current();
    /// The quality level that a setting selects (-1 for a value outside the three).
    static int QualityLevelOf(Setting setting);

    static void Describe(engine::TypeBuilder<SettingManagerTemporary>& t);

  private:
    /// The first selector of the run, when this is a later copy.
    engine::Ref<SettingManagerTemporary> _first;
};
