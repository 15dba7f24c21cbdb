#pragma once
/// How loud a source is in each ear. A 2D source (spatialBlend 0), or any source when nothing
/// listens, is heard at its volume in both ears. A 3D source (spatialBlend 1) is heard:
/// - at its volume within minDistance of the listener, at volume x minDistance / distance
///   beyond it (the logarithmic roll-off: -6 dB for each doubling of the distance), and at
///   volume x minDistance / maxDistance anywhere beyond maxDistance (it grows no quieter there);
/// - panned by where it lies across the listener: with p the cosine of the angle between the
///   listener's right axis and the way to the source (-1 fully left, 1 fully right), the left
///   ear hears 1 - max(p, 0) of it and the right ear 1 + min(p, 0); a source straight ahead,
///   behind, above or at the listener's own place is heard equally in both.
/// Between 0 and 1, each ear hears the 2D and the 3D gain mixed by spatialBlend.

#include "engine/core/Math.h"

namespace engine {

class AudioListener;
class AudioSource;

struct EarGains {
    float left = 1.0f;
    float right = 1.0f;
    bool operator==(const EarGains&) const = default;
};

struct SpatialSettings {
    float volume = 1.0f;
    float spatialBlend = 0.0f;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
};

/// The rule above for a source at `source` heard by a listener at `listener` whose right axis is
/// `listenerRight` (a unit vector); `listening` false: nothing listens.
EarGains SpatialGains(const SpatialSettings& settings, const Vector3& source, bool listening,
                      const Vector3& listener, const Vector3& listenerRight);

/// The gains of a playing source as `listener` (usually AudioListener::main(); nullptr: nothing
/// listens) hears it now, its volume scaled by `volumeScale` (a one-shot's) and by the player's
/// volumes (master times effects, or times voice for a voice source).
EarGains SpatialGains(const AudioSource& source, const AudioListener* listener,
                      float volumeScale = 1.0f);

/// The roll-off alone: the share of the volume a 3D source keeps at `distance`.
float DistanceGain(float distance, float minDistance, float maxDistance);

}  // namespace engine
