/*
 * Decides whether player input reaches a control, asking the canvas groups only once its own state
 * passes.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Selectable::AcceptsInput() const {
    return isActiveAndEnabled() && interactable && CanvasGroup::AllowsInteraction(gameObject()) &&
           CanvasGroup::ReceivesTouches(gameObject());
}

}  // namespace engine
