#include "engine/ui/Toggle.h"

#include "engine/core/Codecs.h"

namespace engine {

void Toggle::SetIsOn(bool isOn) {
    if (isOn_ == isOn) return;
    isOn_ = isOn;
    onValueChanged.Invoke(isOn);
}

void Toggle::Describe(TypeBuilder<Toggle>& t) {
    t.Name("Toggle");
    t.Property<bool>(
        "isOn", [](const Toggle& x) { return x.isOn(); },
        [](Toggle& x, bool v) { x.SetIsOnWithoutNotify(v); });
    t.Field("onValueChanged", &Toggle::onValueChanged);
    t.Operation("SetIsOn", &Toggle::SetIsOn);
}

}  // namespace engine
