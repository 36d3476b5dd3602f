/*
 * Runs jobs on threads started on demand and passes completions to the main thread. One mutex
 * guards the queue, the thread list, the idle count and the stop hooks. Idle threads sleep on one
 * condition variable and pausing jobs on another; stopping wakes both.
 */
#include "online/clients/worker.hpp"

#include "engine/devices.hpp"

namespace ludo::clients {

MainThreadPoster::MainThreadPoster(engine::MainThreadQueue* queue) : queue_(queue), alive_(std::make_shared<bool>(true)) {}

MainThreadPoster::~MainThreadPoster() { *alive_ = false; }

void MainThreadPoster::Post(std::function<void()> fn) const {
    if (!queue_) return;
    // The closure shares the flag instead of pointing at the poster, so it can still be checked
    // after the poster is gone.
    queue_->Post([alive = alive_, fn = std::move(fn)] {
        if (*alive) fn();
    });
}

Worker::Worker(int threads) : maxThreads_(threads < 1 ? 1 : threads) {}

Worker::~Worker() { Stop(); }

void Worker::Run(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    if (Stopping()) return;
    jobs_.push_back(std::move(job));
    unfinished_.fetch_add(1, std::memory_order_acq_rel);
    if (idle_ == 0 && static_cast<int>(threads_.size()) < maxThreads_)
        threads_.emplace_back([this] { Loop(); });
    else
        wake_.notify_one();
}

int Worker::AddStopHook(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    stopHooks_.emplace_back(++lastHook_, std::move(hook));
    return lastHook_;
}

// Waits while Stop() runs the hooks. A hook must not call this itself, as the mutex is not
// recursive.
void Worker::RemoveStopHook(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(stopHooks_, [id](const auto& h) { return h.first == id; });
}

// A second call returns at once, so the destructor may follow an explicit Stop(). A job must not
// call it, since its thread would join itself.
void Worker::Stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        if (stopping_.exchange(true)) return;
        unfinished_.fetch_sub(static_cast<int>(jobs_.size()), std::memory_order_acq_rel);
        jobs_.clear();
        // Hooks run under the lock, so a job cannot remove its hook (and free what it points at)
        // while the hook runs.
        for (auto& [id, hook] : stopHooks_) hook();
        // The threads are joined after the lock is released, because each needs the mutex to leave
        // Loop().
        threads.swap(threads_);
    }
    wake_.notify_all();
    pause_.notify_all();
    for (auto& t : threads) t.join();
}

bool Worker::WaitFor(std::chrono::milliseconds time, bool wakeable) {
    std::unique_lock lock(mutex_);
    pause_.wait_for(lock, time, [&] { return Stopping() || (wakeable && woken_); });
    // A wait that is not wakeable leaves the flag set for the next one that is.
    if (wakeable) woken_ = false;
    return !Stopping();
}

void Worker::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    pause_.notify_all();
}

void Worker::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return Stopping() || !jobs_.empty(); });
        --idle_;
        if (Stopping()) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        // Jobs run unlocked, so they may post further jobs or call WaitFor().
        lock.unlock();
        job();
        job = nullptr;  // what it held goes before it counts as finished
        unfinished_.fetch_sub(1, std::memory_order_acq_rel);
        lock.lock();
    }
}

}  // namespace ludo::clients
