/*
 * Computes the easing curves and converts between eases and their names. Evaluate clamps progress
 * and picks the formula; the power curves share three helpers, while the longer curves have
 * functions that can also be called directly, without that clamp. The name functions and AllEases
 * all treat an ease as its integer value, so the enumeration must run from 0 without gaps and the
 * name table must keep its order.
 */
#include "engine/ease.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math.hpp"

namespace engine {
namespace ease {

namespace {
float Pow(float t, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}
float InPow(float t, int n) { return Pow(t, n); }
// The In curve turned around both ends: at t = 0.5 with n = 2, InPow gives 0.25 and this gives
// 0.75.
float OutPow(float t, int n) { return 1 - Pow(1 - t, n); }
float InOutPow(float t, int n) {
    // Two half-size curves that meet at 0.5. With n = 2, t = 0.25 gives 0.125 and t = 0.75 gives
    // 0.875.
    return t < 0.5f ? Pow(2 * t, n) / 2 : 1 - Pow(2 - 2 * t, n) / 2;
}
constexpr float kBack = 1.70158f;
}  // namespace

// The max keeps the root's argument from going negative, so t = 3 gives 0 and not NaN.
float OutCirc(float t) { return std::sqrt(std::max(0.0f, 1 - (t - 1) * (t - 1))); }
float OutCubic(float t) { return OutPow(t, 3); }
float OutQuart(float t) { return OutPow(t, 4); }

// Four arcs of the same parabola. Each later branch shifts t to the middle of its arc and adds the
// arc's lowest height. The first arc ends at t = 1 / d, where n / (d * d) is exactly 1, and the
// second starts there at 0.25 + 0.75, so the pieces join.
float OutBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float Punch(float t) {
    constexpr float kRise = 1.0f / 9.0f;
    if (t <= 0) return 0;
    if (t >= 1) return 0;
    // A quarter sine wave, reaching 1 just as t reaches kRise, where the cosine below takes over
    // at 1.
    if (t < kRise) return std::sin(t / kRise * kPi / 2);
    // After the peak: a cosine that starts at 1, decays, and is pulled to exactly 0 at the end.
    const float u = (t - kRise) / (1 - kRise);
    // Negative values swing past the start: at u = 2/7 the cosine is -1 and the result about
    // -0.23.
    return std::exp(-4.0f * u) * std::cos(u * 3.5f * kPi) * (1 - u);
}

float Shake(float t) {
    if (t <= 0 || t >= 1) return 0;
    // Four full sine waves whose height shrinks in a straight line; the first peak, at t = 1/16,
    // is 0.9375.
    return std::sin(t * 8 * kPi) * (1 - t);
}

float Spring(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Overshoots, then settles on the target with a damped wobble.
    return 1 - std::cos(t * 4.5f * kPi) * std::exp(-6.0f * t) * (1 - t);
}

float Evaluate(Ease e, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return InPow(t, 2);
        case Ease::OutQuad: return OutPow(t, 2);
        case Ease::InOutQuad: return InOutPow(t, 2);
        case Ease::InCubic: return InPow(t, 3);
        case Ease::OutCubic: return OutPow(t, 3);
        case Ease::InOutCubic: return InOutPow(t, 3);
        case Ease::InQuart: return InPow(t, 4);
        case Ease::OutQuart: return OutPow(t, 4);
        case Ease::InOutQuart: return InOutPow(t, 4);
        case Ease::InQuint: return InPow(t, 5);
        case Ease::OutQuint: return OutPow(t, 5);
        case Ease::InOutQuint: return InOutPow(t, 5);
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return (1 - std::cos(t * kPi)) / 2;
        // At t = 0 the power alone would give 2^-10, about 0.001, so the end point is returned
        // exactly. The other Expo cases and the Elastic ones guard their ends likewise.
        case Ease::InExpo: return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
        case Ease::OutCirc: return OutCirc(t);
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(std::max(0.0f, 1 - 4 * t * t))) / 2
                            : (std::sqrt(std::max(0.0f, 1 - (2 - 2 * t) * (2 - 2 * t))) + 1) / 2;
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        // Each half runs a whole bounce at double speed and half height, the first one reversed.
        case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
        // Below 0 until t passes kBack / (kBack + 1), about 0.63, so the value first moves away
        // from the target.
        case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            const float c = kBack * 1.525f;
            return t < 0.5f ? (4 * t * t * ((c + 1) * 2 * t - c)) / 2
                            : ((2 * t - 2) * (2 * t - 2) * ((c + 1) * (2 * t - 2) + c) + 2) / 2;
        }
        case Ease::InElastic:
            if (t == 0 || t == 1) return t;
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
        case Ease::OutElastic:
            if (t == 0 || t == 1) return t;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
        case Ease::InOutElastic: {
            if (t == 0 || t == 1) return t;
            const float c = 2 * kPi / 4.5f;
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                            : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c)) / 2 + 1;
        }
        case Ease::Spring: return Spring(t);
        case Ease::Shake: return Shake(t);
        case Ease::Punch: return Punch(t);
    }
    // Reached only when e holds a value outside the enumeration, which then acts as Linear.
    return t;
}

}  // namespace ease

namespace {
// Indexed by the ease's integer value. A missing entry would still compile and leave an empty name
// at the end.
constexpr std::string_view kEaseNames[kEaseCount] = {
    "Linear",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InSine", "OutSine", "InOutSine",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBounce", "OutBounce", "InOutBounce",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "Spring",
    "Shake",
    "Punch",
};
}  // namespace

std::array<Ease, kEaseCount> AllEases() {
    std::array<Ease, kEaseCount> all{};
    for (int i = 0; i < kEaseCount; ++i) all[i] = static_cast<Ease>(i);
    return all;
}

std::string_view EaseName(Ease e) {
    const int i = static_cast<int>(e);
    return i >= 0 && i < kEaseCount ? kEaseNames[i] : std::string_view{};
}

std::optional<Ease> EaseFromName(std::string_view name) {
    // Folds ASCII letters only, so the result does not depend on the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (int i = 0; i < kEaseCount; ++i) {
        const std::string_view n = kEaseNames[i];
        // Equal lengths keep name[k] in range below and stop a prefix such as "OutC" from matching
        // "OutCirc".
        if (n.size() != name.size()) continue;
        bool same = true;
        for (size_t k = 0; k < n.size() && same; ++k) same = lower(n[k]) == lower(name[k]);
        if (same) return static_cast<Ease>(i);
    }
    return std::nullopt;
}

bool EndsAtStart(Ease e) { return e == Ease::Punch || e == Ease::Shake; }

}  // namespace engine
