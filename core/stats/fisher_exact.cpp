#include "core/stats/fisher_exact.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/stats/guarded_math.h"

namespace veltrix {

double FisherExactTest(double a, double b, double c, double d) {
  // Turned until a is the smallest cell, b the smaller of its neighbours, and the more extreme tables
  // lie towards a = 0.
  while (b < a || c < a || d < a) {
    const double a0 = a, b0 = b, c0 = c, d0 = d;
    a = b0;
    b = d0;
    c = a0;
    d = c0;
  }
  if (c < b) std::swap(b, c);
  if (b / (b + d) < a / (a + c)) {
    std::swap(a, b);
    std::swap(c, d);
  }
  const auto n = static_cast<std::size_t>(a + b + c + d);
  std::vector<double> lf(n + 1, 0.0);
  for (std::size_t k = 1; k <= n; ++k) lf[k] = lf[k - 1] + std::log(static_cast<double>(k));
  const auto at = [&lf](double k) { return lf[static_cast<std::size_t>(std::max(0.0, k))]; };
  double p = SafeExp(at(a + b) + at(c + d) + at(a + c) + at(b + d) - at(a + b + c + d) - at(a) - at(b) -
                     at(c) - at(d));
  double sum = p;
  while (a >= 1) {
    p = p * a * d / ((b + 1) * (c + 1));
    a -= 1;
    b += 1;
    c += 1;
    d -= 1;
    sum += p;
  }
  return std::clamp(sum, 0.0, 1.0);
}

}  // namespace veltrix
