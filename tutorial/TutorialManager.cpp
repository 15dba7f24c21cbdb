/*
 * Runs the lesson as a chain of small steps, most of which set the subtitle panel, start a voice
 * clip and schedule the next step by name. The chain pauses in places and waits for something
 * outside it: the continue button for TDM, a joystick push seen by Update, the weapon's pick-up
 * for LookForEnemies, beaten shooters, and the congratulations flag. Awake must gather the
 * shooters before Start's delayed DeactiveObj switches them off, because the later steps and the
 * fight test work from that stored list. PlayClip and ClipLength share one bounds rule, so a
 * missing clip shortens the wait instead of breaking the chain.
 */
#include "tutorial/TutorialManager.h"

#include <fmt/format.h>

#include "characters/TarvexAction.h"
#include "engine/media/Animator.h"
#include "engine/media/AudioSource.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "frontend/SettingManagerTemporary.h"
#include "packages/character/AIShooter.h"
#include "packages/joystick/Joystick.h"

namespace {

// The clips the steps play, by their place in `allclips`.
constexpr int kCongratulationsClip = 2;
constexpr int kWeaponClip = 4;
constexpr int kSlideClip = 6;
constexpr int kChanceClip = 7;
constexpr int kAbilityClip = 8;
constexpr int kWelcomeClip = 10;
constexpr int kCollectClip = 11;
constexpr int kEnemiesClip = 13;
// The highest index in use. kClipsNeeded in the header has to stay one above it, here 15 + 1 = 16,
// or the start log and the scene check report the wrong need.
constexpr int kMoveClip = 15;

/// Index of the HUD group that `WalkCommand` hides.
constexpr size_t kWalkGroup = 2;
/// The joystick counts as pushed right beyond this (strictly).
constexpr float kPushedRight = 0.5f;
/// An AI shooter counts as beaten below this health (strictly).
constexpr float kBeatenHealth = 1.0f;

}  // namespace

void TutorialManager::Awake() {
    // The list is also a described field, so it may arrive with entries; clearing it keeps the
    // first three places for shooters found now.
    controlAIShooter.clear();
    for (character::AIShooter* shooter : engine::FindObjectsOfType<character::AIShooter>())
        controlAIShooter.emplace_back(shooter);
    settingManager = engine::FindObjectOfType<SettingManagerTemporary>();
}

void TutorialManager::Start() {
    // Invoke takes the operation's name as a string, so each name used here and in the steps must
    // match one registered in Describe. The first line starts at 1 s and PlaySec follows at 1 +
    // 2.8 = 3.8 s.
    Invoke("PlayFirst", 1.0f);
    // The shooters stay active for the first two seconds, then wait switched off until SpawnEnemy.
    Invoke("DeactiveObj", 2.0f);

    // What the scene or the road to it left out: said once, here, and the flow goes on without it.
    if (static_cast<int>(allclips.size()) < kClipsNeeded) {
        engine::Log::Error(fmt::format(
            "TutorialManager on '{}': allclips holds {} clips, the steps play up to clip {}; the "
            "missing lines stay silent",
            gameObject().Path(), allclips.size(), kClipsNeeded - 1));
    }
    if (static_cast<int>(controlAIShooter.size()) < kShootersTested) {
        engine::Log::Error(fmt::format(
            "TutorialManager on '{}': {} AI shooters on active objects, the fight step needs {}; "
            "it will not come",
            gameObject().Path(), controlAIShooter.size(), kShootersTested));
    }
    if (!settingManager) {
        engine::Log::Error(fmt::format(
            "TutorialManager on '{}': no SettingManagerTemporary (the graphics selector that the "
            "menu brings along); the post-processing object stays hidden",
            gameObject().Path()));
        postPro->SetActive(false);
        // Leaves before the line below, which reads through the selector reference.
        return;
    }
    postPro->SetActive(settingManager->isPostPro);
}

void TutorialManager::Update() {
    // Joystick test: fires once per TDM.
    xy = joystick->Horizontal();
    // TDM arms stepMovement and the first push disarms it, so holding the stick does not schedule
    // the step again. A reading of exactly 0.5 does not pass, 0.51 does, and a push to the left
    // never does.
    if (xy > kPushedRight && stepMovement) {
        stepMovement = false;
        Invoke("DoSlidesRun", 2.0f);
    }

    // Ability test.
    if (useAbility) {
        // Left over from a frame whose deactivation was cut short.
        useAbility = false;
        Invoke("UseAbility", 1.0f);
    } else if (!stopSearchingplayer && FirstShootersBeaten()) {
        // The flag is up only while the shooters are being switched off. If that call is left by
        // an exception, the flag stays true and the next frame takes the branch above, so the
        // ability step is still scheduled.
        useAbility = true;
        SetAllShootersActive(false);
        useAbility = false;
        Invoke("UseAbility", 1.0f);
    }

    // Closing test.
    if (congratulations) {
        // Lowered before scheduling, so one request leads to one closing step and not to one for
        // each frame of the delay.
        congratulations = false;
        Invoke("Congratulationsx", 1.0f);
    }
}

