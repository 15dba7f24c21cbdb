/*
 * Keeps the list of quality levels and the chosen one as state belonging to a runtime, and offers
 * it to game code through static QualitySettings calls. Each of those calls fetches the
 * QualityState of the required runtime and reads or changes it there. QualityDump instead takes
 * its runtime as an argument and writes the same state as JSON.
 */
#include "engine/quality/Quality.h"

#include <fmt/format.h>

#include "engine/core/Codecs.h"
#include "engine/core/Runtime.h"

namespace engine {

std::vector<QualityLevel> DefaultQualityLevels() {
    // A level is identified by its position, and the list is not sorted by quality: 0 is Mid, 1 is
    // Low and 2 is High. Reordering it changes what a stored index selects.
    return {{"Mid", 0, 40.0f, ShadowResolution::Medium, ShadowQuality::HardOnly, 2, 1.0f, false},
            {"Low", 0, 20.0f, ShadowResolution::Low, ShadowQuality::HardOnly, 0, 0.75f, false},
            {"High", 0, 150.0f, ShadowResolution::High, ShadowQuality::All, 4, 1.0f, true}};
}

const char* ShadowResolutionName(ShadowResolution resolution) {
    switch (resolution) {
        case ShadowResolution::Low:
            return "Low";
        case ShadowResolution::Medium:
            return "Medium";
        case ShadowResolution::High:
            return "High";
        case ShadowResolution::VeryHigh:
            return "VeryHigh";
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new enumerator is left out of the switch.
    return nullptr;
}

const char* ShadowQualityName(ShadowQuality shadows) {
    switch (shadows) {
        case ShadowQuality::Disable:
            return "Disable";
        case ShadowQuality::HardOnly:
            return "HardOnly";
        case ShadowQuality::All:
            return "All";
    }
    return nullptr;
}

QualityState::QualityState() {
    // Without a current runtime there are no project settings to read, so the built-in levels are
    // used and `level_` keeps its initial value.
    if (Runtime* runtime = Runtime::Current()) {
        levels_ = runtime->settings().qualityLevels();
        level_ = runtime->settings().defaultQualityLevel();
    } else {
        levels_ = DefaultQualityLevels();
    }
}

void QualityState::SetLevel(int index) {
    // An index outside the list is logged and the current level stays. With three levels, 2 is
    // accepted while 3 and -1 are refused.
    if (index < 0 || index >= static_cast<int>(levels_.size())) {
        Log::Warning(
            fmt::format("quality level {} does not exist (there are {})", index, levels_.size()));
        return;
    }
    level_ = index;
}

namespace {
QualityState& State() {
    return Runtime::Require().ClassState<QualityState>();
}
}  // namespace

int QualitySettings::GetQualityLevel() {
    return State().level();
}

// The second argument is accepted but has no effect.
void QualitySettings::SetQualityLevel(int index, bool /*applyExpensiveChanges*/) {
    State().SetLevel(index);
}

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> out;
    // Names keep the order of the levels, so a name's position here is the index SetQualityLevel
    // takes.
    for (const QualityLevel& level : State().levels())
        out.push_back(level.name);
    return out;
}

int QualitySettings::maximumLODLevel() {
    return State().current().maximumLODLevel;
}

void QualitySettings::SetMaximumLODLevel(int lod) {
    State().SetMaximumLODLevel(lod);
}

float QualitySettings::shadowDistance() {
    return State().current().shadowDistance;
}

void QualitySettings::SetShadowDistance(float distance) {
    State().SetShadowDistance(distance);
}

Json QualityDump(Runtime& runtime) {
    const QualityState& state = runtime.ClassState<QualityState>();
    Json levels = Json::array();
    for (const QualityLevel& level : state.levels()) {
        levels.push_back({{"name", level.name},
                          {"maximumLODLevel", level.maximumLODLevel},
                          {"shadowDistance", detail::FloatJson(level.shadowDistance)},
                          {"shadowResolution", ShadowResolutionName(level.shadowResolution)},
                          {"shadows", ShadowQualityName(level.shadows)},
                          {"antiAliasing", level.antiAliasing},
                          {"renderScale", detail::FloatJson(level.renderScale)},
                          {"postProcessing", level.postProcessing}});
    }
    // The top-level shadow distance is read from current(), apart from the per-level entries, so a
    // reader need not look up the active level.
    return Json{{"level", state.level()},
                {"levels", std::move(levels)},
                {"shadowDistance", detail::FloatJson(state.current().shadowDistance)}};
}

}  // namespace engine
