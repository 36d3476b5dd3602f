#include "engine/routine.hpp"

#include <algorithm>

namespace engine {

namespace {
// Deadlines reached by summing fixed frame steps can fall a hair short of the exact value.
constexpr double kTimeEpsilon = 1e-9;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

Scheduler::~Scheduler() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
}

RoutineId Scheduler::Start(Component* owner, Routine routine, double now) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    const RoutineId id = nextId_++;
    entries_.push_back({id, owner, h, now, nextOrder_++});
    // Run synchronously to the first wait. Look the entry up again: the routine may start others.
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    Resume(*it, now);
    return IsRunning(id) ? id : 0;
}

void Scheduler::Resume(Entry& entry, double now) {
    const RoutineId id = entry.id;
    Routine::Handle h = entry.handle;
    ++running_;
    h.resume();
    --running_;
    // The vector may have grown while the routine ran; find the entry again.
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (h.done() || it->stopped) {
        it->stopped = true;
    } else {
        it->deadline = now + h.promise().waitSeconds;
        it->order = nextOrder_++;
    }
    if (running_ == 0) Sweep();
}

void Scheduler::Sweep() {
    auto dead = std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; });
    std::vector<Routine::Handle> handles;
    for (auto it = dead; it != entries_.end(); ++it) handles.push_back(it->handle);
    entries_.erase(dead, entries_.end());
    // Destroying a frame runs destructors of its locals; do it after the list is consistent.
    for (auto h : handles) h.destroy();
}

void Scheduler::Stop(RoutineId id) {
    for (auto& e : entries_)
        if (e.id == id) e.stopped = true;
    if (running_ == 0) Sweep();
}

void Scheduler::StopAll(const Component* owner) {
    for (auto& e : entries_)
        if (e.owner == owner) e.stopped = true;
    if (running_ == 0) Sweep();
}

void Scheduler::RunDue(double now) {
    struct Due {
        double deadline;
        std::uint64_t order;
        RoutineId id;
    };
    std::vector<Due> due;
    for (const auto& e : entries_)
        if (!e.stopped && e.deadline <= now + kTimeEpsilon) due.push_back({e.deadline, e.order, e.id});
    std::sort(due.begin(), due.end(),
              [](const Due& a, const Due& b) { return a.deadline != b.deadline ? a.deadline < b.deadline : a.order < b.order; });
    for (const auto& d : due) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == d.id; });
        if (it == entries_.end() || it->stopped) continue;  // stopped by an earlier routine this frame
        Resume(*it, now);
    }
}

bool Scheduler::IsRunning(RoutineId id) const {
    return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id && !e.stopped; });
}

int Scheduler::CountOwnedBy(const Component* owner) const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [owner](const Entry& e) { return e.owner == owner && !e.stopped; }));
}

int Scheduler::Count() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

}  // namespace engine