bool TutorialManager::FirstShootersBeaten() const {
    // The flow reads exactly the first three; a scene with fewer never passes this test.
    if (static_cast<int>(controlAIShooter.size()) < kShootersTested) return false;
    for (int i = 0; i < kShootersTested; ++i) {
        // Written as a negated "below", so a health of exactly 1.0 counts as not beaten, 0.9
        // counts as beaten, and a NaN also keeps the test from passing.
        if (!(controlAIShooter[i]->currentHealth < kBeatenHealth)) return false;
    }
    return true;
}

// The steps, in the order the flow reaches them.

void TutorialManager::PlayFirst() {
    // The HUD is hidden before the panel is shown. In this order the panel stays visible even if
    // it is itself one of the HUD groups.
    HideHud();
    PlayClip(kWelcomeClip);
    myCanvas->alpha = 1.0f;
    subtitle->SetText("Welcome to Tarvex!");
    Invoke("PlaySec", 2.8f);
}

void TutorialManager::DeactiveObj() {
    SetAllShootersActive(false);
}

void TutorialManager::PlaySec() {
    HideHud();
    PlayClip(kChanceClip);
    myCanvas->alpha = 1.0f;
    subtitle->SetText(
        "This is your chance to show your's tactical and fighting skills ,but first "
        "you will have to learn");
    // The button waits for the end of the line; with clip 7 missing the length is 0 and the button
    // is due without a wait. From here the chain rests until the button calls TDM.
    Invoke("ButtonOn", ClipLength(kChanceClip));
}

void TutorialManager::ButtonOn() {
    btn->SetActive(true);
}

void TutorialManager::TDM() {
    // All groups come up first and the panel is hidden after, so the panel ends up invisible even
    // if it belongs to the list. With raycasts off it also lets touches through to what lies
    // behind it.
    ShowHud();
    myCanvas->alpha = 0.0f;
    myCanvas->interactable = false;
    myCanvas->blocksRaycasts = false;
    btn->SetActive(false);
    PlayClip(kMoveClip);
    // The HUD is visible now, but these buttons stay away until their own step brings them: slide
    // and run in DoSlidesRun, the others in CollectAWeapon.
    slidebutton->SetActive(false);
    couchbutto->SetActive(false);
    jumpbutton->SetActive(false);
    combatbutton->SetActive(false);
    runbtton->SetActive(false);
    // Arms the joystick test in Update, which carries the flow on.
    stepMovement = true;
}

void TutorialManager::DoSlidesRun() {
    // This step can also be called directly, without the joystick; disarming here keeps a later
    // push from scheduling it a second time.
    stepMovement = false;
    subtitle->SetText("Do Slided Run");
    slidebutton->SetActive(true);
    myCanvas->alpha = 1.0f;
    PlayClip(kSlideClip);
    runbtton->SetActive(true);
    // The subtitle outlasts the line by one second: a clip of 4 s keeps it up for 5 s, and a
    // missing clip for 1 s.
    Invoke("StopSlidesRun", ClipLength(kSlideClip) + 1.0f);
}

void TutorialManager::StopSlidesRun() {
    myCanvas->alpha = 0.0f;
    Invoke("CollectAWeapon", 2.0f);
}

void TutorialManager::CollectAWeapon() {
    subtitle->SetText("Collect a weapon");
    for (const auto& wall : jumpWall)
        wall->SetActive(true);
    slidebutton->SetActive(true);
    couchbutto->SetActive(true);
    jumpbutton->SetActive(true);
    combatbutton->SetActive(true);
    myCanvas->alpha = 1.0f;
    PlayClip(kCollectClip);
    Invoke("StopCollectingWeapon", ClipLength(kCollectClip) + 1.0f);
}

void TutorialManager::StopCollectingWeapon() {
    myCanvas->alpha = 0.0f;
    // The panel is already hidden, so this line is heard without a subtitle. Nothing is scheduled
    // here; the flow waits for the player to pick up the weapon.
    PlayClip(kWeaponClip);
    weapon->SetActive(true);
}

