#pragma once
/// The tutorial's flow: a chain of spoken steps with subtitles that teaches moving, the slide and
/// run buttons, collecting a weapon, fighting and the ability, and ends with the exit button that
/// loads "LastScene". Each step is an operation: an earlier step schedules it by name after a
/// delay (often the length of the line it plays, so the next step follows the end of the line),
/// a per-frame test finds its condition, or a control of the scene calls it (`TDM` from the
/// continue button, `LookForEnemies` from the weapon's pick-up, `LoadScene` from the exit
/// button, `ApplyDamageX` raising `congratulations`).
///
/// The scene brings at least 16 clips, three AI shooters on active objects and, from the menu,
/// the graphics selector. Without them nothing reads past a list: a clip that is not there is a
/// silent line of length 0, fewer than three AI shooters leave the fight test waiting for good,
/// and no selector hides the post-processing object; each shortfall is one error in the log at
/// start.

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/AudioClip.h"
#include "engine/scene/Template.h"

namespace engine {
class Animator;
class AudioSource;
class CanvasGroup;
class Text;
}  // namespace engine

namespace character {
class AIShooter;
}

namespace joystick {
class Joystick;
}

class SettingManagerTemporary;
class TarvexAction;

class TutorialManager : public engine::Component {
  public:
    /// The HUD groups hidden while the introduction speaks and shown for play.
    std::vector<engine::Ref<engine::CanvasGroup>> allHideableCanvas;
    /// The subtitle panel.
    engine::Ref<engine::CanvasGroup> myCanvas;
    /// The spoken lines; the steps play 2, 4, 6, 7, 8, 10, 11, 13 and 15.
    std::vector<engine::AudioClip> allclips;
    /// Plays the spoken lines.
    engine::Ref<engine::AudioSource> source;
    engine::Ref<engine::Text> subtitle;
    engine::Ref<engine::SceneObject> slidebutton;
    engine::Ref<engine::SceneObject> couchbutto;
    engine::Ref<engine::SceneObject> jumpbutton;
    engine::Ref<engine::SceneObject> combatbutton;
    engine::Ref<engine::SceneObject> runbtton;
    /// Its horizontal axis is read every frame.
    engine::Ref<joystick::Joystick> joystick;
    /// The continue button shown after the second line; it calls `TDM`.
    engine::Ref<engine::SceneObject> btn;
    /// The weapon to collect; picking it up calls `LookForEnemies`.
    engine::Ref<engine::SceneObject> weapon;
    /// The enemy made for the ability step, and where.
    engine::Template enemySpawn;
    engine::Ref<engine::Transform> enemySpawnPos;
    /// Every AI shooter on an active object when the component is created, in scene order.
    std::vector<engine::Ref<character::AIShooter>> controlAIShooter;
    /// Obstacles shown for the weapon step.
    std::vector<engine::Ref<engine::SceneObject>> jumpWall;
    /// Switched on for the ability step.
    engine::Ref<engine::Animator> ability;
    /// The player's ability; the start-up hands it over once the character is spawned.
    engine::Ref<TarvexAction> tarvexAction;
    /// Request for the closing step, raised by the goal's trigger volume.
    bool congratulations = false;
    /// The exit button shown at the end; it calls `LoadScene`.
    engine::Ref<engine::SceneObject> exitbutton;
    /// Once true, the per-frame test of the AI shooters' health stops.
    bool stopSearchingplayer = false;
    engine::Ref<engine::SceneObject> postPro;
    /// The graphics selector, found when the component is created (the menu's survives loads).
    engine::Ref<SettingManagerTemporary> settingManager;

    // Steps that the scene's controls call.
    void PlayFirst();
    void PlaySec();
    void ButtonOn();
    void WalkCommand();
    void TDM();
    void DoSlidesRun();
    void LookForEnemies();
    void SpawnEnemy();
    void LoadScene();

    void Awake() override;
    void Start() override;
    void Update() override;

    /// How many AI shooters and clips the flow reads (for the scene check and the start log).
    static constexpr int kShootersTested = 3;
    static constexpr int kClipsNeeded = 16;

    /// Too few clips or AI shooters in the scene (`tarvex check`).
    static std::vector<std::string> CheckScene(
        const TutorialManager& self, const std::vector<engine::SceneObject*>& sceneObjects);

    static void Describe(engine::TypeBuilder<TutorialManager>& t);

  private:
    void DeactiveObj();
    void StopSlidesRun();
    void CollectAWeapon();
    void StopCollectingWeapon();
    void UseAbility();
    void UseAbilityMain();
    void Congratulationsx();
    void ExitTheGame();

    void HideHud();
    void ShowHud();
    void SetAllShootersActive(bool active);
    /// Plays clip `index` from its start on `source`, cutting off whatever it played.
    void PlayClip(int index);
    /// The length of clip `index` in seconds (0 for a clip the list does not hold).
    float ClipLength(int index) const;
    /// Whether the first three AI shooters are all below 1 health, reading them in order and
    /// stopping at the first that is not.
    bool FirstShootersBeaten() const;

    float xy = 0.0f;
    bool stepMovement = false;
    bool useAbility = false;
    int count = 0;
    bool tdmBegins = false;
};
