/*
 * Turns the parsed settings JSON into layer names, tags, a symmetric bit matrix of the layers that
 * meet, and quality levels. ForLibrary fetches the file and hands its tree to FromJson, which
 * starts from the built-in values, overlays one section after another and gathers problems in a
 * SettingsReader instead of stopping at the first. The object is returned if that list stays
 * empty; otherwise one LoadError carries the whole list. Layers are read before the collision
 * matrix and levels before the default index, since each later step looks up what the earlier one
 * stored.
 */
#include "engine/scene/ProjectSettings.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/scene/SceneLibrary.h"

namespace engine {

namespace {

// Indexed by layer number. An empty entry (3, 6 and 7) is a layer the engine keeps without a name,
// and FromJson words its message by that emptiness.
const char* const kEngineLayerNames[ProjectSettings::kEngineLayers] = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", ""};
const char* const kEngineTags[] = {"Untagged",   "Respawn", "Finish",        "EditorOnly",
                                   "MainCamera", "Player",  "GameController"};
// Held as text because ReadLevel compares the number's decimal form with these entries.
const char* const kAntiAliasing[] = {"0", "2", "4", "8"};

/// Collects every problem of one settings file, each at its JSON path.
class SettingsReader {
  public:
    explicit SettingsReader(std::string fileName) : fileName_(std::move(fileName)) {}

    // Line and column are passed as 0, meaning not known: the parsed tree is addressed by JSON
    // path, not by a place in the text.
    void Problem(const std::string& path, const std::string& message) {
        problems_.push_back(LoadProblem{fileName_, path, 0, 0, message});
    }
    // Returned as a mutable reference so that FromJson can move the list into the LoadError it
    // throws.
    std::vector<LoadProblem>& problems() { return problems_; }

    /// A layer written as a number 0..31 or as a name of `settings`; -1 after a problem.
    int Layer(const Json& value, const std::string& path, const ProjectSettings& settings) {
        if (value.is_number_integer()) {
            long long n = value.get<long long>();
            // Checked as a long long, before the cast to int, so a huge number is reported instead
            // of being narrowed into the range.
            if (n < 0 || n >= ProjectSettings::kLayerCount) {
                Problem(path, fmt::format("layer {} is outside 0..31", n));
                return -1;
            }
            return static_cast<int>(n);
        }
        if (value.is_string()) {
            int layer = settings.LayerOf(value.get<std::string>());
            // LayerOf also gives -1 for an empty string, so "" is reported as an unknown name and
            // never matches an unnamed layer.
            if (layer < 0) Problem(path, "no layer is named '" + value.get<std::string>() + "'");
            return layer;
        }
        Problem(path, "expected a layer number or name");
        return -1;
    }

