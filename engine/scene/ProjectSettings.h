#pragma once
/// The project's settings, one file beside the scenes (`scenes/ProjectSettings.json`), read when
/// a runtime starts and checked by `tarvex check`:
///
///     {"layers": {"8": "Player", "9": "TutorialGoal"},
///      "tags": ["Player", "Water"],
///      "collisionMatrix": {"ignore": [["Player", "Item"], [10, 10]]},
///      "quality": {"default": 0, "levels": [{"name": "Mid", "maximumLODLevel": 0,
///          "shadowDistance": 40, "shadowResolution": "Medium", "antiAliasing": 2,
///          "renderScale": 1, "postProcessing": false}, ...]}}
///
/// - `layers` names layers 8..31 (0..7 are the engine's own: 0 "Default", 1 "TransparentFX",
///   2 "Ignore Raycast", 4 "Water", 5 "UI"; naming them again the same way is allowed).
/// - `tags` lists the tags that objects may carry beside the engine's own ("Untagged",
///   "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController").
/// - `collisionMatrix.ignore` lists pairs of layers (numbers or names) whose colliders neither
///   collide nor trigger each other; every other pair meets. Queries are not affected: they
///   take a layer mask of their own.
/// - `quality.levels` is the list of quality levels in index order, `quality.default` the level
///   selected when the run starts.
/// A run without the file uses the built-in settings, which are those of the game's file.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/quality/Quality.h"

namespace engine {

class SceneLibrary;

class ProjectSettings {
  public:
    static constexpr int kLayerCount = 32;
    /// The layers 0..7 that belong to the engine and need no naming.
    static constexpr int kEngineLayers = 8;

    /// The engine's own layers and tags, every layer meeting every layer, and the built-in
    /// quality levels (DefaultQualityLevels).
    ProjectSettings();

    /// Reads settings from parsed JSON; throws LoadError naming `fileName` and the JSON path of
    /// every problem.
    static ProjectSettings FromJson(const Json& root, const std::string& fileName);
    /// The settings of a scenes directory (or of its in-memory settings): the built-in ones when
    /// it has none. Throws LoadError when the file is there but broken.
    static ProjectSettings ForLibrary(const SceneLibrary& library);

    /// The name of a layer ("" for an unnamed layer or a number outside 0..31).
    const std::string& LayerName(int layer) const;
    /// The layer of that name, or -1.
    int LayerOf(std::string_view name) const;
    bool HasTag(std::string_view tag) const;
    const std::vector<std::string>& tags() const { return tags_; }

    /// Whether colliders on the two layers collide and trigger each other.
    bool LayersMeet(int a, int b) const;
    /// The layers that meet `layer`, as a mask.
    uint32_t MeetMask(int layer) const;
    /// Changes one cell of the matrix (both ways round), as game code may at run time.
    void SetLayersMeet(int a, int b, bool meet);

    const std::vector<QualityLevel>& qualityLevels() const { return qualityLevels_; }
    int defaultQualityLevel() const { return defaultQualityLevel_; }

  private:
    std::array<std::string, kLayerCount> layerNames_;
    std::vector<std::string> tags_;
    std::array<uint32_t, kLayerCount> meet_;
    std::vector<QualityLevel> qualityLevels_;
    int defaultQualityLevel_ = 0;
};

}  // namespace engine
