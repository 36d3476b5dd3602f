#pragma once
// The tween engine: moves, scales, turns and colours scene objects over time.
//
//   scene.tweens().MoveLocal(obj, {1, 2, 0}, 0.3f).SetEase(Ease::OutCirc).OnComplete([] { ... });
//
// Tweens read the scene clock: a tween started during a frame first updates in that frame's tween
// step with zero elapsed time. The start value is taken when the tween first updates after its
// delay, so a tween started on the same property as a running one continues from where that one
// leaves the property. Tweens update in the order they were started; the one started last on a
// property therefore decides its end value.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/ease.hpp"
#include "engine/math.hpp"

namespace engine {

class SceneObject;
class Tweens;

using TweenId = std::uint64_t;

class Tween {
public:
    enum class Kind : std::uint8_t { MoveLocal, Scale, RotateTo, RotateBy, Color };

    // Only Tweens makes tweens; the key keeps the constructor usable by its vector alone.
    class Key {
        friend class Tweens;
        Key() = default;
    };
    Tween(Key, Tweens* tweens, TweenId id, Kind kind, SceneObject* owner, const float (&to)[4], double startTime,
          float duration)
        : tweens_(tweens), id_(id), owner_(owner), startTime_(startTime), to_{to[0], to[1], to[2], to[3]},
          duration_(duration), kind_(kind) {}

    Tween& SetEase(Ease e) { ease_ = e; return *this; }
    Tween& SetDelay(float seconds) { delay_ = seconds; return *this; }
    // Endless restart loop: every repeat starts again from the start value.
    Tween& SetLoop();
    Tween& OnComplete(std::function<void()> fn);

    TweenId Id() const { return id_; }
    SceneObject* Owner() const { return owner_; }
    Kind GetKind() const { return kind_; }
    float Duration() const { return duration_; }

private:
    friend class Tweens;
    static constexpr std::uint32_t kNoCallback = ~std::uint32_t{0};
    bool HasCallback() const { return callback_ != kNoCallback; }
    // Waits for an event that Tweens::NextEventTime reports: its start, or an end with a callback.
    bool HasEvent() const { return !done_ && (!captured_ || (!loop_ && HasCallback())); }

    // Ordered by size, so that the record has no holes.
    Tweens* tweens_ = nullptr;
    TweenId id_ = 0;
    SceneObject* owner_ = nullptr;
    Color* color_ = nullptr;  // target of a colour tween, owned by a component of owner_
    double startTime_ = 0;
    float to_[4] = {0, 0, 0, 0};
    float from_[4] = {0, 0, 0, 0};
    float duration_ = 0;
    float delay_ = 0;
    // Slot of the completion callback in Tweens: kept apart, so that tweens are plain records that
    // are cheap to move when finished ones are removed.
    std::uint32_t callback_ = kNoCallback;
    Ease ease_ = Ease::Linear;
    Kind kind_ = Kind::MoveLocal;
    bool captured_ = false;
    bool loop_ = false;
    bool done_ = false;
};

// Tweens are stored by value in start order; a Tween& returned by a start call is for setting it up
// at once and stays valid only until the next tween starts.
class Tweens {
public:
    friend class Tween;
    // `now` is read from this clock whenever a tween is started or updated.
    explicit Tweens(const double* clock) : clock_(clock) {}

    Tween& MoveLocal(SceneObject& obj, Vec3 to, float seconds);
    Tween& Scale(SceneObject& obj, Vec3 to, float seconds);
    // Turn about the screen axis to an angle (degrees). A requested end angle is first moved by one
    // turn towards the start angle when that brings it nearer: from 0, -720 becomes -360.
    Tween& RotateTo(SceneObject& obj, float degrees, float seconds);
    // Turn about the screen axis by an angle (degrees, positive is counter-clockwise).
    Tween& RotateBy(SceneObject& obj, float degrees, float seconds);
    // Tween a colour owned by a component of obj (a sprite's tint, a UI image's colour).
    Tween& ColorTo(SceneObject& obj, Color& target, Color to, float seconds);

    bool IsTweening(const SceneObject& obj) const;
    void Cancel(const SceneObject& obj);  // without completion callbacks
    void CancelAll(bool runCompletion);
    int Count() const;
    // The earliest scene time at which a tween takes its start value (after its delay) or ends with
    // a completion callback to run; endless loops never end. Infinity when none is waiting for either.
    // Between such times every tween's value is a function of the clock alone.
    double NextEventTime() const;
    // Whether a tween that has begun moves an object shown on screen: the picture changes with the
    // clock alone, so every frame needs drawing.
    bool AnyMovingShown() const;

    // Advances every tween to the clock's time; finished tweens run their completion callback.
    void Update();

    // The end angle that RotateTo actually uses from a start angle.
    static float NearerEndAngle(float fromDegrees, float requested);

private:
    Tween& Add(Tween::Kind kind, SceneObject& obj, const float (&to)[4], float seconds);
    void Capture(Tween& t);
    void Apply(Tween& t, float eased);
    void Finish(Tween& t);
    void MarkDone(Tween& t);
    void Complete(std::size_t index);
    void RemoveDone();
    void SetCallback(Tween& t, std::function<void()> fn);
    void FreeCallback(Tween& t);

    const double* clock_;
    std::vector<Tween> tweens_;
    std::vector<std::function<void()>> callbacks_;  // by slot
    std::vector<std::uint32_t> freeCallbacks_;
    std::vector<std::size_t> cancelling_;  // CancelAll's tweens to finish; nested calls stack theirs on top
    TweenId nextId_ = 1;
    int updating_ = 0;
    std::size_t doneStored_ = 0;  // done tweens not yet removed; they are skipped everywhere
    std::size_t pendingEvents_ = 0;  // tweens whose HasEvent holds; with none, no event is waiting
};

inline Tween& Tween::SetLoop() {
    if (!loop_ && HasEvent() && captured_) --tweens_->pendingEvents_;
    loop_ = true;
    return *this;
}

}  // namespace engine
