/*
 * Moves work between threads under one mutex: posted calls gather in a list that the main thread
 * takes whole, while a separate counter tracks announced background work. Work should be posted
 * before its EndWork, or a waiter may wake and find nothing.
 */
#include "engine/core/MainThread.h"

namespace engine {

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
    anyPending_.store(true, std::memory_order_release);
}

std::vector<std::function<void()>> MainThreadQueue::TakeAll() {
    std::vector<std::function<void()>> taken;
    // Work posted after this look arrives with the next frame's, as it would after the lock.
    if (!anyPending_.load(std::memory_order_acquire)) return taken;
    std::lock_guard lock(mutex_);
    // Swapping keeps the lock short and leaves pending_ empty for later posts.
    taken.swap(pending_);
    anyPending_.store(false, std::memory_order_relaxed);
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
        // Stops at zero: ending 3 with 2 in flight leaves 0.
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
    // The condition is checked again on each wake-up and at the time limit.
    return workEnded_.wait_for(lock, limit, [this] { return inFlight_ == 0; });
}

}  // namespace engine
