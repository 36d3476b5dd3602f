#pragma once
// Easing curves: pure functions of progress t in [0, 1], returning 0 at t = 0 and 1 at t = 1,
// except the oscillating ones (shake, punch), which return to 0 at t = 1.

namespace engine {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBounce, OutBounce, InOutBounce,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    Spring,
    Shake,
    Punch,
};

namespace ease {
float Evaluate(Ease ease, float t);
// Punch: reaches the target within the first ninth of the time, then swings back past the start in a
// dying oscillation and ends at the start.
float Punch(float t);
float Shake(float t);
float Spring(float t);
float OutCirc(float t);
float OutCubic(float t);
float OutQuart(float t);
float OutBounce(float t);
}  // namespace ease

// True for eases whose curve ends back at the start value.
bool EndsAtStart(Ease ease);

}  // namespace engine
