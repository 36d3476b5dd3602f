#include "engine/stats.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// Survival functions in closed form, independent of the incomplete gamma: for even degrees a
// finite Poisson sum, for odd ones erfc plus a finite sum.
double ClosedFormSurvival(double x, int k) {
    double sum = 0, term;
    if (k % 2 == 0) {
        term = 1;
        for (int j = 0; j < k / 2; ++j) {
            sum += term;
            term *= (x / 2) / (j + 1);
        }
        return std::exp(-x / 2) * sum;
    }
    term = std::sqrt(2 * x / M_PI) * std::exp(-x / 2);
    for (int j = 1; j <= (k - 1) / 2; ++j) {
        sum += term;
        term *= x / (2 * j + 1);
    }
    return std::erfc(std::sqrt(x / 2)) + sum;
}

TEST(ChiSquareSurvival, MatchesClosedFormsOverDegreesAndValues) {
    for (int k = 1; k <= 9; ++k)
        for (double x : {0.01, 0.3, 1.0, 2.5, 4.0, 5.9, 8.0, 11.0, 17.5, 30.0, 55.0}) {
            const double want = ClosedFormSurvival(x, k);
            EXPECT_NEAR(ChiSquareSurvival(x, k), want, 1e-12 + 1e-9 * want) << "k=" << k << " x=" << x;
        }
}

TEST(ChiSquareSurvival, TableCriticalValuesForFiveDegrees) {
    // The printed table's 95%, 5% and 1% points of chi-square with 5 degrees of freedom.
    EXPECT_NEAR(ChiSquareSurvival(1.1455, 5), 0.95, 1e-5);
    EXPECT_NEAR(ChiSquareSurvival(11.0705, 5), 0.05, 1e-6);
    EXPECT_NEAR(ChiSquareSurvival(15.0863, 5), 0.01, 1e-6);
    EXPECT_DOUBLE_EQ(ChiSquareSurvival(0, 5), 1.0);
}

TEST(RegularisedUpperGamma, KnownValues) {
    EXPECT_NEAR(RegularisedUpperGamma(1, 2), std::exp(-2.0), 1e-14);         // Q(1, x) = e^-x
    EXPECT_NEAR(RegularisedUpperGamma(0.5, 1), std::erfc(1.0), 1e-13);        // Q(1/2, x) = erfc(sqrt x)
    EXPECT_NEAR(RegularisedUpperGamma(3, 3), 0.42319008112684353, 1e-13);     // e^-3 (1 + 3 + 9/2)
    EXPECT_LT(RegularisedUpperGamma(2.5, 200), 1e-80);
    EXPECT_GT(RegularisedUpperGamma(2.5, 200), 0);
}

TEST(FairDieTest, KnownSamples) {
    struct Case {
        std::array<long long, 6> counts;
        double chiSquare, p;
        bool enough;
        const char* sentence;
    };
    const Case cases[] = {
        {{10, 10, 10, 10, 10, 10}, 0, 1, true, "the dice behave like a fair die: p = 1.00"},
        // Expected 10 each: (25 + 4 + 1 + 4 + 0 + 100) / 10 = 13.4; p values from the closed form.
        {{5, 8, 9, 8, 10, 20}, 13.4, 0.019905220334774376, true, "the dice behave like a fair die: p = 0.02"},
        {{2, 8, 9, 8, 10, 23}, 24.2, 1.98717e-4, true, "the dice look uneven, unlike a fair die: p < 0.001"},
        {{4, 5, 6, 5, 5, 5}, 0.4, 0.99533, true, "the dice behave like a fair die: p = 1.00"},
        {{1, 2, 3, 4, 5, 6}, 0, 0, false, "too few rolls to judge the dice yet (21 drawn, 30 needed)"},
    };
    for (const Case& c : cases) {
        const FairDieTest t = TestFairDie(c.counts);
        EXPECT_EQ(t.enoughRolls, c.enough);
        EXPECT_EQ(FairDieSentence(t), c.sentence);
        if (!c.enough) continue;
        EXPECT_NEAR(t.chiSquare, c.chiSquare, 1e-9);
        EXPECT_NEAR(t.p, c.p, 1e-5);
    }
    const FairDieTest none = TestFairDie({});
    EXPECT_EQ(none.rolls, 0);
    EXPECT_FALSE(none.enoughRolls);
    // Between the 1% and 0.1% points: a p with three places.
    EXPECT_EQ(FairDieSentence(TestFairDie({5, 8, 9, 8, 10, 21})), "the dice look uneven, unlike a fair die: p = 0.009");
}

}  // namespace
}  // namespace engine
