#pragma once
/// A push button: a press runs its click listeners.

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"

namespace engine {

class Button : public Component {
  public:
    /// Whether the button responds to presses (canvas groups above it may still block them).
    bool interactable = true;

    /// Run on every press that the button accepts.
    Event<> onClick;

    /// Whether a press of the player reaches the button now: it is enabled on an active object,
    /// interactable, and every canvas group above it is interactable and catches touches.
    bool AcceptsPress() const;
    /// A press as the player makes it: runs the click listeners when the button accepts it,
    /// and does nothing otherwise.
    void Click();

    static void Describe(TypeBuilder<Button>& t);
};

}  // namespace engine
