#pragma once
/// A lock for the few places that ask for one (the scene singleton's per-type lock). Everything
/// else runs on the main thread and needs none.

#include <mutex>

namespace engine {

using Lock = std::mutex;
using LockGuard = std::lock_guard<std::mutex>;

}  // namespace engine
