#pragma once
/// An on/off switch with listeners told of each change of state.

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Toggle : public Selectable {
  public:
    bool isOn() const { return isOn_; }
    /// Sets the state; the listeners run when it changes.
    void SetIsOn(bool isOn);
    /// The player sets the state (a press, a scripted step): as SetIsOn when the switch accepts
    /// input (see Selectable), nothing otherwise. Returns whether it was accepted.
    bool SetIsOnByPlayer(bool isOn);
    /// Sets the state without telling the listeners.
    void SetIsOnWithoutNotify(bool isOn) { isOn_ = isOn; }

    /// Told the new state after every change.
    Event<bool> onValueChanged;

    static void Describe(TypeBuilder<Toggle>& t);

  private:
    bool isOn_ = true;
};

}  // namespace engine
