// The game manager: registration, spawning by identifier, and the run's character choice.

#include <gtest/gtest.h>

#include "characters/CharacterChoice.h"
#include "characters/TarvexGameManager.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "tests/characters/CharactersFixture.h"

using Tarvex::GameManager::CharacterIdentifier;
using Tarvex::GameManager::RunCharacterChoice;

namespace {

// Drives TarvexGameManager through small JSON scenes and checks what it leaves among the runtime's
// root objects. Each scene pairs a manager with the spawn point it refers to, and the templates it
// names are added to the runtime beforehand, so the name of a spawned object tells which
// identifier was honoured. Spawned characters stay until the scene or runtime changes, so the
// tests compare counts before and after a call.
class GameManagerTest : public characters_testing::CharactersTest {
  protected:
    // Also called by hand from a test that replaces the runtime, since the templates belong to the
    // runtime's own scenes and have to be added to each new one.
    void SetUp() override {
        CharactersTest::SetUp();
        // One small template per character, told apart by name.
        for (const char* name : {"Maria", "Zain", "Varuzur", "Damien"}) {
            // The template takes a T prefix but its object does not: "TMaria" spawns an object
            // named "Maria".
            runtime->scenes().AddTemplate(std::string("T") + name,
                                          engine::Json{{"name", name}, {"tag", "Player"}}.dump());
        }
    }

    // The keys under characterTemplates are the component's own field names, so "maira" has to
    // stay spelled this way: identifier 1 finds its template through it. CharacterFromName does
    // not accept that spelling as a name.
    static engine::Json Manager(const std::string& name = "Manager") {
        return {{"name", name},
                {"components",
                 {{{"type", "TarvexGameManager"},
                   {"playerSpawnPos", {{"ref", "Spawn"}}},
                   {"characterTemplates",
                    {{"varuzur", {{"template", "TVaruzur"}}},
                     {"damien", {{"template", "TDamien"}}},
                     {"zain", {{"template", "TZain"}}},
                     {"maira", {{"template", "TMaria"}}}}}}}}};
    }
    // Position and rotation both differ from the defaults, so a spawn that ignored either would be
    // noticed. A yaw of 90 degrees turns forward from +Z to +X, the (1, 0, 0) expected of the
    // spawned character.
    static engine::Json Spawn() {
        return {{"name", "Spawn"}, {"position", {3, 1, -7}}, {"rotation", {0, 90, 0}}};
    }
    // Returns all matches rather than the first, so a test can tell one spawn from two. Children
    // are not searched.
    std::vector<engine::SceneObject*> Named(const std::string& name) {
        std::vector<engine::SceneObject*> found;
        for (auto* o : runtime->RootObjects())
            if (o->name() == name) found.push_back(o);
        return found;
    }
};

TEST_F(GameManagerTest, SpawnsTheChosenTemplateAtTheSpawnPoint) {
    struct Case {
        int identifier;
        const char* spawned;  // nullptr: nothing
    };
    const Case cases[] = {{1, "Maria"}, {2, "Zain"},  {3, "Varuzur"}, {4, "Damien"},
                          {0, nullptr}, {5, nullptr}, {-1, nullptr}};
    LoadObjects({Spawn(), Manager()});
    auto* manager = TarvexGameManager::Instance();
    ASSERT_NE(manager, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        // Taken anew for each case, because the characters spawned by earlier cases are still in
        // the scene.
        const size_t before = runtime->RootObjects().size();
        const size_t logBefore = runtime->log().Entries().size();
        // The cast lets numbers that name no character, such as 5 or -1, reach the manager.
        manager->SetLocalPlayer(static_cast<CharacterIdentifier>(c.identifier));
        if (!c.spawned) {
            EXPECT_EQ(runtime->RootObjects().size(), before);
            EXPECT_EQ(runtime->log().Entries().size(), logBefore);
            continue;
        }
        // Relies on a new root object being appended at the end of the list.
        auto* spawned = runtime->RootObjects().back();
        EXPECT_EQ(spawned->name(), c.spawned);
        EXPECT_NEAR(glm::distance(spawned->transform().position(), engine::Vector3(3, 1, -7)), 0,
                    1e-5);
        EXPECT_NEAR(glm::distance(spawned->transform().forward(), engine::Vector3(1, 0, 0)), 0,
                    1e-5);
    }
    // A second call with the same identifier spawns a second character.
    manager->SetLocalPlayer(CharacterIdentifier::DAMIEN);
    // One Damien comes from identifier 4 in the loop and one from the call above.
    EXPECT_EQ(Named("Damien").size(), 2u);
}

TEST_F(GameManagerTest, SceneDataAndScriptsMayPassAnyIdentifier) {
    // A button's constant argument and a scripted call reach SetLocalPlayer with any number; those
    // outside 1 to 4 spawn nothing and log nothing, names and playable numbers spawn as usual.
    struct Case {
        // Kept as JSON so that one table can hold both numbers and names.
        engine::Json arg;
        const char* spawned;  // nullptr: nothing
    };
    const Case cases[] = {{5, nullptr},          {-1, nullptr},        {0, nullptr},
                          {2147483647, nullptr}, {"DAMIEN", "Damien"}, {2, "Zain"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg.dump());
        // Characters and log entries from the previous case would upset the counts below, so each
        // case gets its own runtime. It must be in place before SetUp, which adds the templates to
        // it.
        runtime = std::make_unique<engine::Runtime>(library);
        SetUp();
        const engine::Json listener = {{"ref", "Manager"},
                                       {"component", "TarvexGameManager"},
                                       {"method", "SetLocalPlayer"},
                                       {"arg", c.arg}};
        ASSERT_NO_THROW(LoadObjects(
            {Spawn(),
             Manager(),
             {{"name", "Pick"}, {"components", {{{"type", "Button"}, {"onClick", {listener}}}}}}}));
        const size_t before = runtime->RootObjects().size();
        // First of the two routes: the button's listener passes its constant argument to the
        // manager. The script below makes the same call in the next frame.
        Get<engine::Button>("Pick").Click();
        auto script = engine::ScriptedInput::FromJson(
            engine::Json::array({{{"at", 0},
                                  {"call", "Manager"},
                                  {"component", "TarvexGameManager"},
                                  {"method", "SetLocalPlayer"},
                                  {"arg", c.arg}}}),
            "pick.json");
        runtime->SetBeforeInput([&] { script.Apply(*runtime, nullptr); });
        runtime->Frame();
        if (c.spawned) {
            // One from the click and one from the script; a count of 1 would mean that one of the
            // routes failed.
            EXPECT_EQ(Named(c.spawned).size(), 2u);
        } else {
            EXPECT_EQ(runtime->RootObjects().size(), before);
        }
        EXPECT_TRUE(runtime->log().Entries().empty()) << AllLog();
        // The callback holds a reference to this iteration's script, so it is removed before the
        // script goes out of scope.
        runtime->SetBeforeInput(nullptr);
    }
}

TEST_F(GameManagerTest, TheFirstManagerStaysTheSecondDestroysItsObject) {
    EXPECT_EQ(TarvexGameManager::Instance(), nullptr);  // before any manager
    engine::Json second = Manager("Second");
    // An extra component shows that the whole object goes, not just the surplus manager.
    second["components"].push_back({{"type", "Text"}});
    // Order matters here: the manager listed first is the one expected to keep its place.
    LoadObjects({Spawn(), Manager("First"), second});
    auto* first = TarvexGameManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name(), "First");
    EXPECT_EQ(runtime->FindObject("Second"), nullptr);  // with its other components
    EXPECT_EQ(TarvexGameManager::Instance(), first);

