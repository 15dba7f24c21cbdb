/*
 * Writes the state of a running game as JSON, one object a line, at chosen clock times, at the end
 * of the run and on request. Dump builds the object from the runtime; DumpWriter decides when it
 * is written and where. The runner calls AfterFrame after each frame and AtEnd once its loop is
 * over. A quit writes its own dump through a hook, and a shared flag then keeps AtEnd from adding
 * another.
 */
#include "app/Dumps.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "app/Services.h"
#include "engine/core/Runtime.h"
#include "engine/scene/StateDump.h"

namespace tarvex {

namespace {
// Clock comparisons allow for the rounding of summed frame times.
constexpr double kClockEpsilon = 1e-9;
}  // namespace

engine::Json Dump(engine::Runtime& runtime) {
    engine::Json dump = engine::Json::object();
    dump["frame"] = runtime.frameCount();
    dump["time"] = engine::detail::FloatJson(static_cast<float>(runtime.time()));
    dump["timeScale"] = engine::detail::FloatJson(runtime.timeScale());
    dump["scene"] = runtime.sceneName();
    dump["quality"] = QualityState(runtime);
    runtime.WriteEveryPose();
    dump["objects"] = engine::DumpObjects(runtime);
    return dump;
}

DumpWriter::DumpWriter(engine::Runtime& runtime, const std::string& path, std::vector<double> times)
    : runtime_(runtime), times_(std::move(times)), path_(path) {
    // AfterFrame walks the times once with a single index, so they have to ascend whatever order
    // they were given in.
    std::sort(times_.begin(), times_.end());
    if (!path.empty()) {
        out_.open(path, std::ios::out | std::ios::trunc);
        if (!out_) throw std::runtime_error(fmt::format("cannot write the dump file '{}'", path));
    }
    // A quit tears everything down: the final dump shows the state at the quit instead.
    runtime_.SetBeforeQuit([this] {
        // The hook captures this, so the writer must stay at its address for as long as the
        // runtime can quit.
        Write();
        finalWritten_ = true;
    });
}

void DumpWriter::AfterFrame() {
    if (runtime_.HasQuit()) return;  // the quit's dump stands for any due in this frame
    bool dumped = false;
    while (next_ < times_.size() && runtime_.time() + kClockEpsilon >= times_[next_]) {
        // Times that fall within one frame share a dump: with 1.0 and 1.01 due and the clock at
        // 1.0167, one line is written and next_ moves on by two.
        if (!dumped) Write();
        dumped = true;
        ++next_;
    }
}

void DumpWriter::AtEnd() {
    if (!finalWritten_) Write();
    finalWritten_ = true;
}

std::string DumpWriter::WriteNow() {
    if (out_.is_open()) {
        Write();
        return fmt::format("frame {} added to {}", runtime_.frameCount(), path_);
    }
    std::string name = fmt::format("tarvex-dump-{}.json", ++extraDumps_);
    std::ofstream out(name, std::ios::out | std::ios::trunc);
    out << Dump(runtime_).dump() << '\n';
    return out ? "wrote " + name : "cannot write " + name;
}

void DumpWriter::Write() {
    if (out_.is_open()) out_ << Dump(runtime_).dump() << '\n' << std::flush;
}

}  // namespace tarvex
