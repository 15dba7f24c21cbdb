// Every scene of the game, saved after it has run a little, loads again without a problem: the
// scene writer knows every kind of value the game's components hold.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneWriter.h"
#include "tests/characters/CharactersFixture.h"

namespace {

class SavedSceneTest : public characters_testing::CharactersTest {};

TEST_F(SavedSceneTest, EveryGameSceneSavedInPlayLoadsAgain) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("scenes")) {
        const auto& path = entry.path();
        if (path.extension() == ".json" && path.stem() != "ProjectSettings")
            names.push_back(path.stem().string());
    }
    ASSERT_GE(names.size(), 4u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        runtime = std::make_unique<engine::Runtime>(library);
        SetFrameTime(1.0 / 60.0);
        runtime->LoadScene(name);
        Frames(30);
        std::vector<std::string> notes;
        engine::Json saved = engine::SceneWriter::Scene(*runtime, name + "Saved", &notes);
        EXPECT_EQ(saved["objects"].size(), runtime->SceneRootObjects().size());
        EXPECT_FALSE(saved["objects"].empty());
        engine::SceneLibrary savedLibrary = library;
        savedLibrary.AddScene(name + "Saved", saved.dump());
        for (const auto& problem : engine::SceneLoader::Check(savedLibrary, name + "Saved", false))
            ADD_FAILURE() << problem.ToString();
        // Each object of the scene also saves as a template that loads alone.
        for (engine::SceneObject* root : runtime->SceneRootObjects()) {
            savedLibrary.AddTemplate("Saved" + root->name(),
                                     engine::SceneWriter::Template(*root).dump());
            for (const auto& problem :
                 engine::SceneLoader::Check(savedLibrary, "Saved" + root->name(), true))
                ADD_FAILURE() << root->name() << ": " << problem.ToString();
        }
    }
}

}  // namespace
