#include "engine/core/MainThread.h"

namespace engine {

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
}

std::vector<std::function<void()>> MainThreadQueue::TakeAll() {
    std::lock_guard lock(mutex_);
    std::vector<std::function<void()>> taken;
    taken.swap(pending_);
    return taken;
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

}  // namespace engine
