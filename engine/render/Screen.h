#pragma once
/// The size of the screen in pixels, per run: 1920 x 1080 headless until the client sets the
/// size of its window.

#include "engine/core/Runtime.h"

namespace engine {

/// The run's screen (held as the runtime's class-wide state).
struct ScreenState {
    int width = 1920;
    int height = 1080;
};

struct Screen {
    static int width() { return Runtime::Require().ClassState<ScreenState>().width; }
    static int height() { return Runtime::Require().ClassState<ScreenState>().height; }
    /// Sets the size of the running runtime's screen (sizes below 1 pixel count as 1).
    static void SetResolution(int width, int height);
};

}  // namespace engine
