#pragma once
/// A push button: a press runs its click listeners.

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable {
  public:
    /// Run on every press that the button accepts.
    Event<> onClick;

    /// Whether a press of the player reaches the button now (see Selectable).
    bool AcceptsPress() const { return AcceptsInput(); }
    /// A press as the player makes it: runs the click listeners when the button accepts it,
    /// and does nothing otherwise.
    void Click();

    static void Describe(TypeBuilder<Button>& t);
};

}  // namespace engine
