/*
 * Collects jobs under a lock and runs them in posting order on whichever thread calls Drain.
 */
#include "engine/main_thread.hpp"

namespace engine {

void MainThreadQueue::Post(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(fn));
        posted_.store(true, std::memory_order_release);
    }
    if (wake_) wake_();
}

int MainThreadQueue::Drain() {
    if (!posted_.load(std::memory_order_acquire)) return 0;
    std::vector<std::function<void()>> jobs;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole list lets jobs run unlocked, so a job may call Post; what it adds lands
        // in the emptied list.
        jobs.swap(jobs_);
        posted_.store(false, std::memory_order_relaxed);
    }
    for (auto& j : jobs) j();
    return static_cast<int>(jobs.size());
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return jobs_.empty();
}

}  // namespace engine