  private:
    std::string fileName_;
    std::vector<LoadProblem> problems_;
};

// Overlays one JSON object on `level`. A value that fails its check is reported and its field
// keeps what it held, so reading goes on and one pass finds the problems of every key. Unknown
// keys are problems too, which catches misspelt settings.
void ReadLevel(SettingsReader& reader, const Json& def, const std::string& path,
               QualityLevel& level) {
    if (!def.is_object()) {
        reader.Problem(path, "expected a quality level object");
        return;
    }
    for (auto it = def.begin(); it != def.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        const std::string at = path + "." + key;
        if (key == "name") {
            // The type test comes first because get<std::string>() throws on a value that is not a
            // string; the number checks below rely on the same order.
            if (!v.is_string() || v.get<std::string>().empty()) {
                reader.Problem(at, "expected the level's name");
            } else {
                level.name = v.get<std::string>();
            }
        } else if (key == "maximumLODLevel") {
            // The range is tested on the 64-bit value, so 4294967296 is refused here rather than
            // wrapping to 0 in the get<int>() below.
            if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 7) {
                reader.Problem(at, "expected a level of detail 0..7");
            } else {
                level.maximumLODLevel = v.get<int>();
            }
        } else if (key == "shadowDistance") {
            // Written as negated comparisons so that a NaN, which compares false with everything,
            // would be refused as well.
            if (!v.is_number() || !(v.get<double>() >= 0) || !(v.get<double>() <= 1e5)) {
                reader.Problem(at, "expected a distance from 0 to 100000");
            } else {
                level.shadowDistance = v.get<float>();
            }
        } else if (key == "shadowResolution") {
            bool found = false;
            // Tries each enum value against its own name function, so the accepted spellings are
            // those of ShadowResolutionName and match case exactly. A value that is not a string
            // matches none and is reported below.
            for (auto r : {ShadowResolution::Low, ShadowResolution::Medium, ShadowResolution::High,
                           ShadowResolution::VeryHigh}) {
                if (v.is_string() && v.get<std::string>() == ShadowResolutionName(r)) {
                    level.shadowResolution = r;
                    found = true;
                }
            }
            if (!found) reader.Problem(at, "expected one of Low, Medium, High, VeryHigh");
        } else if (key == "shadows") {
            bool found = false;
            for (auto q : {ShadowQuality::Disable, ShadowQuality::HardOnly, ShadowQuality::All}) {
                if (v.is_string() && v.get<std::string>() == ShadowQualityName(q)) {
                    level.shadows = q;
                    found = true;
                }
            }
            if (!found) reader.Problem(at, "expected one of Disable, HardOnly, All");
        } else if (key == "antiAliasing") {
            // 4 becomes "4" and is found in the table; 3 becomes "3" and is not. A fraction such
            // as 2.0 already fails the integer test.
            if (!v.is_number_integer() ||
                std::find(std::begin(kAntiAliasing), std::end(kAntiAliasing),
                          std::to_string(v.get<long long>())) == std::end(kAntiAliasing)) {
                reader.Problem(at, "expected 0 (off), 2, 4 or 8 samples");
            } else {
                level.antiAliasing = v.get<int>();
            }
        } else if (key == "renderScale") {
            if (!v.is_number() || !(v.get<double>() >= 0.1 && v.get<double>() <= 2.0)) {
                reader.Problem(at, "expected a render scale 0.1..2");
            } else {
                level.renderScale = v.get<float>();
            }
        } else if (key == "postProcessing") {
            if (!v.is_boolean()) {
                reader.Problem(at, "expected true or false");
            } else {
                level.postProcessing = v.get<bool>();
            }
        } else {
            reader.Problem(at, "a quality level has no setting '" + key + "'");
        }
    }
    // Only a missing key is reported here: a name that is present but empty or of the wrong type
    // already got its problem in the loop.
    if (level.name.empty() && !def.contains("name")) reader.Problem(path, "a level needs a name");
}

}  // namespace

// The starting point for FromJson as well, so a section absent from the file keeps the values set
// here.
ProjectSettings::ProjectSettings() : qualityLevels_(DefaultQualityLevels()) {
    for (int i = 0; i < kEngineLayers; ++i)
        layerNames_[static_cast<size_t>(i)] = kEngineLayerNames[i];
    tags_.assign(std::begin(kEngineTags), std::end(kEngineTags));
    // One row per layer, one bit per other layer: all bits set means that every layer meets every
    // layer, itself included.
    meet_.fill(0xFFFFFFFFu);
}

const std::string& ProjectSettings::LayerName(int layer) const {
    // The function returns a reference, so an out-of-range layer needs an empty string that
    // outlives the call.
    static const std::string none;
    if (layer < 0 || layer >= kLayerCount) return none;
    return layerNames_[static_cast<size_t>(layer)];
}

