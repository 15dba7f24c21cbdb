/*
 * Picks the detail level each group shows and gathers the renderers to leave out of a frame.
 * ShownLOD() passes the height from RelativeScreenHeight() to ChooseLOD(), which holds the rule
 * and touches no state. LODVisibility applies this to every enabled group under the selected
 * quality level and turns the results into one set of hidden renderers. SetLODs() keeps the
 * heights strictly falling, which the search in ChooseLOD() relies on.
 */
#include "engine/render/LODGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Codecs.h"
#include "engine/core/Runtime.h"
#include "engine/quality/Quality.h"
#include "engine/render/Camera.h"

namespace engine {

void LODGroup::SetSize(float size) {
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(size > 0.0f) || !std::isfinite(size))
        throw std::invalid_argument(fmt::format("size {} is not a finite number above 0", size));
    size_ = size;
}

void LODGroup::SetLODs(std::vector<LOD> lods) {
    // The whole list is checked before the move at the end, so a refused list leaves the current
    // levels as they were. Equal heights are refused as well: the search would stop at the first
    // of them.
    for (size_t i = 0; i < lods.size(); ++i) {
        float height = lods[i].screenRelativeTransitionHeight;
        if (!(height >= 0.0f && height <= 1.0f)) {
            throw std::invalid_argument(fmt::format(
                "level {}'s screenRelativeTransitionHeight {} is outside 0..1", i, height));
        }
        if (i > 0 && !(height < lods[i - 1].screenRelativeTransitionHeight)) {
            throw std::invalid_argument(fmt::format(
                "level {}'s screenRelativeTransitionHeight {} is not below level {}'s {} (each "
                "level starts at a smaller height than the one before)",
                i, height, i - 1, lods[i - 1].screenRelativeTransitionHeight));
        }
    }
    lods_ = std::move(lods);
}

float LODGroup::RelativeScreenHeight(const Camera& camera) const {
    const Transform& t = transform();
    // Absolute values, so that a mirrored object with negative scale keeps its size.
    Vector3 scale = glm::abs(t.lossyScale());
    float worldSize = size_ * std::max({scale.x, scale.y, scale.z});
    float distance =
        glm::distance(camera.transform().position(), t.TransformPoint(localReferencePoint));
    // At distance 10 with a field of view of 60 degrees the view is about 11.55 high, so a world
    // size of 6 gives a relative height of about 0.52.
    float seen = 2.0f * distance * std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    // A camera at the reference point sees a height of 0 there; infinity reaches the finest level
    // instead of dividing by zero.
    if (!(seen > 0.0f)) return std::numeric_limits<float>::infinity();
    return worldSize / seen;
}

int LODGroup::ChooseLOD(float relativeHeight, const std::vector<float>& transitionHeights,
                        int maximumLODLevel, int forcedLevel) {
    const int count = static_cast<int>(transitionHeights.size());
    if (count == 0) return kCulled;
    int level = forcedLevel;
    if (level < 0) {
        // With heights 0.6, 0.3 and 0.1, a relative height of 0.4 first reaches level 1, while
        // 0.05 reaches none and is culled.
        auto reached = std::find_if(transitionHeights.begin(), transitionHeights.end(),
                                    [&](float height) { return relativeHeight >= height; });
        if (reached == transitionHeights.end()) return kCulled;
        level = static_cast<int>(reached - transitionHeights.begin());
    }
    // The cap at count - 1 comes last, so with three levels a maximumLODLevel of 5 shows level 2.
    // A forced level skips the culling above but still passes through both limits.
    return std::min(std::max(level, maximumLODLevel), count - 1);
}

int LODGroup::ShownLOD(const Camera* camera, int maximumLODLevel) const {
    std::vector<float> heights;
    heights.reserve(lods_.size());
    for (const LOD& lod : lods_)
        heights.push_back(lod.screenRelativeTransitionHeight);
    float relative =
        camera ? RelativeScreenHeight(*camera) : std::numeric_limits<float>::infinity();
    return ChooseLOD(relative, heights, maximumLODLevel, forced_);
}

LODVisibility::LODVisibility(Runtime& runtime, const Camera* camera) {
    const int maximumLODLevel = runtime.ClassState<QualityState>().current().maximumLODLevel;
    // A renderer that a shown level lists stays drawn though another level or group lists it.
    std::unordered_set<const Renderer*> shownSomewhere;
    for (const LODGroup* group : runtime.FindAll<LODGroup>()) {
        if (!group->enabled()) continue;
        const std::vector<LODGroup::LOD>& lods = group->GetLODs();
        const int shown = group->ShownLOD(camera, maximumLODLevel);
        for (int i = 0; i < static_cast<int>(lods.size()); ++i) {
            // A culled group has shown = -1, which matches no index, so all its renderers go to
            // hidden_.
            auto& into = i == shown ? shownSomewhere : hidden_;
            for (const Ref<Renderer>& renderer : lods[static_cast<size_t>(i)].renderers) {
                if (const Renderer* r = renderer.Get()) into.insert(r);
            }
        }
    }
    // Done only after all groups are read, since a later group may show a renderer that an earlier
    // one hid.
    for (const Renderer* r : shownSomewhere)
        hidden_.erase(r);
}

void LODGroup::LOD::Describe(RecordBuilder<LOD>& r) {
    r.Field("screenRelativeTransitionHeight", &LOD::screenRelativeTransitionHeight,
            Range{0.0f, 1.0f});
    r.Field("renderers", &LOD::renderers);
}

void LODGroup::Describe(TypeBuilder<LODGroup>& t) {
    t.Name("LODGroup");
    t.Field("localReferencePoint", &LODGroup::localReferencePoint);
    t.Property<float>(
        "size", [](const LODGroup& x) { return x.size(); },
        [](LODGroup& x, float v) { x.SetSize(v); }, Range{0.0f, 1e06f});
    t.Property<std::vector<LOD>>(
        "lods", [](const LODGroup& x) { return x.GetLODs(); },
        [](LODGroup& x, std::vector<LOD> v) { x.SetLODs(std::move(v)); });
    t.ReadOnly<int>("shownLOD", [](const LODGroup& x) {
        return x.ShownLOD(Camera::main(),
                          x.runtime().ClassState<QualityState>().current().maximumLODLevel);
    });
    t.Operation("ForceLOD", &LODGroup::ForceLOD);
}

}  // namespace engine
