/*
 * Combines the settings of nested groups by walking from an object up through its ancestors and
 * visiting the enabled ones. Opacity multiplies along the whole walk, while either flag ends it at
 * the first group that says no. Results are not cached, so a changed group shows at the next call.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Codecs.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Lookup.h"

namespace engine {

namespace {
/// Calls `visit` with every enabled group on `object` and its ancestors, nearest first, until it
/// returns false.
template <class F>
void ForEachGroup(const SceneObject& object, F&& visit) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        for (CanvasGroup* group : ui::FindAll<CanvasGroup>(t->gameObject())) {
            if (group->enabled() && !visit(*group)) return;
        }
    }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const SceneObject& object) {
    float alpha = 1.0f;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        // Groups of 0.5 and 0.4 give 0.2. Every factor counts, so this visitor never ends the
        // walk.
        alpha *= g.alpha;
        return true;
    });
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
    bool allowed = true;
    // The assignment is also the visitor's result: the first false stays in `allowed` and stops
    // the walk.
    ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.interactable; });
    return allowed;
}

bool CanvasGroup::ReceivesTouches(const SceneObject& object) {
    bool receives = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { return receives = g.blocksRaycasts; });
    return receives;
}

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
    t.Name("CanvasGroup");
    t.Field("alpha", &CanvasGroup::alpha, Range{0.0f, 1.0f});
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    // As the controls beneath see them, this group and those above combined.
    t.ReadOnly<float>("effectiveAlpha",
                      [](const CanvasGroup& g) { return EffectiveAlpha(g.gameObject()); });
    t.ReadOnly<bool>("effectiveInteractable",
                     [](const CanvasGroup& g) { return AllowsInteraction(g.gameObject()); });
}

}  // namespace engine
