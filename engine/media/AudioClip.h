#pragma once
/// A sound asset as the game sees it: a name, a length and the sound file it is heard from. Scene
/// data writes one as `{"clip": "Name", "length": 2.5}` (a clip without a file of its own: the
/// length in seconds is required, and the window plays `audio/Name.wav` if there is one), as
/// `{"clip": "Name", "file": "audio/x.wav"}` (the length is read from the file when the scene
/// loads; a missing or unreadable file is a load error naming it), and no clip as null.

#include <string>

#include "engine/core/Codecs.h"

namespace engine {

struct AudioClip {
    /// The asset name; empty for no clip.
    std::string name;
    /// Seconds of playback.
    float length = 0.0f;
    /// The WAV file it was read from, relative to the scenes directory; empty when the scene
    /// wrote the length.
    std::string file;

    /// Whether this is a clip at all.
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const AudioClip&) const = default;

    /// The WAV file the clip is heard from, relative to the scenes directory: its own file, else
    /// `audio/<name>.wav`; empty for no clip.
    std::string SoundFile() const;
};

template <>
struct Codec<AudioClip> {
    static void Read(AudioClip& out, const Json& v, ReadContext& c);
    static Json Write(const AudioClip& v);
};

}  // namespace engine
