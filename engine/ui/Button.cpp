/*
 * Guards the click listeners with the inherited input check, and registers the button's two fields
 * and its one operation by name.
 */
#include "engine/ui/Button.h"

#include "engine/core/Codecs.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

void Button::Click() {
    if (AcceptsPress()) onClick.Invoke();
}

void Button::Describe(TypeBuilder<Button>& t) {
    t.Name("Button");
    t.Field("interactable", &Selectable::interactable);
    t.Field("onClick", &Button::onClick);
    t.Operation("Click", &Button::Click);
}

}  // namespace engine
