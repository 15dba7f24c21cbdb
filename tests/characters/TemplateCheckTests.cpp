// Templates that name objects of the scene they are cloned into: checked against each scene that
// uses them, and a clone into a scene without those objects is a contained failure.

#include <gtest/gtest.h>

#include "characters/TarvexGameManager.h"
#include "engine/scene/SceneLoader.h"
#include "tests/characters/CharactersFixture.h"

namespace {

using engine::Json;

// The fixture's library starts with two templates: Hero, sound in itself but in need of the
// scene's Canvas/Label, and Broken, at fault wherever it is used. Match builds a scene around one
// of them, and Problems runs the loader's check and gives each problem as text, so that tests can
// match its wording.
class TemplateCheckTest : public characters_testing::CharactersTest {
  protected:
    void SetUp() override {
        CharactersTest::SetUp();
        // A character whose health label is the scene's, with one reference inside itself.
        library.AddTemplate(
            "Hero",
            Json{{"name", "Hero"},
                 {"components",
                  {{{"type", "Cirvane.SimpleHealth"}, {"HealthText", {{"ref", "Canvas/Label"}}}},
                   {{"type", "ThirdPersonController"}, {"animator", {{"ref", "Hero/Body"}}}}}},
                 {"children", {{{"name", "Body"}, {"components", {{{"type", "Animator"}}}}}}}}
                .dump());
        // The path begins with the template's own name, so it is judged inside the template, and
        // Broken has no child called Nowhere.
        library.AddTemplate(
            "Broken",
            Json{{"name", "Broken"},
                 {"components",
                  {{{"type", "ThirdPersonController"}, {"animator", {{"ref", "Broken/Nowhere"}}}}}}}
                .dump());
    }
    // The manager's characterTemplates entry ties the scene to the template `hero`, which is how
    // the check comes to look at it. Without the label, Hero's HealthText has nothing to point to.
    static Json Match(bool withLabel, const char* hero = "Hero") {
        Json objects =
            Json::array({{{"name", "Spawn"}},
                         {{"name", "Manager"},
                          {"components",
                           {{{"type", "TarvexGameManager"},
                             {"playerSpawnPos", {{"ref", "Spawn"}}},
                             {"characterTemplates", {{"maira", {{"template", hero}}}}}}}}}});
        if (withLabel)
            objects.push_back(
                {{"name", "Canvas"},
                 {"children", {{{"name", "Label"}, {"components", {{{"type", "Text"}}}}}}}});
        return Json{{"name", "Match"}, {"objects", objects}};
    }
    std::vector<std::string> Problems(const std::string& name, bool isTemplate) {
        std::vector<std::string> out;
        for (const auto& p : engine::SceneLoader::Check(library, name, isTemplate))
            out.push_back(p.ToString());
        return out;
    }
};

TEST_F(TemplateCheckTest, ReferencesIntoTheSceneAreCheckedWithEachSceneThatUsesIt) {
    // Alone, the template's references into a scene cannot be judged; its own are.
    EXPECT_TRUE(Problems("Hero", true).empty());
    auto broken = Problems("Broken", true);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_NE(broken[0].find("components[0].animator.ref: no object at path 'Broken/Nowhere'"),
              std::string::npos)
        << broken[0];

    library.AddScene("Good", Match(true).dump());
    EXPECT_TRUE(Problems("Good", false).empty());
    library.AddScene("Bare", Match(false).dump());
    auto bare = Problems("Bare", false);
    // Hero passed alone and in Good, so this one problem comes from the pairing. Its message must
    // name both the template's field and the scene.
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_NE(bare[0].find("Hero.json: components[0].HealthText.ref: no object at path "
                           "'Canvas/Label' (as cloned into <memory>/Bare.json)"),
              std::string::npos)
        << bare[0];
    // The scene has its label here, so the one problem left is Broken's own reference.
    library.AddScene("UsesBroken", Match(true, "Broken").dump());
    EXPECT_EQ(Problems("UsesBroken", false).size(), 1u);
}

TEST_F(TemplateCheckTest, ACloneIntoASceneWithoutItsObjectsIsAContainedFailure) {
    runtime = std::make_unique<engine::Runtime>(library);
    SetFrameTime(0.25);
    // The scene itself loads: the missing label matters only once Hero is cloned.
    Load("Bare", Match(false).dump());
    auto* manager = TarvexGameManager::Instance();
    ASSERT_NE(manager, nullptr);
    // Guard returns false when the call inside it fails, so the failure stops there and does not
    // reach the test.
    EXPECT_FALSE(runtime->Guard(manager, "SetLocalPlayer", [&] {
        manager->SetLocalPlayer(TarvexGameManager::CharacterIdentifier::MARIA);
    }));
    // No half-made character may stay behind in the scene.
    EXPECT_EQ(runtime->FindObject("Hero"), nullptr);
    EXPECT_NE(AllLog().find("Canvas/Label"), std::string::npos) << AllLog();
    EXPECT_NE(AllLog().find("Manager"), std::string::npos) << AllLog();
    Frames(3);  // the match goes on
}

}  // namespace
