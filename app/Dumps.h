#pragma once
/// The state dumps of a run (`--dump FILE --dump-at T1,T2,...`), the same for `run` and `play`:
/// one after the first frame whose clock reaches each time, and always one at the end (at a
/// quit: before anything is torn down).

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine {
class Runtime;
}

namespace tarvex {

/// One state dump (the dump contract).
engine::Json Dump(engine::Runtime& runtime);

class DumpWriter {
  public:
    /// Opens `path` (no file: no dumps) and hooks the runtime's quit; throws std::runtime_error
    /// naming the file when it cannot be written.
    DumpWriter(engine::Runtime& runtime, const std::string& path, std::vector<double> times);
    /// After each frame: the dumps that have come due.
    void AfterFrame();
    /// At the end of the run (no second dump after a quit's).
    void AtEnd();
    /// One dump now, besides those due (the window's "dump now"): into the dump file, or, for a
    /// run without one, into `tarvex-dump-N.json` in the working directory. Says where it went.
    std::string WriteNow();

  private:
    void Write();

    engine::Runtime& runtime_;
    std::ofstream out_;
    std::vector<double> times_;  // sorted
    size_t next_ = 0;
    bool finalWritten_ = false;
    std::string path_;
    int extraDumps_ = 0;
};

}  // namespace tarvex
