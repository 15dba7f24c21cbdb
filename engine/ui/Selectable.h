#pragma once
/// The base of the controls the player works: buttons, switches, text fields and sliders. Input
/// of the player (a pointer press, typing, a scripted press) reaches a control only when it is
/// enabled on an active object, interactable, and every enabled canvas group on it and above it
/// is interactable and catches touches. Code that sets a control's value is never refused.

#include "engine/core/Reflection.h"

namespace engine {

class Selectable : public Component {
  public:
    /// Whether the control responds to the player (canvas groups above it may still block).
    bool interactable = true;

    /// Whether input of the player reaches the control now.
    bool AcceptsInput() const;
};

}  // namespace engine