void TutorialManager::LookForEnemies() {
    subtitle->SetText("Look For Enemies");
    myCanvas->alpha = 1.0f;
    PlayClip(kEnemiesClip);
    Invoke("SpawnEnemy", 1.0f);
}

void TutorialManager::SpawnEnemy() {
    myCanvas->alpha = 0.0f;
    // Creates nothing: it switches back on the shooters stored by Awake. Update's fight test reads
    // their health whether or not they are active.
    SetAllShootersActive(true);
}

void TutorialManager::UseAbility() {
    // Runs once for every frame of the second after the fight test first fired; only the first
    // run makes the enemy.
    if (count <= 0) {
        ++count;
        // This enemy is not added to controlAIShooter, so its health plays no part in the fight
        // test.
        engine::Instantiate(enemySpawn, enemySpawnPos->position(), enemySpawnPos->rotation());
    }
    // Ends the fight test in Update. Until this first run, one second after the test passed, each
    // frame schedules another run; those still arrive, and each restarts the line and schedules
    // its own UseAbilityMain.
    stopSearchingplayer = true;
    PlayClip(kAbilityClip);
    subtitle->SetText("Use your ability");
    // The fight test does not look at which step the flow has reached, so these buttons may still
    // be off at this point.
    slidebutton->SetActive(true);
    couchbutto->SetActive(true);
    jumpbutton->SetActive(true);
    combatbutton->SetActive(true);
    myCanvas->alpha = 1.0f;
    Invoke("UseAbilityMain", ClipLength(kAbilityClip));
}

void TutorialManager::UseAbilityMain() {
    ability->SetEnabled(true);
    myCanvas->alpha = 0.0f;
    myCanvas->blocksRaycasts = false;
    // Needs tarvexAction, which TutorialStartup sets from the spawned character.
    tarvexAction->SetAction();
    ShowHud();
}

void TutorialManager::Congratulationsx() {
    // Drops a request raised since the last Update, so it does not start the closing line over
    // again.
    congratulations = false;
    PlayClip(kCongratulationsClip);
    subtitle->SetText(
        "Congratulaions , You have completed the first step of a great journey of your "
        "life.Tarvex is coming soon in your devices . Wait and stay humble for more and more "
        "suprises!");
    myCanvas->alpha = 1.0f;
    // Reused to hide the panel and show the HUD when the line ends; it also readies the ability
    // again. The exit button follows one second later.
    Invoke("UseAbilityMain", ClipLength(kCongratulationsClip));
    Invoke("ExitTheGame", ClipLength(kCongratulationsClip) + 1.0f);
}

void TutorialManager::ExitTheGame() {
    exitbutton->SetActive(true);
}

void TutorialManager::LoadScene() {
    engine::SceneManager::LoadScene("LastScene");
}

// Needs at least three HUD groups: at() throws std::out_of_range on a shorter list, before
// anything has been changed.
void TutorialManager::WalkCommand() {
    // Invisible, but it still catches touches.
    engine::CanvasGroup& group = *allHideableCanvas.at(kWalkGroup);
    group.alpha = 0.0f;
    group.blocksRaycasts = true;
}

// Helpers.

void TutorialManager::HideHud() {
    for (const auto& group : allHideableCanvas) {
        group->alpha = 0.0f;
        group->blocksRaycasts = false;
    }
}

void TutorialManager::ShowHud() {
    for (const auto& group : allHideableCanvas) {
        group->alpha = 1.0f;
        group->blocksRaycasts = true;
    }
}

void TutorialManager::SetAllShootersActive(bool active) {
    for (const auto& shooter : controlAIShooter)
        shooter->gameObject().SetActive(active);
}

void TutorialManager::PlayClip(int index) {
    if (index >= static_cast<int>(allclips.size())) {
        // Said once at start; the line stays silent and the step goes on.
        source->Stop();
        return;
    }
    source->clip = allclips[index];
    source->Play();
}

float TutorialManager::ClipLength(int index) const {
    // Uses the same bound as PlayClip, so a line that is silent also adds no waiting time. Only
    // the upper end is tested; callers pass the constants above, none of which is negative.
    if (index >= static_cast<int>(allclips.size())) return 0.0f;
    return allclips[index].length;
}

