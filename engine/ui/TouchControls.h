#pragma once
/// Marks on-screen touch controls (a stick, the buttons a phone needs in place of keys): the
/// elements on its object and below it are drawn only while touch is the input in use, from the
/// first finger on the screen (and from the start on a touch device) until the keyboard, the mouse
/// or a game controller is used again. Only the drawing follows: the controls stay active, take
/// presses and keep their canvas groups as scene data and the game set them.

#include "engine/core/Reflection.h"

namespace engine {

class TouchControls : public Component {
  public:
    static void Describe(TypeBuilder<TouchControls>& t);
};

}  // namespace engine
