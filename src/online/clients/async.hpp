#pragma once
// How the clients' asynchronous work ends and how their events reach the game.
//
// Threads: every callback handed to a client, and every event a client raises, runs on the main
// thread. Clients do their work (files, network) on worker threads of their own and post each
// completion to the engine's main-thread queue (engine::MainThreadQueue), which the scene drains at
// the start of every frame step; so handlers may touch scene objects, files and components without
// locks. A completion whose client has been destroyed in the meantime is dropped, never run.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ludo {

// How an asynchronous operation ended. Each one reports exactly once.
enum class TaskStatus { Completed, Cancelled, Faulted };

struct TaskResult {
    TaskStatus status = TaskStatus::Completed;
    std::string error;  // why it faulted, for a log line; empty otherwise

    bool IsCompleted() const { return status == TaskStatus::Completed; }
    bool IsCanceled() const { return status == TaskStatus::Cancelled; }
    bool IsFaulted() const { return status == TaskStatus::Faulted; }
    static TaskResult Done() { return {}; }
    static TaskResult Cancel() { return {TaskStatus::Cancelled, {}}; }
    static TaskResult Fail(std::string why) { return {TaskStatus::Faulted, std::move(why)}; }
};

// An event of a client with any number of handlers, subscribed and unsubscribed by id. Raised by the
// client on the main thread only; a handler may unsubscribe itself or others while it runs.
template <typename... Args>
class ClientEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Subscription = int;

    Subscription Subscribe(Handler handler) {
        handlers_.emplace_back(++lastId_, std::move(handler));
        return lastId_;
    }
    void Unsubscribe(Subscription id) {
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    void UnsubscribeAll() { handlers_.clear(); }
    bool Empty() const { return handlers_.empty(); }
    int Count() const { return static_cast<int>(handlers_.size()); }

    // Calls every handler subscribed when the raise began, in subscription order, skipping any
    // unsubscribed on the way.
    void Raise(Args... args) const {
        const auto snapshot = handlers_;
        for (const auto& [id, handler] : snapshot) {
            const bool still = std::any_of(handlers_.begin(), handlers_.end(),
                                           [id = id](const auto& h) { return h.first == id; });
            if (still && handler) handler(args...);
        }
    }

private:
    std::vector<std::pair<Subscription, Handler>> handlers_;
    Subscription lastId_ = 0;
};

}  // namespace ludo
