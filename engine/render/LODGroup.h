#pragma once
/// Level of detail: an object drawn with finer or coarser renderers by how tall it stands on the
/// screen, and not at all once it is smaller than its last level allows.
///
/// The group's relative screen height is its world size (`size` times the largest axis of its
/// object's world scale) over the height the main camera sees at the distance of the group's
/// reference point: size / (2 * distance * tan(fieldOfView / 2)). Level 0 is the finest. The
/// level shown is the first whose `screenRelativeTransitionHeight` the relative height reaches;
/// below the last level's nothing of the group is drawn. The selected quality level's
/// `maximumLODLevel` is the finest level any group may show: a finer choice shows that level
/// instead (the group's last level when it has fewer). A renderer listed in the group is drawn
/// only while a level it belongs to is shown; renderers not listed are left alone, and a
/// disabled or inactive group hides nothing.

#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/media/Renderer.h"

namespace engine {

class Camera;
class Runtime;

class LODGroup : public Component {
  public:
    /// One level: the renderers it shows, from the relative screen height at which it starts.
    struct LOD {
        /// The relative screen height (0..1) from which this level is shown; each level's is
        /// below the one before.
        float screenRelativeTransitionHeight = 0.0f;
        std::vector<Ref<Renderer>> renderers;
        static void Describe(RecordBuilder<LOD>& r);
    };

    /// What no level is shown as: the group is culled.
    static constexpr int kCulled = -1;

    /// The point whose distance from the camera counts, in the object's local space.
    Vector3 localReferencePoint{0.0f};

    /// The group's extent in its object's local units; more than 0.
    float size() const { return size_; }
    /// Refuses a size that is not above 0 with std::invalid_argument.
    void SetSize(float size);

    const std::vector<LOD>& GetLODs() const { return lods_; }
    /// Replaces the levels. Heights outside 0..1, or not each below the one before, are refused
    /// with std::invalid_argument naming the level.
    void SetLODs(std::vector<LOD> lods);
    int lodCount() const { return static_cast<int>(lods_.size()); }

    /// Shows level `index` whatever the distance (still no finer than the quality level allows);
    /// a negative index returns to choosing by distance.
    void ForceLOD(int index) { forced_ = index < 0 ? kCulled : index; }
    /// The forced level, or -1 while the group chooses by distance.
    int forcedLOD() const { return forced_; }

    /// The group's height on the screen of `camera`, as a fraction of the screen's height.
    float RelativeScreenHeight(const Camera& camera) const;
    /// The level shown for `camera` under a quality level allowing `maximumLODLevel`, or
    /// kCulled. Without a camera it is as if the camera stood at the reference point.
    int ShownLOD(const Camera* camera, int maximumLODLevel) const;

    /// The rule on its own: the level shown at `relativeHeight` for levels starting at
    /// `transitionHeights` (each below the one before), with `forcedLevel` (-1: none) and the
    /// quality level's `maximumLODLevel`; kCulled when none.
    static int ChooseLOD(float relativeHeight, const std::vector<float>& transitionHeights,
                         int maximumLODLevel, int forcedLevel = -1);

    static void Describe(TypeBuilder<LODGroup>& t);

  private:
    std::vector<LOD> lods_;
    float size_ = 1.0f;
    int forced_ = kCulled;
};

/// Which renderers the level-of-detail groups hide in one frame: every active, enabled group's
/// level worked out once for the main camera and the selected quality level. The window builds
/// one per frame and asks it about each renderer it is about to draw.
class LODVisibility {
  public:
    LODVisibility(Runtime& runtime, const Camera* camera);

    /// Whether `renderer` may be drawn: false when a group lists it and shows none of its
    /// levels.
    bool Shows(const Renderer& renderer) const {
        return hidden_.empty() || !hidden_.contains(&renderer);
    }

  private:
    std::unordered_set<const Renderer*> hidden_;
};

}  // namespace engine
