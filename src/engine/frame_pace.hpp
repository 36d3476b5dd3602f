#pragma once
// When the window's loop steps and draws a frame, and how long it may sleep otherwise.
//
// A frame is drawn only when the picture can have changed: input came (or a resize or an expose),
// a main-thread job waits, a tween moves something shown, or a routine, a tween's start or end or
// an asked wake-up falls due. Otherwise the loop sleeps until the earliest of those deadlines or the
// next event, whichever comes first, and a still screen costs nothing.
#include <limits>

namespace engine {

class Scene;

struct FramePace {
    bool draw = false;  // step the scene by the real time passed and draw a frame now
    // Otherwise: real seconds to sleep at most (an event ends the sleep sooner); infinity: until one.
    double waitSeconds = std::numeric_limits<double>::infinity();
};

// `eventsArrived`: the window delivered input, a resize or an expose since the last frame.
// `realSecondsSinceStep`: the real time passed since the scene's last frame step, which the next
// step will add to its clock (scaled by its time scale).
FramePace NextFramePace(const Scene& scene, bool eventsArrived, double realSecondsSinceStep);

}  // namespace engine
