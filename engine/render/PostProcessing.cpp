#include "engine/render/PostProcessing.h"

#include "engine/core/Runtime.h"
#include "engine/quality/Quality.h"

namespace engine {

PostProcessing* PostProcessing::Shown(Runtime& runtime) {
    if (!runtime.ClassState<QualityState>().current().postProcessing) return nullptr;
    for (PostProcessing* post : runtime.FindAll<PostProcessing>()) {
        if (post->enabled()) return post;
    }
    return nullptr;
}

void PostProcessing::Describe(TypeBuilder<PostProcessing>& t) {
    t.Name("PostProcessing");
    t.Field("bloomIntensity", &PostProcessing::bloomIntensity);
    t.Field("bloomThreshold", &PostProcessing::bloomThreshold);
    t.Field("exposure", &PostProcessing::exposure);
    t.Field("colorFilter", &PostProcessing::colorFilter);
    t.Field("contrast", &PostProcessing::contrast);
    t.Field("saturation", &PostProcessing::saturation);
    t.Field("vignetteIntensity", &PostProcessing::vignetteIntensity);
    t.Field("vignetteSmoothness", &PostProcessing::vignetteSmoothness);
}

}  // namespace engine