// Counts for itself instead of reading controlAIShooter, which is filled only in Awake.
std::vector<std::string> TutorialManager::CheckScene(
    const TutorialManager& self, const std::vector<engine::SceneObject*>& sceneObjects) {
    std::vector<std::string> problems;
    if (static_cast<int>(self.allclips.size()) < kClipsNeeded) {
        problems.push_back(
            fmt::format("allclips holds {} clips; the tutorial's steps play clips "
                        "up to index {}, so it needs at least {}",
                        self.allclips.size(), kClipsNeeded - 1, kClipsNeeded));
    }
    // The AI shooters that the component will gather when it is created: those on active objects.
    int shooters = 0;
    for (const engine::SceneObject* object : sceneObjects) {
        bool active = true;
        // activeSelf is an object's own flag, so the walk goes up to the root: a shooter switched
        // on under a parent that is switched off is not counted.
        for (const engine::Transform* t = &object->transform(); t && active; t = t->parent())
            active = t->gameObject().activeSelf();
        // Counts components, not objects, so two shooters on one object add two.
        if (active)
            shooters += static_cast<int>(object->GetComponents<character::AIShooter>().size());
    }
    if (shooters < kShootersTested) {
        problems.push_back(
            fmt::format("the scene has {} AI shooters on active objects; the "
                        "tutorial's fight step needs at least {}",
                        shooters, kShootersTested));
    }
    return problems;
}

void TutorialManager::Describe(engine::TypeBuilder<TutorialManager>& t) {
    t.Name("TutorialManager");
    t.Field("allHideableCanvas", &TutorialManager::allHideableCanvas);
    t.Field("myCanvas", &TutorialManager::myCanvas);
    t.Field("allclips", &TutorialManager::allclips);
    t.Field("source", &TutorialManager::source);
    t.Field("subtitle", &TutorialManager::subtitle);
    t.Field("slidebutton", &TutorialManager::slidebutton);
    t.Field("couchbutto", &TutorialManager::couchbutto);
    t.Field("jumpbutton", &TutorialManager::jumpbutton);
    t.Field("combatbutton", &TutorialManager::combatbutton);
    t.Field("runbtton", &TutorialManager::runbtton);
    t.Field("joystick", &TutorialManager::joystick);
    t.Field("xy", &TutorialManager::xy);
    t.Field("stepMovement", &TutorialManager::stepMovement);
    t.Field("btn", &TutorialManager::btn);
    t.Field("weapon", &TutorialManager::weapon);
    t.Field("enemySpawn", &TutorialManager::enemySpawn);
    t.Field("enemySpawnPos", &TutorialManager::enemySpawnPos);
    t.Field("controlAIShooter", &TutorialManager::controlAIShooter);
    t.Field("jumpWall", &TutorialManager::jumpWall);
    t.Field("useAbility", &TutorialManager::useAbility);
    t.Field("ability", &TutorialManager::ability);
    t.Field("tarvexAction", &TutorialManager::tarvexAction);
    t.Field("congratulations", &TutorialManager::congratulations);
    t.Field("exitbutton", &TutorialManager::exitbutton);
    t.Field("stopSearchingplayer", &TutorialManager::stopSearchingplayer);
    t.Field("count", &TutorialManager::count);
    t.Field("postPro", &TutorialManager::postPro);
    t.Field("settingManager", &TutorialManager::settingManager);
    t.Field("tdmBegins", &TutorialManager::tdmBegins);
    // Private steps are registered as well, because Invoke reaches them by these strings. Renaming
    // a step means changing its string here and in every Invoke that uses it.
    t.Operation("PlayFirst", &TutorialManager::PlayFirst);
    t.Operation("DeactiveObj", &TutorialManager::DeactiveObj);
    t.Operation("PlaySec", &TutorialManager::PlaySec);
    t.Operation("ButtonOn", &TutorialManager::ButtonOn);
    t.Operation("TDM", &TutorialManager::TDM);
    t.Operation("DoSlidesRun", &TutorialManager::DoSlidesRun);
    t.Operation("StopSlidesRun", &TutorialManager::StopSlidesRun);
    t.Operation("CollectAWeapon", &TutorialManager::CollectAWeapon);
    t.Operation("StopCollectingWeapon", &TutorialManager::StopCollectingWeapon);
    t.Operation("LookForEnemies", &TutorialManager::LookForEnemies);
    t.Operation("SpawnEnemy", &TutorialManager::SpawnEnemy);
    t.Operation("UseAbility", &TutorialManager::UseAbility);
    t.Operation("UseAbilityMain", &TutorialManager::UseAbilityMain);
    t.Operation("Congratulationsx", &TutorialManager::Congratulationsx);
    t.Operation("ExitTheGame", &TutorialManager::ExitTheGame);
    t.Operation("LoadScene", &TutorialManager::LoadScene);
    t.Operation("WalkCommand", &TutorialManager::WalkCommand);
    t.SceneCheck(&TutorialManager::CheckScene);
}
