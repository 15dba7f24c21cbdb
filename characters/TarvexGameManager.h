#pragma once
/// The match's game manager: the match's class-wide access point (`Instance`), and the one that
/// puts the local player's character into the match at the spawn point.

#include "characters/StaticVariableClass.h"
#include "engine/Engine.h"

namespace engine {
class Animator;
class Camera;
class Image;
}  // namespace engine

namespace character {
class DrawHideWeapons;
class ItemListData;
}  // namespace character

class TarvexGameManager : public engine::Component {
  public:
    using CharacterIdentifier = Tarvex::GameManager::StaticVariableClass::CharacterIdentifier;

    /// The local player's scene references, set in the scene.
    struct LocalPlayer {
        CharacterIdentifier character = CharacterIdentifier::none;
        /// The ability button.
        engine::Ref<engine::SceneObject> uiForActions;
        /// The ability's recharge fill.
        engine::Ref<engine::Image> uiFill;
        engine::Ref<engine::Image> abilityIcon;
        /// The ability interface's animator.
        engine::Ref<engine::Animator> uiCanvas;
        /// The ability's lock overlay.
        engine::Ref<engine::SceneObject> uiLock;
        engine::Ref<character::DrawHideWeapons> vDrawHide;
        /// The local player's camera.
        engine::Ref<engine::Camera> camerax;
        engine::Ref<engine::Image> ui;
        engine::Ref<character::ItemListData> vItemList;

        static void Describe(engine::RecordBuilder<LocalPlayer>& r);
    };

    /// The four character templates.
    struct CharacterTemplateHolder {
        engine::Template varuzur;
        engine::Template damien;
        engine::Template zain;
        engine::Template maira;

        static void Describe(engine::RecordBuilder<CharacterTemplateHolder>& r);
    };

    LocalPlayer localPlayer;
    CharacterTemplateHolder characterTemplates;
    /// Where the local character is spawned (world position and rotation).
    engine::Ref<engine::Transform> playerSpawnPos;

    /// The registered manager of the loaded match, or nullptr.
    static TarvexGameManager* Instance();

    /// Clones the character's template at the spawn point; none or a value outside 1 to 4
    /// spawns nothing.
    void SetLocalPlayer(CharacterIdentifier identifier);

    /// Registers this manager, unless another live one is registered: then this whole object goes.
    void Awake() override;

    static void Describe(engine::TypeBuilder<TarvexGameManager>& t);
};
