/*
 * Moves, scales, turns and recolours scene objects by blending a captured start value into an end
 * value as the scene clock advances. The start calls append records through Add; Update captures a
 * record's start value once its delay is over, applies the eased value at each step and runs the
 * completion callback at the end. Each change of state must keep two counters right: liveTweens_
 * on the owner and pendingEvents_ here, which lets NextEventTime skip its scan. Ended records are
 * only marked done; RemoveDone erases them later, and not while updating_ is above 0, so indices
 * hold while callbacks run.
 */
#include "engine/tween.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/scene.hpp"

namespace engine {

namespace {
// The eased value at the end of each curve, worked out once: every finished tween applies it.
constexpr std::size_t kEaseCount = static_cast<std::size_t>(Ease::Punch) + 1;

// Filled before main, so that reading it needs no check that it was filled.
const std::array<float, kEaseCount> kEndValues = [] {
    std::array<float, kEaseCount> v{};
    for (std::size_t i = 0; i < kEaseCount; ++i) v[i] = ease::Evaluate(static_cast<Ease>(i), 1.0f);
    return v;
}();

// An ease beyond the table is evaluated on the spot rather than read out of bounds.
float EndValue(Ease e) {
    const auto i = static_cast<std::size_t>(e);
    return i < kEaseCount ? kEndValues[i] : ease::Evaluate(e, 1.0f);
}

// fmod keeps the sign of d, so a negative remainder gets one turn added: -450 leaves -90 and gives
// 270, while 725 gives 5.
float NormalizeDegrees(float d) {
    float r = std::fmod(d, 360.0f);
    if (r < 0) r += 360.0f;
    return r >= 360.0f ? 0.0f : r;  // a hair below 0 rounds up to 360
}
}  // namespace

// From 350 to a requested 10, moved is 370, which is 20 away instead of 340, so 370 is returned. A
// tie keeps the request: from 0, 180 stays 180.
float Tweens::NearerEndAngle(float from, float requested) {
    const float moved = requested + (from > requested ? 360.0f : -360.0f);
    return std::fabs(moved - from) < std::fabs(requested - from) ? moved : requested;
}

// A new tween counts as a pending event at once, because it still waits for its start. A negative
// duration becomes 0, so the tween ends in the first update after its delay.
Tween& Tweens::Add(Tween::Kind kind, SceneObject& obj, const float (&to)[4], float seconds) {
    Tween& t = tweens_.emplace_back(Tween::Key{}, this, nextId_++, kind, &obj, to, *clock_, std::max(0.0f, seconds));
    ++obj.liveTweens_;
    ++pendingEvents_;
    return t;
}

Tween& Tweens::MoveLocal(SceneObject& obj, Vec3 to, float seconds) {
    return Add(Tween::Kind::MoveLocal, obj, {to.x, to.y, to.z, 0}, seconds);
}

Tween& Tweens::Scale(SceneObject& obj, Vec3 to, float seconds) {
    return Add(Tween::Kind::Scale, obj, {to.x, to.y, to.z, 0}, seconds);
}

Tween& Tweens::RotateTo(SceneObject& obj, float degrees, float seconds) {
    return Add(Tween::Kind::RotateTo, obj, {degrees, 0, 0, 0}, seconds);
}

Tween& Tweens::RotateBy(SceneObject& obj, float degrees, float seconds) {
    return Add(Tween::Kind::RotateBy, obj, {degrees, 0, 0, 0}, seconds);
}

// The tween keeps the address of `target` and reads and writes through it until it ends, so the
// colour must stay in place that long.
Tween& Tweens::ColorTo(SceneObject& obj, Color& target, Color to, float seconds) {
    Tween& t = Add(Tween::Kind::Color, obj, {to.r, to.g, to.b, to.a}, seconds);
    t.color_ = &target;
    return t;
}

// Must run only once per tween: RotateBy turns to_[0] from an amount into an end angle, and a
// second run would add the start angle again.
void Tweens::Capture(Tween& t) {
    SceneObject& o = *t.owner_;
    switch (t.kind_) {
        case Tween::Kind::MoveLocal:
            t.from_[0] = o.localPosition.x, t.from_[1] = o.localPosition.y, t.from_[2] = o.localPosition.z;
            break;
        case Tween::Kind::Scale:
            t.from_[0] = o.localScale.x, t.from_[1] = o.localScale.y, t.from_[2] = o.localScale.z;
            break;
        case Tween::Kind::RotateTo:
            // The start angle reads as 0 to 360, as a stored orientation does.
            o.rotation = NormalizeDegrees(o.rotation);
            t.from_[0] = o.rotation;
            t.to_[0] = NearerEndAngle(o.rotation, t.to_[0]);
            break;
        case Tween::Kind::RotateBy:
            t.from_[0] = o.rotation;
            t.to_[0] = o.rotation + t.to_[0];
            break;
        case Tween::Kind::Color:
            t.from_[0] = t.color_->r, t.from_[1] = t.color_->g, t.from_[2] = t.color_->b, t.from_[3] = t.color_->a;
            break;
    }
    if (!t.done_ && (t.loop_ || !t.HasCallback())) --pendingEvents_;  // nothing to wait for once started
    t.captured_ = true;
}

// Nothing clamps e, so an ease may overshoot: from 2 to 6, e = 1.25 gives 7.
void Tweens::Apply(Tween& t, float e) {
    auto lerp = [&](int i) { return t.from_[i] + (t.to_[i] - t.from_[i]) * e; };
    SceneObject& o = *t.owner_;
    switch (t.kind_) {
        case Tween::Kind::MoveLocal: o.localPosition = {lerp(0), lerp(1), lerp(2)}; break;
        case Tween::Kind::Scale: o.localScale = {lerp(0), lerp(1), lerp(2)}; break;
        case Tween::Kind::RotateTo:
        case Tween::Kind::RotateBy: o.rotation = lerp(0); break;
        case Tween::Kind::Color: *t.color_ = {lerp(0), lerp(1), lerp(2), lerp(3)}; break;
    }
}

// A tween still in its delay is captured first, as it has no start value yet and a RotateBy no end
// angle. A looping tween jumps to its end value too.
void Tweens::Finish(Tween& t) {
    if (!t.captured_) Capture(t);
    Apply(t, EndValue(t.ease_));
    MarkDone(t);
}

void Tweens::MarkDone(Tween& t) {
    if (t.done_) return;
    // Tested before done_ is set, since HasEvent is false for a done tween and the count would
    // stay too high.
    if (t.HasEvent()) --pendingEvents_;
    t.done_ = true;
    --t.owner_->liveTweens_;
    ++doneStored_;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    tweens_->SetCallback(*this, std::move(fn));
    return *this;
}

void Tweens::SetCallback(Tween& t, std::function<void()> fn) {
    if (!fn) {
        FreeCallback(t);
        return;
    }
    if (!t.HasCallback()) {
        // Before capture the tween is already counted for its start, so only a captured one adds
        // an event here.
        if (t.captured_ && !t.loop_ && !t.done_) ++pendingEvents_;
        if (freeCallbacks_.empty()) {
            t.callback_ = static_cast<std::uint32_t>(callbacks_.size());
            callbacks_.emplace_back();
        } else {
            t.callback_ = freeCallbacks_.back();
            freeCallbacks_.pop_back();
        }
    }
    callbacks_[t.callback_] = std::move(fn);
}

void Tweens::FreeCallback(Tween& t) {
    if (!t.HasCallback()) return;
    if (t.captured_ && !t.loop_ && !t.done_) --pendingEvents_;
    callbacks_[t.callback_] = nullptr;
    freeCallbacks_.push_back(t.callback_);
    t.callback_ = Tween::kNoCallback;
}

void Tweens::Complete(std::size_t index) {
    // Moved out first: the callback may start tweens, which can move the storage under it.
    Tween& t = tweens_[index];
    std::function<void()> fn = std::move(callbacks_[t.callback_]);
    // The slot is freed before the call, so a tween started by fn may reuse it; t must not be
    // touched after fn runs.
    FreeCallback(t);
    fn();
}

void Tweens::RemoveDone() {
    // Removal moves every later tween, so it waits until half of the stored ones are done.
    if (doneStored_ * 2 <= tweens_.size()) return;
    doneStored_ = 0;
    std::erase_if(tweens_, [this](Tween& t) {
        if (t.done_ && t.HasCallback()) FreeCallback(t);  // cancelled without completion
        return t.done_;
    });
}

void Tweens::Update() {
    const double now = *clock_;
    ++updating_;
    // Tweens started by completion callbacks are appended and first update in the next step.
    const std::size_t count = tweens_.size();
    Tween* stored = tweens_.data();  // only a completion callback can move the storage
    for (std::size_t i = 0; i < count; ++i) {
        Tween& t = stored[i];
        if (t.done_) continue;
        const double elapsed = now - t.startTime_ - t.delay_;
        const double early = 1e-9 + FloatRounding(t.delay_);  // how early this step may be
        if (elapsed < -early) continue;
        if (!t.captured_) Capture(t);
        if (t.duration_ > 0) {
            double progress = std::max(0.0, elapsed) / t.duration_;
            if (t.loop_) {
                // Keeps the fraction of the current repeat: 2.25 becomes 0.25. The 1e-9 makes a
                // progress just short of 1 count as the start of the next repeat, not the end of
                // this one.
                progress -= std::floor(progress + 1e-9);
                Apply(t, ease::Evaluate(t.ease_, static_cast<float>(progress)));
                continue;
            }
            if (elapsed < t.duration_ - FloatRounding(t.duration_) - early) {
                Apply(t, ease::Evaluate(t.ease_, static_cast<float>(progress)));
                continue;
            }
        }
        // Ends in this step: captured and not yet done, so this is Finish without its checks.
        Apply(t, EndValue(t.ease_));
        // The bookkeeping comes before the callback, so IsTweening no longer counts this tween
        // when the callback asks.
        t.done_ = true;
        --t.owner_->liveTweens_;
        ++doneStored_;
        if (t.HasCallback()) {
            // A looping tween gets here only with a duration of 0, and Capture has already taken
            // it out of the count.
            if (!t.loop_) --pendingEvents_;
            Complete(i);
            stored = tweens_.data();
        }
    }
    --updating_;
    if (updating_ == 0) RemoveDone();
}

bool Tweens::IsTweening(const SceneObject& obj) const { return obj.liveTweens_ > 0; }

// Values stay where the last update left them. From inside a callback this only marks the tweens,
// and Update then skips them.
void Tweens::Cancel(const SceneObject& obj) {
    if (obj.liveTweens_ == 0) return;
    for (auto& t : tweens_)
        if (t.owner_ == &obj) MarkDone(t);
    if (updating_ == 0) RemoveDone();
}

void Tweens::CancelAll(bool runCompletion) {
    // Only the tweens running now are cancelled: tweens that their callbacks start survive.
    const std::size_t first = cancelling_.size();
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        if (tweens_[i].done_) continue;
        // All are marked before any callback runs, so a nested CancelAll does not pick them up a
        // second time.
        MarkDone(tweens_[i]);
        cancelling_.push_back(i);
    }
    const std::size_t last = cancelling_.size();
    ++updating_;  // keep the indices valid while callbacks run
    if (runCompletion) {
        for (std::size_t k = first; k < last; ++k) {
            const std::size_t i = cancelling_[k];
            Finish(tweens_[i]);
            if (tweens_[i].HasCallback()) Complete(i);
        }
    }
    cancelling_.resize(first);
    --updating_;
    if (updating_ == 0) RemoveDone();
}

double Tweens::NextEventTime() const {
    double next = std::numeric_limits<double>::infinity();
    if (pendingEvents_ == 0) return next;
    for (const auto& t : tweens_) {
        if (t.done_) continue;
        // Takes off the same rounding allowances as Update, so a step at the reported time is not
        // judged too early. Start 10, delay 0.5 and duration 0.25 give about 10.5 before capture
        // and 10.75 after it.
        const double begin = t.startTime_ + t.delay_ - FloatRounding(t.delay_);
        if (!t.captured_) {
            next = std::min(next, begin);
        } else if (!t.loop_ && t.HasCallback()) {
            next = std::min(next, begin + t.duration_ - FloatRounding(t.duration_));
        }
    }
    return next;
}

bool Tweens::AnyMovingShown() const {
    return std::any_of(tweens_.begin(), tweens_.end(), [](const Tween& t) {
        return !t.done_ && t.captured_ && t.owner_ && t.owner_->ActiveInHierarchy();
    });
}

int Tweens::Count() const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.done_; }));
}

}  // namespace engine
