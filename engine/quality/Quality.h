#pragma once
/// Quality levels: a list of named levels, each with its own maximum level of detail and shadow
/// distance, and the level selected now. The list and the selection belong to one run.
///
/// The levels come from the project settings (scenes/ProjectSettings.json); the built-in ones,
/// which the game's file repeats, with level 0 selected at the start:
///   0 "Mid"   maximumLODLevel 0, shadowDistance 40,  medium hard shadows, 2x anti-aliasing,
///             scale 1
///   1 "Low"   maximumLODLevel 0, shadowDistance 20,  low hard shadows, no anti-aliasing,
///             scale 0.75
///   2 "High"  maximumLODLevel 0, shadowDistance 150, high soft shadows, 4x anti-aliasing,
///             scale 1, post-processing allowed
/// The game's graphics choice picks level 1 for its low setting, 0 for the middle one and 2 for
/// the high one; the order of the list follows that. The maximum level of detail and the shadow
/// distance belong to the selected level: setting them changes that level, and selecting another
/// level brings its own values into force.

#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

class Runtime;

/// The size of the shadow maps.
enum class ShadowResolution { Low, Medium, High, VeryHigh };
/// Which shadows lights may cast: none, hard ones only (a light asking for soft shadows gets
/// hard ones), or both.
enum class ShadowQuality { Disable, HardOnly, All };

struct QualityLevel {
    std::string name;
    /// The finest level-of-detail index models may use (0: the finest models).
    int maximumLODLevel = 0;
    /// How far shadows are drawn, in world units.
    float shadowDistance = 40.0f;
    ShadowResolution shadowResolution = ShadowResolution::Medium;
    ShadowQuality shadows = ShadowQuality::All;
    /// Anti-aliasing as samples per pixel: 0 (off), 2, 4 or 8 (the window smooths edges in one
    /// pass over the picture; more samples look further along an edge).
    int antiAliasing = 0;
    /// The drawing resolution as a fraction of the screen's (0.1..2).
    float renderScale = 1.0f;
    /// Whether post-processing effects may be drawn at this level.
    bool postProcessing = false;
};

/// The levels a run starts with when the project settings name none.
std::vector<QualityLevel> DefaultQualityLevels();
/// "Low", "Medium", "High", "VeryHigh"; nullptr for any other value.
const char* ShadowResolutionName(ShadowResolution resolution);
/// "Disable", "HardOnly", "All"; nullptr for any other value.
const char* ShadowQualityName(ShadowQuality shadows);

/// The run's quality settings (held as the runtime's class-wide state).
class QualityState {
  public:
    /// The running runtime's project settings' levels and default level (the built-in ones
    /// without a running runtime).
    QualityState();

    int level() const { return level_; }
    /// Selects a level (applying all its settings); an index outside the list logs a warning
    /// and changes nothing.
    void SetLevel(int index);
    const std::vector<QualityLevel>& levels() const { return levels_; }
    const QualityLevel& current() const { return levels_[static_cast<size_t>(level_)]; }

    void SetMaximumLODLevel(int lod) { levels_[static_cast<size_t>(level_)].maximumLODLevel = lod; }
    void SetShadowDistance(float distance) {
        levels_[static_cast<size_t>(level_)].shadowDistance = distance;
    }

  private:
    std::vector<QualityLevel> levels_;
    int level_ = 0;
};

/// The running runtime's quality settings, for game code.
struct QualitySettings {
    static int GetQualityLevel();
    /// `applyExpensiveChanges` is accepted for the game's calls; headless, every change is
    /// applied at once.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    /// The levels' names, in index order.
    static std::vector<std::string> names();
    /// The selected level's maximum level of detail.
    static int maximumLODLevel();
    static void SetMaximumLODLevel(int lod);
    /// The selected level's shadow distance.
    static float shadowDistance();
    static void SetShadowDistance(float distance);
};

/// {"level": n, "levels": [{"name", "maximumLODLevel", "shadowDistance", "shadowResolution",
///  "antiAliasing", "renderScale", "postProcessing"}...],
///  "shadowDistance": the selected level's}
Json QualityDump(Runtime& runtime);

}  // namespace engine