int ProjectSettings::LayerOf(std::string_view name) const {
    // Unnamed layers are stored as "", so without this test an empty name would match the first of
    // them, layer 3.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i) {
        if (layerNames_[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

bool ProjectSettings::HasTag(std::string_view tag) const {
    return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

bool ProjectSettings::LayersMeet(int a, int b) const {
    // The range test must come before the shift, which is undefined for a count of 32 or more.
    // Layers out of range meet nothing.
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (meet_[static_cast<size_t>(a)] >> static_cast<uint32_t>(b)) & 1u;
}

uint32_t ProjectSettings::MeetMask(int layer) const {
    if (layer < 0 || layer >= kLayerCount) return 0;
    return meet_[static_cast<size_t>(layer)];
}

// Writes both rows so that the matrix stays symmetric and LayersMeet(a, b) equals LayersMeet(b,
// a). Parting 8 and 10 clears bit 10 of row 8 (0xFFFFFBFF) and bit 8 of row 10 (0xFFFFFEFF). With
// a equal to b both writes hit the same bit, which is harmless. Layers out of range are ignored.
void ProjectSettings::SetLayersMeet(int a, int b, bool meet) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
    auto set = [meet](uint32_t& row, int bit) {
        row = meet ? row | (1u << bit) : row & ~(1u << bit);
    };
    set(meet_[static_cast<size_t>(a)], b);
    set(meet_[static_cast<size_t>(b)], a);
}

ProjectSettings ProjectSettings::FromJson(const Json& root, const std::string& fileName) {
    ProjectSettings settings;
    SettingsReader reader(fileName);
    if (!root.is_object()) {
        reader.Problem("",
                       "the project settings are an object of layers, tags, "
                       "collisionMatrix and quality");
        // Thrown at once, since a root that is not an object has no sections to go on with.
        throw LoadError(std::move(reader.problems()));
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string& key = it.key();
        if (key != "layers" && key != "tags" && key != "collisionMatrix" && key != "quality")
            reader.Problem(key, "unknown settings key '" + key + "'");
    }

    // Layers first: the matrix names them.
    if (root.contains("layers")) {
        const Json& layers = root["layers"];
        if (!layers.is_object()) {
            reader.Problem("layers", "expected an object of layer numbers to names");
        } else {
            for (auto it = layers.begin(); it != layers.end(); ++it) {
                const std::string at = "layers." + it.key();
                int layer = -1;
                // stoi throws on text without a number and on overflow; the empty catch then
                // leaves `layer` at -1 for the range test below. stoi also stops quietly at the
                // first odd character, so "8x" gives 8 with `used` at 1, and the comparison with
                // the key's length 2 turns it back into -1.
                try {
                    size_t used = 0;
                    layer = std::stoi(it.key(), &used);
                    if (used != it.key().size()) layer = -1;
                } catch (const std::exception&) {
                }
                if (layer < 0 || layer >= kLayerCount) {
                    reader.Problem(at, "'" + it.key() + "' is not a layer number 0..31");
                    continue;
                }
                if (!it.value().is_string()) {
                    reader.Problem(at, "expected the layer's name");
                    continue;
                }
                std::string name = it.value().get<std::string>();
                std::string& slot = settings.layerNames_[static_cast<size_t>(layer)];
                // An engine layer may only be restated: "4": "Water" passes, "4": "Lava" is
                // refused.
                if (layer < kEngineLayers && name != slot) {
                    reader.Problem(
                        at, slot.empty()
                                ? fmt::format("layer {} is kept by the engine", layer)
                                : fmt::format("layer {} is the engine's \"{}\"", layer, slot));
                    continue;
                }
                // An empty name leaves the layer unnamed, and several layers may be so; it must
                // not reach the duplicate test.
                if (name.empty()) continue;
                // Names must be unique for LayerOf to give one answer: "9": "Water" is refused
                // because layer 4 holds that name. Finding the layer itself is no clash, which
                // lets engine names be restated.
                if (int other = settings.LayerOf(name); other >= 0 && other != layer) {
                    reader.Problem(at,
                                   fmt::format("layer {} is already named \"{}\"", other, name));
                    continue;
                }
                slot = name;
            }
        }
    }

    if (root.contains("tags")) {
        const Json& tags = root["tags"];
        if (!tags.is_array()) {
            reader.Problem("tags", "expected an array of tag names");
        } else {
            for (size_t i = 0; i < tags.size(); ++i) {
                const std::string at = fmt::format("tags[{}]", i);
                if (!tags[i].is_string() || tags[i].get<std::string>().empty()) {
                    reader.Problem(at, "expected a tag name");
                } else if (!settings.HasTag(tags[i].get<std::string>())) {
                    settings.tags_.push_back(tags[i].get<std::string>());
                }
            }
        }
    }

    if (root.contains("collisionMatrix")) {
        const Json& matrix = root["collisionMatrix"];
        if (!matrix.is_object()) {
            reader.Problem("collisionMatrix", "expected {\"ignore\": [[layer, layer], ...]}");
        } else {
            for (auto it = matrix.begin(); it != matrix.end(); ++it) {
                if (it.key() != "ignore")
                    reader.Problem("collisionMatrix." + it.key(), "unknown key '" + it.key() + "'");
            }
            // operator[] on a const Json requires the key to exist, hence the contains() test
            // first. A matrix without "ignore" changes nothing.
            const Json* ignore = matrix.contains("ignore") ? &matrix["ignore"] : nullptr;
            if (ignore && !ignore->is_array()) {
                reader.Problem("collisionMatrix.ignore", "expected an array of layer pairs");
            } else if (ignore) {
                for (size_t i = 0; i < ignore->size(); ++i) {
                    const std::string at = fmt::format("collisionMatrix.ignore[{}]", i);
                    const Json& pair = (*ignore)[i];
                    if (!pair.is_array() || pair.size() != 2) {
                        reader.Problem(at, "expected a pair of layers [a, b]");
                        continue;
                    }
                    // Both sides are resolved before either is tested, so a pair with two bad
                    // layers gives two problems. The names are looked up in `settings`, which by
                    // now holds the file's layers.
                    int a = reader.Layer(pair[0], at + "[0]", settings);
                    int b = reader.Layer(pair[1], at + "[1]", settings);
                    if (a >= 0 && b >= 0) settings.SetLayersMeet(a, b, false);
                }
            }
        }
    }

    if (root.contains("quality")) {
        const Json& quality = root["quality"];
        if (!quality.is_object()) {
            reader.Problem("quality", "expected {\"default\": n, \"levels\": [...]}");
        } else {
            for (auto it = quality.begin(); it != quality.end(); ++it) {
                if (it.key() != "default" && it.key() != "levels")
                    reader.Problem("quality." + it.key(), "unknown key '" + it.key() + "'");
            }
            if (quality.contains("levels")) {
                const Json& levels = quality["levels"];
                if (!levels.is_array() || levels.empty()) {
                    reader.Problem("quality.levels", "expected a non-empty array of levels");
                } else {
                    // The file's list replaces the built-in levels rather than merging with them.
                    // Each entry starts as a plain QualityLevel{}, so a setting left out takes
                    // that struct's default, not the value of the built-in level at the same
                    // index.
                    settings.qualityLevels_.assign(levels.size(), QualityLevel{});
                    for (size_t i = 0; i < levels.size(); ++i) {
                        ReadLevel(reader, levels[i], fmt::format("quality.levels[{}]", i),
                                  settings.qualityLevels_[i]);
                    }
                }
            }
            if (quality.contains("default")) {
                const Json& level = quality["default"];
                // Counted after the levels were read, so the index is checked against the list in
                // use: three levels allow 0..2. Without a "default" key the index stays 0, which a
                // list from the file always has because empty lists are refused.
                const auto count = static_cast<long long>(settings.qualityLevels_.size());
                if (!level.is_number_integer() || level.get<long long>() < 0 ||
                    level.get<long long>() >= count) {
                    reader.Problem("quality.default",
                                   fmt::format("expected a level index 0..{}", count - 1));
                } else {
                    settings.defaultQualityLevel_ = level.get<int>();
                }
            }
        }
    }

    if (!reader.problems().empty()) throw LoadError(std::move(reader.problems()));
    return settings;
}

// No file means the built-in settings; a LoadError from reading, parsing or checking passes
// through to the caller.
ProjectSettings ProjectSettings::ForLibrary(const SceneLibrary& library) {
    auto file = library.ProjectSettingsFile();
    if (!file) return ProjectSettings{};
    return FromJson(file->root, file->fileName);
}

}  // namespace engine
