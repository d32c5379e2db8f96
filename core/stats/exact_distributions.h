// Exact distribution functions and quantiles (Boost.Math) for the calculators of the direct tests.
// The tests and analyses keep their tail approximations of distributions.h; these functions serve only
// where a value of a distribution itself is asked for. No exception leaves this module: a value Boost
// cannot give (a domain or overflow error, a result that is not finite) comes back as nothing.
#pragma once

#include <optional>

namespace veltrix {

enum class DistributionKind { Normal, T, ChiSquare, F, Binomial, Hypergeometric, Poisson };

// The parameters by kind: Normal a = mean, b = SD; T and ChiSquare a = d.f.; F a, b = d.f.; Binomial
// a = n, b = probability; Hypergeometric a = population, b = successes in it, c = draws; Poisson
// a = lambda. Degrees of freedom above 1e10, n or lambda above 1e9 and a population above 1e6 are
// refused (nothing).
struct DistributionParams {
  DistributionKind kind = DistributionKind::Normal;
  double a = 0;
  double b = 1;
  double c = 0;
};

bool IsDiscrete(DistributionKind kind);

struct DistributionValues {
  double lower = 0;    // P(X <= x)
  double upper = 0;    // P(X > x), computed as a tail of its own (not 1 - lower)
  double density = 0;  // density, or P(X = x) for the discrete kinds
};

// The values at x; a discrete kind takes x as it is (a non-integer x is not a point of mass).
std::optional<DistributionValues> DistributionAt(const DistributionParams& params, double x);

// The lower quantile: continuous, the x with P(X <= x) = p; discrete, the smallest x with
// P(X <= x) >= p. p must lie in (0, 1).
std::optional<double> DistributionQuantile(const DistributionParams& params, double p);

// Upper tail P(T > t) of the noncentral t distribution with df degrees of freedom and noncentrality
// delta; nothing when Boost cannot give it.
std::optional<double> NoncentralTUpper(double t, double df, double delta);

}  // namespace veltrix
