/*
 * Turns a source's distance and direction from the listener into a gain for each ear. The
 * AudioSource overload gathers the volumes and positions and hands them to the plain SpatialGains,
 * which takes the roll-off from DistanceGain, pans it, and mixes it with the flat 2D volume.
 * Nothing is stored between calls.
 */
#include "engine/media/SpatialSound.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/media/AudioListener.h"
#include "engine/media/AudioSource.h"
#include "engine/storage/PlayerSettings.h"

namespace engine {

float DistanceGain(float distance, float minDistance, float maxDistance) {
    // A zero or negative minDistance would make every source silent or infinite: keep a floor.
    const float nearest = std::max(minDistance, 1e-3f);
    // Keeping farthest at or above nearest means the division below never gives more than 1.
    const float farthest = std::max(maxDistance, nearest);
    // With distances 1 to 500, a source at 4 keeps 1 / 4 = 0.25, and one at 1000 keeps 1 / 500 =
    // 0.002.
    if (!(distance > nearest)) return 1.0f;  // also a NaN distance
    return nearest / std::min(distance, farthest);
}

EarGains SpatialGains(const SpatialSettings& settings, const Vector3& source, bool listening,
                      const Vector3& listener, const Vector3& listenerRight) {
    const float volume = std::max(settings.volume, 0.0f);
    const float blend = listening ? std::clamp(settings.spatialBlend, 0.0f, 1.0f) : 0.0f;
    if (blend <= 0.0f) return EarGains{volume, volume};
    const Vector3 toSource = source - listener;
    const float distance = glm::length(toSource);
    const float rolled = DistanceGain(distance, settings.minDistance, settings.maxDistance);
    float pan = 0.0f;
    // At the listener's own place there is no direction to divide out, so pan stays 0.
    if (distance > 1e-4f)
        pan = std::clamp(glm::dot(toSource / distance, listenerRight), -1.0f, 1.0f);
    // Panning only takes away from the far ear: pan 0.5 leaves the left ear half of rolled and the
    // right ear all of it.
    const float left3d = rolled * (1.0f - std::max(pan, 0.0f));
    const float right3d = rolled * (1.0f + std::min(pan, 0.0f));
    return EarGains{volume * ((1.0f - blend) + blend * left3d),
                    volume * ((1.0f - blend) + blend * right3d)};
}

EarGains SpatialGains(const AudioSource& source, const AudioListener* listener, float volumeScale) {
    const float mix = PlayerSettingsOf(source.runtime()).VolumeOf(source.voice);
    SpatialSettings settings{source.volume * volumeScale * mix, source.spatialBlend,
                             source.minDistance, source.maxDistance};
    if (!listener) return SpatialGains(settings, {}, false, {}, {});
    const Transform& ears = listener->transform();
    return SpatialGains(settings, source.transform().position(), true, ears.position(),
                        ears.right());
}

}  // namespace engine
