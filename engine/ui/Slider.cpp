/*
 * Keeps a number within a range and tells listeners when the clamped result differs. Setters
 * compare the value read before a change with the one stored after it, while scene data writes the
 * fields directly and fires nothing.
 */
#include "engine/ui/Slider.h"

#include "engine/core/Codecs.h"

namespace engine {

float Slider::normalizedValue() const {
    // An empty range would divide by zero; otherwise 3 in 2..6 gives 0.25.
    if (maxValue_ == minValue_) return 0.0f;
    return (value() - minValue_) / (maxValue_ - minValue_);
}

void Slider::Apply(float value, bool notify) {
    // Read through value(), since scene data may have left value_ out of range: a stored 5 in 0..1
    // counts as 1, so SetValue(1) stays silent.
    float before = this->value();
    value_ = Clamp(value, minValue_, maxValue_);
    if (notify && value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float value) {
    Apply(value, true);
}

bool Slider::SetValueByPlayer(float value) {
    if (!AcceptsInput()) return false;
    SetValue(value);
    return true;
}

void Slider::SetValueWithoutNotify(float value) {
    Apply(value, false);
}

void Slider::SetMinValue(float minValue) {
    float before = value();
    minValue_ = minValue;
    // Clamps against the new minimum: 0.2 becomes 0.5 when the minimum rises to 0.5.
    value_ = value();
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetMaxValue(float maxValue) {
    // Must be read before maxValue_ changes, or a value cut by the new maximum would go unnoticed.
    float before = value();
    maxValue_ = maxValue;
    value_ = value();
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::Describe(TypeBuilder<Slider>& t) {
    t.Name("Slider");
    // Scene data sets the stored values as they are; value() clamps.
    t.Property<float>(
        "minValue", [](const Slider& x) { return x.minValue(); },
        [](Slider& x, float v) { x.minValue_ = v; }, Range{-1e09f, 1e09f});
    t.Property<float>(
        "maxValue", [](const Slider& x) { return x.maxValue(); },
        [](Slider& x, float v) { x.maxValue_ = v; }, Range{-1e09f, 1e09f});
    t.Property<float>(
        "value", [](const Slider& x) { return x.value(); },
        [](Slider& x, float v) { x.value_ = v; }, Range{-1e09f, 1e09f});
    t.Field("interactable", &Selectable::interactable);
    t.Field("onValueChanged", &Slider::onValueChanged);
    t.Operation("SetValue", &Slider::SetValue);
}

}  // namespace engine
