/*
 * Reads audio clips from scene JSON and writes them back. A clip's length comes either from the
 * JSON or, when a file is named, from the WAV itself through ReadAssetFile and AudioLength. Read
 * fills a local clip and moves it to the output last, so the output never holds a half-read clip.
 */
#include "engine/media/AudioClip.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/media/AssetPath.h"
#include "engine/media/AudioFile.h"

namespace engine {

namespace {
/// A length written beside a file may differ from the file's by rounding only.
constexpr double kLengthTolerance = 0.001;
}  // namespace

// The clip's own file wins; otherwise a clip named "Shot" gives "audio/Shot.wav", without a check
// that such a file exists.
std::string AudioClip::SoundFile() const {
    if (!file.empty()) return file;
    if (name.empty()) return {};
    return "audio/" + name + ".wav";
}

void Codec<AudioClip>::Read(AudioClip& out, const Json& v, ReadContext& c) {
    if (v.is_null()) {
        out = AudioClip{};
        return;
    }
    if (!v.is_object() || !v.contains("clip")) {
        c.Fail(
            "expected an audio clip {\"clip\": \"Name\", \"length\": seconds} or {\"clip\": "
            "\"Name\", \"file\": \"audio/x.wav\"} or null, found " +
            detail::DescribeJson(v));
    }
    // Unknown keys are errors, so a misspelt "lenght" is reported by name instead of being
    // ignored.
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.key() != "clip" && it.key() != "length" && it.key() != "file") {
            c.Fail("an audio clip has no field '" + it.key() + "'");
        }
    }
    AudioClip clip;
    c.At("clip", [&] {
        Codec<std::string>::Read(clip.name, v["clip"], c);
        if (clip.name.empty()) c.Fail("a clip needs a name");
    });
    if (v.contains("length")) {
        c.At("length", [&] {
            clip.length = detail::ReadFloat(v["length"], c);
            // NaN compares false with everything, so the sign test alone would let it through.
            if (!std::isfinite(clip.length) || clip.length < 0.0f) {
                c.Fail("a clip's length is a number of seconds, 0 or more");
            }
        });
    }
    if (v.contains("file")) {
        c.At("file", [&] {
            Codec<std::string>::Read(clip.file, v["file"], c);
            double seconds = 0.0;
            try {
                seconds =
                    AudioLength(ReadAssetFile(c.AssetDirectory(), clip.file, {".wav"}), clip.file);
            } catch (const AssetFileError& error) {
                c.Fail(fmt::format("the clip '{}': {}", clip.name, error.what()));
            } catch (const AudioFileError& error) {
                c.Fail(fmt::format("the clip '{}': {}", clip.name, error.what()));
            }
            // A dump writes the length beside the file; read back, it must still be the file's.
            if (v.contains("length") && std::abs(clip.length - seconds) > kLengthTolerance) {
                c.Fail(
                    fmt::format("the clip '{}' is {:.3f} s long in '{}', not the {} s written "
                                "beside it (leave \"length\" out)",
                                clip.name, seconds, clip.file, clip.length));
            }
            // The file's length replaces the written one, so rounding does not build up over
            // repeated dumps and loads.
            clip.length = static_cast<float>(seconds);
        });
    } else if (!v.contains("length")) {
        c.Fail("the clip '" + clip.name +
               "' needs its \"length\" in seconds, or a \"file\" to read it from");
    }
    out = std::move(clip);
}

Json Codec<AudioClip>::Write(const AudioClip& v) {
    // A clip without a name is written as null whatever its other fields hold, and reads back as a
    // default clip.
    if (!v) return nullptr;
    Json out{{"clip", v.name}, {"length", detail::FloatJson(v.length)}};
    if (!v.file.empty()) out["file"] = v.file;
    return out;
}

}  // namespace engine
