// `tarvex play` in a build without the desktop client (the headless arm64 build): it says so.

#include <cstdio>

#include "app/RunOptions.h"

namespace tarvex {

int PlayWindow(const RunOptions& options, const PlayOptions&) {
    const std::string scene = options.scene.empty() ? kFirstScene : options.scene;
    std::fprintf(stderr,
                 "tarvex play: this build has no desktop window (it was built without the "
                 "client); headless, run: tarvex run %s\n",
                 scene.c_str());
    return 1;
}

}  // namespace tarvex
