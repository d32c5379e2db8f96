/*
 * Evaluates the continuous and discrete distributions through Boost.Math under one policy. Each
 * public function first screens its arguments: a finite x or a probability inside (0, 1),
 * withinBounds, and whole counts for the discrete kinds. It then builds the Boost distribution of
 * the requested kind and evaluates it inside a try block, so a parameter Boost rejects, an
 * overflow or a non-finite result all come back as std::nullopt. DistributionAt handles x outside
 * the support itself and floors x for the discrete kinds; the quantile and noncentral t functions
 * pass their argument straight to Boost.
 */
#include "core/stats/exact_distributions.h"

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/hypergeometric.hpp>
#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/poisson.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <exception>

namespace veltrix {
namespace {

namespace bm = boost::math;
// Errors throw (they are caught below); a discrete quantile is the smallest x with P(X <= x) >= p.
using Policy = bm::policies::policy<bm::policies::discrete_quantile<bm::policies::integer_round_up>>;

template <class Dist>
DistributionValues valuesOf(const Dist& dist, double x) {
  // upper is Boost's complement CDF, so a tiny upper tail keeps its precision instead of vanishing
  // in 1 - lower.
  return {bm::cdf(dist, x), bm::cdf(bm::complement(dist, x)), bm::pdf(dist, x)};
}

bool finite(const DistributionValues& v) {
  return std::isfinite(v.lower) && std::isfinite(v.upper) && std::isfinite(v.density);
}

// Whole numbers only for the counts of the discrete kinds.
bool whole(double v) {
  // Below 1e15 every integer is exact in a double, so the floor comparison is exact; 12.0 passes,
  // while 12.5, -1 and NaN fail.
  return std::isfinite(v) && v >= 0 && v == std::floor(v) && v < 1e15;
}

// Parameters the calculators accept: beyond these Boost's series take too long or lose all
// precision, so such a distribution is refused rather than computed.
constexpr double kMaxDegreesOfFreedom = 1e10;
constexpr double kMaxCount = 1e9;
constexpr double kMaxPopulation = 1e6;

// Only upper limits are tested, and a comparison with NaN is false, so a NaN parameter is refused
// here; non-positive values are left to Boost's own parameter checks, whose errors land in the
// callers' catch. For Hypergeometric only the population is limited here; its other counts are
// checked by the callers.
bool withinBounds(const DistributionParams& p) {
  switch (p.kind) {
    case DistributionKind::Normal:
      return std::isfinite(p.a) && std::isfinite(p.b);
    case DistributionKind::T:
    case DistributionKind::ChiSquare:
      return p.a <= kMaxDegreesOfFreedom;
    case DistributionKind::F:
      return p.a <= kMaxDegreesOfFreedom && p.b <= kMaxDegreesOfFreedom;
    case DistributionKind::Binomial:
    case DistributionKind::Poisson:
      return p.a <= kMaxCount;
    case DistributionKind::Hypergeometric:
      return p.a <= kMaxPopulation;
  }
  return false;
}

}  // namespace

bool IsDiscrete(DistributionKind kind) {
  return kind == DistributionKind::Binomial || kind == DistributionKind::Hypergeometric ||
         kind == DistributionKind::Poisson;
}

std::optional<DistributionValues> DistributionAt(const DistributionParams& p, double x) {
  if (!std::isfinite(x) || !withinBounds(p)) return std::nullopt;
  try {
    DistributionValues v;
    switch (p.kind) {
      case DistributionKind::Normal:
        v = valuesOf(bm::normal_distribution<double, Policy>(p.a, p.b), x);
        break;
      case DistributionKind::T:
        v = valuesOf(bm::students_t_distribution<double, Policy>(p.a), x);
        break;
      case DistributionKind::ChiSquare:
        // For x < 0 the distribution is still built and evaluated at 0, so invalid degrees of
        // freedom reach the catch; the values are then replaced by those left of the support:
        // lower 0, upper 1, density 0.
        v = valuesOf(bm::chi_squared_distribution<double, Policy>(p.a), x < 0 ? 0.0 : x);
        if (x < 0) v = {0, 1, 0};
        break;
      case DistributionKind::F:
        v = valuesOf(bm::fisher_f_distribution<double, Policy>(p.a, p.b), x < 0 ? 0.0 : x);
        if (x < 0) v = {0, 1, 0};
        break;
      case DistributionKind::Binomial: {
        if (!whole(p.a)) return std::nullopt;
        // Built before the range tests, so an invalid probability throws before any early return.
        // With n = 10: x = -1 gives {0, 1, 0}, x = 10 gives {1, 0, P(X = 10)} and x = 12 gives
        // density 0. x = 3.5 floors to k = 3, giving P(X <= 3), P(X > 3) and density 0.
        const bm::binomial_distribution<double, Policy> d(p.a, p.b);
        if (x < 0) return DistributionValues{0, 1, 0};
        if (x >= p.a) return DistributionValues{1, 0, x == p.a ? bm::pdf(d, x) : 0.0};
        const double k = std::floor(x);
        v = {bm::cdf(d, k), bm::cdf(bm::complement(d, k)), x == k ? bm::pdf(d, k) : 0.0};
        break;
      }
      case DistributionKind::Hypergeometric: {
        if (!whole(p.a) || !whole(p.b) || !whole(p.c) || p.b > p.a || p.c > p.a || p.a > 4e9)
          return std::nullopt;
        // Boost takes successes, draws and population in that order, hence b, c, a.
        const bm::hypergeometric_distribution<double, Policy> d(
            static_cast<unsigned>(p.b), static_cast<unsigned>(p.c), static_cast<unsigned>(p.a));
        // The support runs from low to high. For example, population 10, 7 successes and 6 draws
        // give 3..6, so x = 2.5 yields {0, 1, 0} and x = 6 yields {1, 0, P(X = 6)}.
        const double low = std::max(0.0, p.c + p.b - p.a);
        const double high = std::min(p.b, p.c);
        if (x < low) return DistributionValues{0, 1, 0};
        if (x >= high)
          return DistributionValues{1, 0, x == high ? bm::pdf(d, static_cast<unsigned>(high)) : 0.0};
        const auto k = static_cast<unsigned>(std::floor(x));
        v = {bm::cdf(d, k), bm::cdf(bm::complement(d, k)), x == std::floor(x) ? bm::pdf(d, k) : 0.0};
        break;
      }
      case DistributionKind::Poisson: {
        // Lambda needs no whole check; as with the other discrete kinds, x is floored and only a
        // whole x gets a mass.
        const bm::poisson_distribution<double, Policy> d(p.a);
        if (x < 0) return DistributionValues{0, 1, 0};
        const double k = std::floor(x);
        v = {bm::cdf(d, k), bm::cdf(bm::complement(d, k)), x == k ? bm::pdf(d, k) : 0.0};
        break;
      }
    }
    if (!finite(v)) return std::nullopt;
    return v;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<double> DistributionQuantile(const DistributionParams& p, double prob) {
  // The test is negated so that a NaN probability is refused too.
  if (!(prob > 0 && prob < 1) || !withinBounds(p)) return std::nullopt;
  try {
    double q = 0;
    switch (p.kind) {
      case DistributionKind::Normal:
        q = bm::quantile(bm::normal_distribution<double, Policy>(p.a, p.b), prob);
        break;
      case DistributionKind::T:
        q = bm::quantile(bm::students_t_distribution<double, Policy>(p.a), prob);
        break;
      case DistributionKind::ChiSquare:
        q = bm::quantile(bm::chi_squared_distribution<double, Policy>(p.a), prob);
        break;
      case DistributionKind::F:
        q = bm::quantile(bm::fisher_f_distribution<double, Policy>(p.a, p.b), prob);
        break;
      case DistributionKind::Binomial:
        if (!whole(p.a)) return std::nullopt;
        // The policy rounds discrete quantiles up: n = 10, probability 0.5 and prob 0.5 give 5,
        // since P(X <= 4) is about 0.377 and P(X <= 5) about 0.623.
        q = bm::quantile(bm::binomial_distribution<double, Policy>(p.a, p.b), prob);
        break;
      case DistributionKind::Hypergeometric:
        if (!whole(p.a) || !whole(p.b) || !whole(p.c) || p.b > p.a || p.c > p.a || p.a > 4e9)
          return std::nullopt;
        q = bm::quantile(
            bm::hypergeometric_distribution<double, Policy>(
                static_cast<unsigned>(p.b), static_cast<unsigned>(p.c), static_cast<unsigned>(p.a)),
            prob);
        break;
      case DistributionKind::Poisson:
        q = bm::quantile(bm::poisson_distribution<double, Policy>(p.a), prob);
        break;
    }
    if (!std::isfinite(q)) return std::nullopt;
    return q;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<double> NoncentralTUpper(double t, double df, double delta) {
  // The negated df test refuses NaN as well as df above the limit; a non-positive df is left to
  // Boost's checks.
  if (!(df <= kMaxDegreesOfFreedom) || !std::isfinite(t) || !std::isfinite(delta)) return std::nullopt;
  try {
    const double v = bm::cdf(bm::complement(bm::non_central_t_distribution<double, Policy>(df, delta), t));
    if (!std::isfinite(v)) return std::nullopt;
    return v;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace veltrix
