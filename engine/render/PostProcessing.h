#pragma once
/// Post-processing for the whole screen, on a scene object that a scene shows or hides (the
/// tutorial shows its one when the player chose the high graphics setting). While it is enabled on
/// an active object and the selected quality level allows post-processing, the window draws its
/// effects over the main camera's picture, after the scene and before the interface:
/// - bloom: parts brighter than `bloomThreshold` glow into their surroundings, `bloomIntensity`
///   strong (0: no bloom);
/// - colour grading: `exposure` in stops, then a `colorFilter` the picture is multiplied by, then
///   `contrast` and `saturation` (1 leaves each as it is);
/// - a vignette darkening the corners, `vignetteIntensity` 0..1 strong (0: none), its edge
///   `vignetteSmoothness` 0..1 wide.
/// Headless it is a flag and settings that dumps show. Of several, the first one counts.

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

class Runtime;

class PostProcessing : public Component {
  public:
    float bloomIntensity = 0.0f;
    float bloomThreshold = 0.8f;
    float exposure = 0.0f;
    Color colorFilter{1.0f, 1.0f, 1.0f, 1.0f};
    float contrast = 1.0f;
    float saturation = 1.0f;
    float vignetteIntensity = 0.0f;
    float vignetteSmoothness = 0.4f;

    /// The post-processing the window draws now: the first enabled one on an active object, when
    /// the selected quality level allows post-processing; otherwise nullptr.
    static PostProcessing* Shown(Runtime& runtime);

    static void Describe(TypeBuilder<PostProcessing>& t);
};

}  // namespace engine
