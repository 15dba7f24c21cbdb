#pragma once
/// A sound asset as the game sees it: a name and a length. Scene data writes one as
/// `{"clip": "Name", "length": 2.5}` (length in seconds, required) and no clip as null.

#include <string>

#include "engine/core/Codecs.h"

namespace engine {

struct AudioClip {
    /// The asset name; empty for no clip.
    std::string name;
    /// Seconds of playback.
    float length = 0.0f;

    /// Whether this is a clip at all.
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const AudioClip&) const = default;
};

template <>
struct Codec<AudioClip> {
    static void Read(AudioClip& out, const Json& v, ReadContext& c);
    static Json Write(const AudioClip& v);
};

}  // namespace engine