    // Unloading the match leaves none; a later match's manager registers itself.
    Load("Empty", R"({"name": "Empty", "objects": []})");
    EXPECT_EQ(TarvexGameManager::Instance(), nullptr);
    LoadObjects({Spawn(), Manager("Later")}, "Again");
    ASSERT_NE(TarvexGameManager::Instance(), nullptr);
    EXPECT_EQ(TarvexGameManager::Instance()->gameObject().name(), "Later");
}

TEST_F(GameManagerTest, AMissingSpawnPointIsAContainedFailure) {
    engine::Json manager = Manager();
    // The templates stay, so the spawn point is the one thing the manager lacks.
    manager["components"][0].erase("playerSpawnPos");
    LoadObjects(engine::Json::array({manager}));
    ASSERT_NE(TarvexGameManager::Instance(), nullptr) << AllLog();
    // Guard answers false when the call inside it fails, and the failure does not reach the test.
    EXPECT_FALSE(runtime->Guard(nullptr, "test", [&] {
        TarvexGameManager::Instance()->SetLocalPlayer(CharacterIdentifier::MARIA);
    }));
    // The failure must not leave a character behind at some other position.
    EXPECT_TRUE(Named("Maria").empty());
}

TEST_F(GameManagerTest, TheMenuBeatsTheCommandLineWhichBeatsTheScene) {
    struct Case {
        CharacterIdentifier menu, commandLine, scene, expected;
    };
    using C = CharacterIdentifier;
    // A choice of none passes the decision on to the next source: with no menu choice, DAMIEN from
    // the command line beats the scene's ZAIN. When all three are none, the result is none too.
    const Case cases[] = {{C::none, C::none, C::ZAIN, C::ZAIN},
                          {C::none, C::DAMIEN, C::ZAIN, C::DAMIEN},
                          {C::MARIA, C::DAMIEN, C::ZAIN, C::MARIA},
                          {C::VARUZUR, C::none, C::none, C::VARUZUR},
                          {C::none, C::none, C::none, C::none}};
    for (const Case& c : cases) {
        RunCharacterChoice choice{c.menu, c.commandLine};
        EXPECT_EQ(choice.For(c.scene), c.expected);
    }
    // The menu's control: by name in scene data, and a value outside 1 to 4 clears the choice.
    LoadObjects(engine::Json::array(
        {{{"name", "Menu"}, {"components", {{{"type", "CharacterSelection"}}}}}}));
    auto& selection = Get<Tarvex::GameManager::CharacterSelection>("Menu");
    selection.SelectCharacter(C::ZAIN);
    EXPECT_EQ(RunCharacterChoice::Current().fromMenu, C::ZAIN);
    // Follows a valid choice on purpose: ZAIN has to be replaced by none, not merely left standing
    // when 9 is refused.
    selection.SelectCharacter(static_cast<C>(9));
    EXPECT_EQ(RunCharacterChoice::Current().fromMenu, C::none);
}

// Needs no runtime, hence no fixture. "none" is an enumerator but not a character one can name, so
// it gives no value, just like an unknown or empty name.
TEST(CharacterNames, ByNameIgnoringCase) {
    using Tarvex::GameManager::CharacterFromName;
    EXPECT_EQ(CharacterFromName("maria"), CharacterIdentifier::MARIA);
    EXPECT_EQ(CharacterFromName("ZAIN"), CharacterIdentifier::ZAIN);
    EXPECT_EQ(CharacterFromName("Varuzur"), CharacterIdentifier::VARUZUR);
    EXPECT_EQ(CharacterFromName("damien"), CharacterIdentifier::DAMIEN);
    EXPECT_EQ(CharacterFromName("none"), std::nullopt);
    EXPECT_EQ(CharacterFromName("maira"), std::nullopt);
    EXPECT_EQ(CharacterFromName(""), std::nullopt);
}

}  // namespace
