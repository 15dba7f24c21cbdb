/*
 * Both setters go through one comparison, so listeners hear of real changes and not of repeated
 * values.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/Codecs.h"

namespace engine {

void Toggle::SetIsOn(bool isOn) {
    if (isOn_ == isOn) return;
    // Stored before the event, so a listener reading isOn() sees the new state.
    isOn_ = isOn;
    onValueChanged.Invoke(isOn);
}

bool Toggle::SetIsOnByPlayer(bool isOn) {
    if (!AcceptsInput()) return false;
    SetIsOn(isOn);
    return true;
}

void Toggle::Describe(TypeBuilder<Toggle>& t) {
    t.Name("Toggle");
    t.Field("interactable", &Selectable::interactable);
    // Writing this property runs no listeners.
    t.Property<bool>(
        "isOn", [](const Toggle& x) { return x.isOn(); },
        [](Toggle& x, bool v) { x.SetIsOnWithoutNotify(v); });
    t.Field("onValueChanged", &Toggle::onValueChanged);
    t.Operation("SetIsOn", &Toggle::SetIsOn);
}

}  // namespace engine
