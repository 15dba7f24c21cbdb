#include <cstdio>

#include "app/RunOptions.h"

// `tarvex play` in a build without the desktop client (the headless arm64 build): there is no
// window to open, so it says so and names the headless command, as it does without a display.

namespace tarvex {

int PlayWindow(const RunOptions& options, const PlayOptions&) {
    const std::string scene = options.scene.empty() ? kFirstScene : options.scene;
    std::fprintf(stderr,
                 "tarvex play: this build has no window (built without the desktop client); "
                 "headless, run: tarvex run %s\n",
                 scene.c_str());
    return 1;
}

}  // namespace tarvex
