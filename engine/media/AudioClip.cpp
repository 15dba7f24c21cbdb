#include "engine/media/AudioClip.h"

#include <cmath>

namespace engine {

void Codec<AudioClip>::Read(AudioClip& out, const Json& v, ReadContext& c) {
    if (v.is_null()) {
        out = AudioClip{};
        return;
    }
    if (!v.is_object() || !v.contains("clip")) {
        c.Fail("expected an audio clip {\"clip\": \"Name\", \"length\": seconds} or null, found " +
               detail::DescribeJson(v));
    }
    AudioClip clip;
    c.At("clip", [&] {
        Codec<std::string>::Read(clip.name, v["clip"], c);
        if (clip.name.empty()) c.Fail("a clip needs a name");
    });
    if (!v.contains("length"))
        c.Fail("the clip '" + clip.name + "' needs its \"length\" in seconds");
    c.At("length", [&] {
        clip.length = detail::ReadFloat(v["length"], c);
        if (!std::isfinite(clip.length) || clip.length < 0.0f) {
            c.Fail("a clip's length is a number of seconds, 0 or more");
        }
    });
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.key() != "clip" && it.key() != "length") {
            c.Fail("an audio clip has no field '" + it.key() + "'");
        }
    }
    out = std::move(clip);
}

Json Codec<AudioClip>::Write(const AudioClip& v) {
    if (!v) return nullptr;
    return Json{{"clip", v.name}, {"length", detail::FloatJson(v.length)}};
}

}  // namespace engine
