/*
 * Decides between drawing at once, sleeping up to a deadline and sleeping until an event; the
 * tests run in order and the first that matches settles the answer.
 */
#include "engine/frame_pace.hpp"

#include <algorithm>

#include "engine/scene.hpp"

namespace engine {

FramePace NextFramePace(const Scene& scene, bool eventsArrived, double realSecondsSinceStep) {
    const FramePace now{true, 0};
    if (eventsArrived || scene.InputPending()) return now;
    if (const MainThreadQueue* jobs = scene.devices().mainThread; jobs && !jobs->Empty()) return now;
    // A paused clock moves nothing: only an event or a job can change the picture.
    const double scale = scene.timeScale;
    if (scale <= 0) return {};
    if (scene.tweens().AnyMovingShown()) return now;
    const double next =
        std::min({scene.scheduler().NextDeadline(), scene.tweens().NextEventTime(), scene.NextWake()});
    if (next == std::numeric_limits<double>::infinity()) return {};
    const double clock = scene.Time() + std::max(realSecondsSinceStep, 0.0) * scale;
    if (next <= clock) return now;
    // Scene seconds become real seconds: a deadline 1.0 ahead at scale 2 gives a wait of 0.5.
    return {false, (next - clock) / scale};
}

}  // namespace engine
