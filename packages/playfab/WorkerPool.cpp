/*
 * Threads share one queue under a mutex, sleep while it is empty, and drain it before the
 * destructor finishes joining them.
 */
#include "packages/playfab/WorkerPool.h"

namespace playfab {

WorkerPool::WorkerPool(int threads) {
    for (int i = 0; i < (threads > 0 ? threads : 1); ++i)
        threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_)
        thread.join();
}

void WorkerPool::Run(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Tests the queue, not `stopping_`, so jobs left at shutdown still run.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs unlocked, so other threads can queue and take jobs meanwhile.
        job();
    }
}

}  // namespace playfab
