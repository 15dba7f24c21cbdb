// `tarvex play` in a build without the desktop client.

#include <cstdio>

#include "app/RunOptions.h"

namespace tarvex {

int PlayWindow(const RunOptions& options, const PlayOptions&) {
    std::fprintf(stderr,
                 "tarvex play: this build has no window (built without the desktop client); "
                 "headless, run: tarvex run %s\n",
                 options.scene.empty() ? kFirstScene : options.scene.c_str());
    return 1;
}

}  // namespace tarvex
