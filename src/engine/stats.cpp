/*
 * Turns six face counts into a chi-square statistic, a p-value and a sentence. TestFairDie passes
 * the statistic to ChiSquareSurvival, which halves it and the degrees of freedom for
 * RegularisedUpperGamma. That function picks whichever of two expansions converges quickly.
 * FairDieSentence checks enoughRolls before it looks at p.
 */
#include "engine/stats.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {

namespace {

constexpr int kMaxIterations = 1000;
constexpr double kEpsilon = 1e-15;

// P(a, x) by its power series; converges quickly for x < a + 1.
double LowerSeries(double a, double x) {
    double term = 1.0 / a;
    double sum = term;
    for (int n = 1; n < kMaxIterations; ++n) {
        term *= x / (a + n);
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * kEpsilon) break;
    }
    // The common factor is built from logarithms, since the power and the gamma function could
    // each overflow by themselves.
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// Q(a, x) by its continued fraction (modified Lentz); converges quickly for x >= a + 1.
double UpperFraction(double a, double x) {
    const double tiny = std::numeric_limits<double>::min() / kEpsilon;
    double b = x + 1.0 - a;
    double c = 1.0 / tiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i < kMaxIterations; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        // Replacing a near-zero value with tiny keeps the divisions by d and c finite.
        if (std::fabs(d) < tiny) d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1.0 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1.0) < kEpsilon) break;
    }
    return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

}  // namespace

double RegularisedUpperGamma(double a, double x) {
    // Also keeps log(x) away from zero and negative values.
    if (x <= 0) return 1.0;
    if (x < a + 1.0) return 1.0 - LowerSeries(a, x);
    return UpperFraction(a, x);
}

double ChiSquareSurvival(double x, int degrees) { return RegularisedUpperGamma(degrees / 2.0, x / 2.0); }

FairDieTest TestFairDie(const std::array<long long, 6>& counts) {
    FairDieTest t;
    for (long long c : counts) t.rolls += c;
    // Returns the defaults, p = 1 and too few rolls, before a division by zero expectation.
    if (t.rolls == 0) return t;
    const double expected = static_cast<double>(t.rolls) / 6.0;
    for (long long c : counts) {
        const double d = static_cast<double>(c) - expected;
        // Counts 15, 5, 10, 10, 10, 10 expect 10 each and give 2.5 + 2.5 = 5, so p is about 0.42.
        t.chiSquare += d * d / expected;
    }
    // Five degrees of freedom: the total fixes the sixth count.
    t.p = ChiSquareSurvival(t.chiSquare, 5);
    t.enoughRolls = expected >= 5.0;
    return t;
}

std::string FairDieSentence(const FairDieTest& test) {
    char buf[128];
    if (!test.enoughRolls) {
        std::snprintf(buf, sizeof buf, "too few rolls to judge the dice yet (%lld drawn, 30 needed)", test.rolls);
    } else if (test.p < 0.001) {
        std::snprintf(buf, sizeof buf, "the dice look uneven, unlike a fair die: p < 0.001");
    } else if (test.p < 0.01) {
        std::snprintf(buf, sizeof buf, "the dice look uneven, unlike a fair die: p = %.3f", test.p);
    } else {
        std::snprintf(buf, sizeof buf, "the dice behave like a fair die: p = %.2f", test.p);
    }
    return buf;
}

}  // namespace engine
