#pragma once
// Threads of the clients: a worker that runs jobs one after another, and the hand-over of their
// completions to the main thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
class MainThreadQueue;
}

namespace ludo::clients {

// Posts completions to the main-thread queue. Once the poster is gone (its client destroyed),
// completions still in the queue are dropped when drained. Post is safe from any thread; the
// poster is made and destroyed on the main thread.
class MainThreadPoster {
public:
    explicit MainThreadPoster(engine::MainThreadQueue* queue);
    ~MainThreadPoster();
    MainThreadPoster(const MainThreadPoster&) = delete;
    MainThreadPoster& operator=(const MainThreadPoster&) = delete;
    void Post(std::function<void()> fn) const;

private:
    engine::MainThreadQueue* queue_;
    std::shared_ptr<bool> alive_;  // read and cleared on the main thread only
};

// Threads started on first use, up to `threads`, running posted jobs in order of posting. The
// destructor asks every job to stop (Stopping() turns true, OnStop hooks run, e.g. to cut a
// connection), drops jobs not yet started and joins the threads.
class Worker {
public:
    explicit Worker(int threads = 1);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Run(std::function<void()> job);
    bool Stopping() const { return stopping_.load(std::memory_order_acquire); }
    // Called once from the destructor, on the destroying thread, before the threads are joined.
    // Returns an id for RemoveStopHook; the hook must stay callable until removed.
    int AddStopHook(std::function<void()> hook);
    void RemoveStopHook(int id);
    // Stops: the same as the destructor, for owners that must stop before their other members go.
    void Stop();
    // For a job: waits up to `time`, or until Wake() (when `wakeable`), or until the worker stops.
    // False when it stops.
    bool WaitFor(std::chrono::milliseconds time, bool wakeable = true);
    // Ends a job's wakeable wait (or the next one, if none is waiting).
    void Wake();
    // Jobs of every worker in the process posted and not yet finished (or dropped). A headless
    // script lets them finish before it steps its next frame, as a frame of a window would give
    // them the time it takes to draw.
    static int Unfinished() { return unfinished_.load(std::memory_order_acquire); }

private:
    void Loop();
    int maxThreads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable pause_;
    bool woken_ = false;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    int idle_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<std::pair<int, std::function<void()>>> stopHooks_;
    int lastHook_ = 0;
    static inline std::atomic<int> unfinished_{0};
};

}  // namespace ludo::clients
