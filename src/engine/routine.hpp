#pragma once
// Timed routines: C++20 coroutines that wait in seconds of scene time.
//
//   engine::Routine Blink(Light& l) { l.On(); co_await engine::Wait(0.5); l.Off(); }
//   component.StartRoutine(Blink(light));
//
// A routine runs at once up to its first wait, and is resumed on the main thread by the scheduler in
// the first frame step whose time is at or after its deadline. It is owned by the component that
// started it: stopping that component's routines, or destroying its object, ends it for good.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

namespace engine {

class Component;
class Scheduler;

class Routine {
public:
    struct promise_type {
        double waitSeconds = 0;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// co_await Wait(seconds): suspend for that many seconds of scene time (scaled by the time scale).
struct Wait {
    constexpr explicit Wait(double waitSeconds) : seconds(waitSeconds) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().waitSeconds = seconds; }
    void await_resume() const noexcept {}
};

using RoutineId = std::uint64_t;

// Keeps every suspended routine with its owner and deadline.
class Scheduler {
public:
    ~Scheduler();

    // Runs the routine up to its first wait; returns its id (0 when it finished at once).
    RoutineId Start(Component* owner, Routine routine, double now);
    void Stop(RoutineId id);
    void StopAll(const Component* owner);
    // Resumes, once each, the routines due at `now` (deadline at or before it, give or take the float
    // rounding of their wait), in deadline order.
    void RunDue(double now);

    bool IsRunning(RoutineId id) const;
    // The earliest time a pending routine is due; infinity when none is pending.
    double NextDeadline() const;
    int CountOwnedBy(const Component* owner) const;
    bool AnyOwnedBy(const Component* owner) const;
    int Count() const;

private:
    struct Entry {
        RoutineId id;
        Component* owner;
        Routine::Handle handle;
        double deadline;  // seconds of scene time; orders the routines due in one step
        double dueAt;     // the deadline less the float rounding of its wait
        std::uint64_t order;
        bool stopped = false;
    };
    struct Due {
        double deadline;
        std::uint64_t order;
        std::size_t index;  // into entries_, valid while no sweep runs
    };
    Entry* Find(RoutineId id);
    // Resumes the routine of entries_[index]; false when it has ended or was stopped.
    bool Resume(std::size_t index, double now);
    void Sweep();

    std::vector<Entry> entries_;  // in id order: ids only grow and sweeping keeps the order
    std::vector<Due> due_;        // reused every frame
    std::vector<Routine::Handle> dead_;
    RoutineId nextId_ = 1;
    std::uint64_t nextOrder_ = 0;
    int running_ = 0;  // depth of resumes in progress; entries are only erased at depth 0
    bool anyStopped_ = false;
};

}  // namespace engine
