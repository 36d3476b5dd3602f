#pragma once
// Small statistics for the dice record: the chi-square test of counted faces against a fair die.
#include <array>
#include <string>

namespace engine {

// Q(a, x) = Γ(a, x) / Γ(a): the regularised upper incomplete gamma function, for a > 0, x >= 0.
double RegularisedUpperGamma(double a, double x);

// P(X >= x) for X chi-square distributed with `degrees` degrees of freedom (>= 1).
double ChiSquareSurvival(double x, int degrees);

// Pearson's chi-square test of six face counts (faces 1 to 6) against a fair die.
struct FairDieTest {
    long long rolls = 0;
    double chiSquare = 0;
    double p = 1;
    // At least five rolls expected on every face, the usual condition for the test to mean much.
    bool enoughRolls = false;
};
FairDieTest TestFairDie(const std::array<long long, 6>& counts);

// One plain sentence about the test, for players: "the dice behave like a fair die: p = 0.41".
std::string FairDieSentence(const FairDieTest& test);

}  // namespace engine
