/*
 * Clamps a new size before writing it into the state the current Runtime holds.
 */
#include "engine/render/Screen.h"

namespace engine {

void Screen::SetResolution(int width, int height) {
    ScreenState& screen = Runtime::Require().ClassState<ScreenState>();
    screen.width = width < 1 ? 1 : width;
    screen.height = height < 1 ? 1 : height;
}

}  // namespace engine
