#pragma once
/// A slider: a value between a minimum and a maximum, with listeners told of real changes.

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Slider : public Selectable {
  public:
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    /// Always within minValue..maxValue.
    float value() const { return Clamp(value_, minValue_, maxValue_); }
    /// The value as a fraction of the range (0 when the range is empty).
    float normalizedValue() const;

    /// Sets the value, clamped to the range; the listeners run when the value changes.
    void SetValue(float value);
    /// The player moves the slider (a drag): as SetValue when the slider accepts input (see
    /// Selectable), nothing otherwise. Returns whether it was accepted.
    bool SetValueByPlayer(float value);
    /// Sets the value, clamped to the range, without telling the listeners.
    void SetValueWithoutNotify(float value);
    /// Changing an end of the range clamps the value into it (telling the listeners when that
    /// changes it).
    void SetMinValue(float minValue);
    void SetMaxValue(float maxValue);

    /// Told the new value after every real change.
    Event<float> onValueChanged;

    static void Describe(TypeBuilder<Slider>& t);

  private:
    void Apply(float value, bool notify);

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    // As written by scene data; value() clamps it, and every change stores the clamped value,
    // so the order of the fields in a scene file does not matter.
    float value_ = 0.0f;
};

}  // namespace engine
