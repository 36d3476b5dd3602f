#pragma once
// Easing curves: pure functions of progress t in [0, 1], returning 0 at t = 0 and 1 at t = 1,
// except the oscillating ones (shake, punch), which return to 0 at t = 1.
#include <array>
#include <optional>
#include <string_view>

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

inline constexpr int kEaseCount = static_cast<int>(Ease::Punch) + 1;

// Every ease, in the enumeration's order.
std::array<Ease, kEaseCount> AllEases();
// The ease's name as in the enumeration ("OutCirc"); names are what the tools take and show.
std::string_view EaseName(Ease ease);
// The ease of that name, case aside ("outcirc" too); nothing for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);

// True for eases whose curve ends back at the start value.
bool EndsAtStart(Ease ease);

}  // namespace engine
