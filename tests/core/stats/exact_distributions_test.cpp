#include "core/stats/exact_distributions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace veltrix {
namespace {

// Within 1e-10 of each other relative to the larger magnitude (or both below 1e-300); floor gives an
// absolute bound for values that cross 0 (quantiles near the median of t or the normal).
bool close(double expected, double actual, double floor = 1e-300) {
  return std::fabs(expected - actual) <= 1e-10 * std::max({std::fabs(expected), std::fabs(actual), floor});
}

const std::map<std::string, DistributionKind> kKinds = {
    {"normal", DistributionKind::Normal},   {"t", DistributionKind::T},
    {"chisq", DistributionKind::ChiSquare}, {"f", DistributionKind::F},
    {"binom", DistributionKind::Binomial},  {"hyper", DistributionKind::Hypergeometric},
    {"pois", DistributionKind::Poisson}};

// tests/data/calculators/distributions.tsv: 1000 random points per distribution with R's p*, d* and
// q* functions (pnorm, pt, pchisq, pf, pbinom, phyper, ppois; upper tails by lower.tail = FALSE),
// written by make_reference.R next to it.
TEST(ExactDistributionsTest, AgreeWithRAtAThousandPointsPerDistribution) {
  std::ifstream in(std::string(VELTRIX_TEST_DATA) + "/calculators/distributions.tsv");
  ASSERT_TRUE(in) << "reference table missing";
  std::string line;
  std::getline(in, line);
  std::map<std::string, int> rows;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    double a, b, c, x, lower, upper, density, p, q;
    fields >> kind >> a >> b >> c >> x >> lower >> upper >> density >> p >> q;
    ASSERT_TRUE(fields) << line;
    ++rows[kind];
    // R's hypergeometric takes successes, failures and draws; here population, successes, draws.
    const DistributionParams params{kKinds.at(kind), a, b, c};
    const auto v = DistributionAt(params, x);
    ASSERT_TRUE(v) << line;
    EXPECT_TRUE(close(lower, v->lower)) << line << " lower " << v->lower;
    EXPECT_TRUE(close(upper, v->upper)) << line << " upper " << v->upper;
    EXPECT_TRUE(close(density, v->density)) << line << " density " << v->density;
    const auto quantile = DistributionQuantile(params, p);
    ASSERT_TRUE(quantile) << line;
    if (IsDiscrete(params.kind))
      EXPECT_EQ(q, *quantile) << line;
    else
      EXPECT_TRUE(close(q, *quantile, 1)) << line << " quantile " << *quantile;
  }
  for (const auto& [name, kind] : kKinds) EXPECT_EQ(rows[name], 1000) << name;
}

TEST(ExactDistributionsTest, ValuesBoostCannotGiveComeBackAsNothing) {
  struct Case {
    DistributionParams params;
    double x;
  };
  const Case cases[] = {
      {{DistributionKind::Normal, 0, 0, 0}, 1},            // SD 0
      {{DistributionKind::T, 0, 0, 0}, 1},                 // 0 d.f.
      {{DistributionKind::ChiSquare, -1, 0, 0}, 1},        // negative d.f.
      {{DistributionKind::F, 3, 0, 0}, 1},                 // 0 denominator d.f.
      {{DistributionKind::Binomial, 10, 1.5, 0}, 3},       // probability above 1
      {{DistributionKind::Binomial, 2.5, 0.5, 0}, 1},      // n not whole
      {{DistributionKind::Hypergeometric, 10, 12, 3}, 1},  // more successes than the population
      {{DistributionKind::Poisson, -2, 0, 0}, 1},          // negative lambda
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(DistributionAt(c.params, c.x)) << static_cast<int>(c.params.kind);
    EXPECT_FALSE(DistributionQuantile(c.params, 0.5)) << static_cast<int>(c.params.kind);
  }
  EXPECT_FALSE(DistributionAt({DistributionKind::Normal, 0, 1, 0}, std::nan("")));
  for (double p : {0.0, 1.0, -0.5, 2.0, std::nan("")})
    EXPECT_FALSE(DistributionQuantile({DistributionKind::Normal, 0, 1, 0}, p)) << p;
}

TEST(ExactDistributionsTest, ParametersBeyondTheBoundsAreRefusedNotSearched) {
  for (const DistributionParams& params :
       {DistributionParams{DistributionKind::T, 1e300, 0, 0},
        DistributionParams{DistributionKind::ChiSquare, 1e300, 0, 0},
        DistributionParams{DistributionKind::F, 5, 1e300, 0},
        DistributionParams{DistributionKind::Poisson, 1e300, 0, 0},
        DistributionParams{DistributionKind::Binomial, 1e300, 0.5, 0},
        DistributionParams{DistributionKind::Hypergeometric, 1e7, 10, 10}}) {
    EXPECT_FALSE(DistributionAt(params, 1)) << static_cast<int>(params.kind);
    EXPECT_FALSE(DistributionQuantile(params, 0.3)) << static_cast<int>(params.kind);
  }
  EXPECT_FALSE(NoncentralTUpper(1, 1e300, 1));
  // The largest accepted: t with 1e10 d.f. is the standard normal to 1e-10 (R: pnorm(1) = 0.841344746068543).
  const auto v = DistributionAt({DistributionKind::T, 1e10, 0, 0}, 1);
  ASSERT_TRUE(v);
  EXPECT_NEAR(v->lower, 0.841344746068543, 1e-9);
}

// R: pt(2, 10, ncp = 1.5, lower.tail = FALSE) = 0.340845927557974.
TEST(ExactDistributionsTest, NoncentralTUpperTail) {
  const auto v = NoncentralTUpper(2, 10, 1.5);
  ASSERT_TRUE(v);
  EXPECT_NEAR(*v, 0.340845927557974, 1e-9);
}

}  // namespace
}  // namespace veltrix
