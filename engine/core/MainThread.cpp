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

void MainThreadQueue::BeginWork() {
    std::lock_guard lock(mutex_);
    ++inFlight_;
}

void MainThreadQueue::EndWork(int count) {
    {
        std::lock_guard lock(mutex_);
        inFlight_ = inFlight_ > count ? inFlight_ - count : 0;
    }
    workEnded_.notify_all();
}

int MainThreadQueue::WorkInFlight() const {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

bool MainThreadQueue::WaitForWork(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return workEnded_.wait_for(lock, limit, [this] { return inFlight_ == 0; });
}

}  // namespace engine
