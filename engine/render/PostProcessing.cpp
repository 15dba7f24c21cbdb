/*
 * Finds the one component whose effects apply now, and registers its settings with their ranges
 * for the reflection system.
 */
#include "engine/render/PostProcessing.h"

#include "engine/core/Runtime.h"
#include "engine/quality/Quality.h"

namespace engine {

PostProcessing* PostProcessing::Shown(Runtime& runtime) {
    // Asked first, so a quality level that forbids post-processing gives nullptr without searching
    // the scene, even if an enabled component exists. The level is read at every call, so
    // selecting another one counts from the next call.
    if (!runtime.ClassState<QualityState>().current().postProcessing) return nullptr;
    for (PostProcessing* post : runtime.FindAll<PostProcessing>()) {
        if (post->enabled()) return post;
    }
    return nullptr;
}

void PostProcessing::Describe(TypeBuilder<PostProcessing>& t) {
    t.Name("PostProcessing");
    t.Field("bloomIntensity", &PostProcessing::bloomIntensity, Range{0.0f, 100.0f});
    t.Field("bloomThreshold", &PostProcessing::bloomThreshold, Range{0.0f, 100.0f});
    t.Field("exposure", &PostProcessing::exposure, Range{-10.0f, 10.0f});
    t.Field("colorFilter", &PostProcessing::colorFilter);
    t.Field("contrast", &PostProcessing::contrast, Range{0.0f, 4.0f});
    t.Field("saturation", &PostProcessing::saturation, Range{0.0f, 4.0f});
    t.Field("vignetteIntensity", &PostProcessing::vignetteIntensity, Range{0.0f, 1.0f});
    t.Field("vignetteSmoothness", &PostProcessing::vignetteSmoothness, Range{0.0f, 1.0f});
}

}  // namespace engine
