#pragma once
// Work handed from other threads to the main thread.
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work posted from other threads, run on the main thread once per frame.
class MainThreadQueue {
public:
    void Post(std::function<void()> fn);
    // Runs everything posted so far (jobs posted while draining wait for the next frame).
    int Drain();
    bool Empty() const;
    // Called on the posting thread after each Post, so that a main thread asleep until its next
    // event wakes for the job (the window's loop pushes an event). Set before any worker posts.
    void SetWake(std::function<void()> wake) { wake_ = std::move(wake); }

private:
    std::function<void()> wake_;
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> jobs_;
    std::atomic<bool> posted_{false};  // lets the per-frame drain skip the lock when nothing came
};

}  // namespace engine
