// Multivariate variance analysis (analysis code 102): the mean vectors of two to five groups compared
// against the pooled covariance matrix by the trace criterion, each variable's indispensability, the
// pairwise comparisons of the groups and the reduction of the variables from the table window.
#pragma once

#include <string>
#include <vector>

#include "core/procedures/multivariate.h"
#include "core/stats/significance.h"

namespace veltrix {

class TTMnX;

// Denominator-free numerator degrees of freedom stand for "large".
inline constexpr int kLargeDf = 3000000;

struct VaTest {
  double t = 0;  // separation measure: trace of B W^-1 (Hotelling-Lawley)
  double f = 0;
  int df1 = 0;
  int df2 = 0;
  double p = 1;
  int variables = 0;
  bool ok = false;  // false: fewer records than the test needs
};

enum class VaRefusal { None, Overlap, SmallGroups, Rank, NotInvertible };

struct VaResult {
  VaRefusal refusal = VaRefusal::None;
  std::vector<int> active;    // variables (1-based) of the test, in order
  std::vector<int> excluded;  // taken out for multicollinearity, in order
  VaTest test;
  std::vector<double> u;  // per active variable: T minus T without it
  int weakest = -1;       // index into active of the smallest u (first on ties)
  struct Pair {
    int a = 0, b = 0;  // groups (1-based)
    VaTest test;
  };
  std::vector<Pair> pairs;
};

// The test of the given groups (1-based) on the given variables, the inverse judged in correlation
// scale; variables whose pivot fails are moved to excluded and the inversion repeated. S^-1 of the
// active variables is returned through inverse when given.
VaTest VaTestOf(const MultivariateData& data, const std::vector<int>& groups, std::vector<int>& variables,
                std::vector<int>* excluded = nullptr, Matrix* inverse = nullptr);

// The pooled covariance matrix within the groups of the given variables (1-based), in their units.
Matrix PooledCovariance(const MultivariateData& data, const std::vector<int>& variables);

// The whole analysis on the variables left after the data's reductions.
VaResult ComputeVarianceAnalysis(const MultivariateData& data);

// Writes the five sheets of the result and sets the extra actions. mode 0 first computation, 1
// repetition after a reduction, 2 a reduction undone: the sheets are the same, the hint names the step.
void TCalcVA(TTMnX& tables, const SignificanceLevels& levels, const MultivariateData& data, int mode);

}  // namespace veltrix
