#include "engine/routine.hpp"

#include <algorithm>
#include <limits>

#include "engine/math.hpp"

namespace engine {

namespace {
// Frame times reached by summing fixed steps can fall a hair short of the exact value.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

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
    ++running_;  // a frame's destructors may still stop or start routines; nothing is swept now
    while (!entries_.empty()) {
        auto all = std::move(entries_);
        entries_.clear();
        for (auto& e : all) e.handle.destroy();
    }
}

Scheduler::Entry* Scheduler::Find(RoutineId id) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id, [](const Entry& e, RoutineId v) { return e.id < v; });
    return it != entries_.end() && it->id == id ? &*it : nullptr;
}

RoutineId Scheduler::Start(Component* owner, Routine routine, double now) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    const RoutineId id = nextId_++;
    entries_.push_back({id, owner, h, now, now, nextOrder_++});
    // Runs synchronously to the first wait.
    return Resume(entries_.size() - 1, now) ? id : 0;
}

bool Scheduler::Resume(std::size_t index, double now) {
    Routine::Handle h = entries_[index].handle;
    ++running_;
    h.resume();
    --running_;
    // The routine may have started others, so the vector may have moved; entries are only erased
    // by a sweep at depth 0, so the index still names the same entry.
    Entry& e = entries_[index];
    const bool goesOn = !h.done() && !e.stopped;
    if (goesOn) {
        const double wait = h.promise().waitSeconds;
        e.deadline = now + wait;
        e.dueAt = e.deadline - FloatRounding(wait);
        e.order = nextOrder_++;
    } else {
        e.stopped = true;
        anyStopped_ = true;
    }
    if (running_ == 0 && anyStopped_) Sweep();
    return goesOn;
}

void Scheduler::Sweep() {
    while (anyStopped_) {
        anyStopped_ = false;
        // Nothing here adds entries, so the storage stays where it is.
        Entry* const entries = entries_.data();
        const size_t count = entries_.size();
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i) {
            if (entries[i].stopped) {
                dead_.push_back(entries[i].handle);
            } else {
                if (kept != i) entries[kept] = entries[i];
                ++kept;
            }
        }
        entries_.resize(kept);
        // Destroying a frame runs destructors of its locals, which may stop or start routines.
        ++running_;
        for (auto h : dead_) h.destroy();
        --running_;
        dead_.clear();
    }
}

void Scheduler::Stop(RoutineId id) {
    if (Entry* e = Find(id); e && !e->stopped) {
        e->stopped = true;
        anyStopped_ = true;
    }
    if (running_ == 0) Sweep();
}

void Scheduler::StopAll(const Component* owner) {
    for (auto& e : entries_)
        if (e.owner == owner && !e.stopped) e.stopped = anyStopped_ = true;
    if (running_ == 0) Sweep();
}

void Scheduler::RunDue(double now) {
    due_.clear();
    const Entry* const entries = entries_.data();  // nothing starts before the resumes below
    const std::size_t count = entries_.size();
    const double dueBy = now + kTimeEpsilon;
    for (std::size_t i = 0; i < count; ++i) {
        const Entry& e = entries[i];
        if (!e.stopped && e.dueAt <= dueBy) due_.push_back({e.deadline, e.order, i});
    }
    if (due_.empty()) return;
    if (due_.size() > 1) {
        std::sort(due_.begin(), due_.end(), [](const Due& a, const Due& b) {
            return a.deadline != b.deadline ? a.deadline < b.deadline : a.order < b.order;
        });
    }
    ++running_;  // sweep once, after the last resume; until then every index stays valid
    for (const auto& d : due_)
        if (!entries_[d.index].stopped) Resume(d.index, now);  // unless stopped by an earlier routine this frame
    --running_;
    if (running_ == 0 && anyStopped_) Sweep();
}

bool Scheduler::IsRunning(RoutineId id) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id, [](const Entry& e, RoutineId v) { return e.id < v; });
    return it != entries_.end() && it->id == id && !it->stopped;
}

double Scheduler::NextDeadline() const {
    double next = std::numeric_limits<double>::infinity();
    for (const auto& e : entries_)
        if (!e.stopped) next = std::min(next, e.dueAt);
    return next;
}

int Scheduler::CountOwnedBy(const Component* owner) const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [owner](const Entry& e) { return e.owner == owner && !e.stopped; }));
}

bool Scheduler::AnyOwnedBy(const Component* owner) const {
    for (const Entry& e : entries_)
        if (e.owner == owner && !e.stopped) return true;
    return false;
}

int Scheduler::Count() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

}  // namespace engine
