// The computations of the calculators among the direct tests: the paired t-test from a summary, the
// r x c table, odds ratio and relative risk, sample sizes, partial correlations and statistics of
// classed data. Each returns its numbers or the message that refuses its input; p-values and
// quantiles come from the exact distributions (Boost.Math), not from the tests' tail approximations.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace veltrix {

// A result or the message that refuses the input.
template <class T>
using Calculated = std::variant<T, std::string>;

// An r x c table has at most 15 rows or columns, and one of its two sides at most 8.
inline constexpr int kMaxTableLongSide = 15;
inline constexpr int kMaxTableShortSide = 8;
inline constexpr int kMaxPartialVariables = 8;

struct PairedTResult {
  double t = 0;
  int df = 0;
  double p = 1;  // one- or two-sided as asked
};
// Mean of the differences, their SD (> 0) and the number of pairs (>= 2).
Calculated<PairedTResult> PairedTFromSummary(double meanDiff, double sd, double n, int sides);

enum class ContingencyTestKind { ChiSquare, FourFold, FourFoldYates, Fisher };
struct ContingencyResult {
  ContingencyTestKind kind = ContingencyTestKind::ChiSquare;
  double n = 0;
  double chiSquare = 0;  // the (corrected) statistic; Fisher: the uncorrected one, for information
  int df = 0;
  double p = 1;                  // Fisher: the one-tailed sum in the direction of the observed table
  std::vector<double> expected;  // row by row
};
// Counts row by row (rows x columns, 2..15 x 2..8, the shape of the value grid). A row or a column without
// any count is refused. A 2 x 2 table takes the four-fold rules: N > 250 uncorrected, 200 < N <= 250
// Yates-corrected, N <= 200 Fisher's exact test.
Calculated<ContingencyResult> ContingencyTest(const std::vector<double>& cells, int rows, int columns);

struct RatioWithInterval {
  double value = 0;
  double low = 0;
  double high = 0;
  bool defined = false;  // false: no row with cases for the relative risk
};
struct OddsRatioResult {
  bool haldane = false;  // a cell was 0: 0.5 was added to every cell
  RatioWithInterval oddsRatio;
  RatioWithInterval relativeRisk;  // risk of row 1 (a / (a + b)) over row 2 (c / (c + d))
};
// The confidence intervals by the log method at level 1 - alpha (two-sided).
Calculated<OddsRatioResult> OddsRatioAndRisk(double a, double b, double c, double d, double alpha);

struct SampleSizeResult {
  double exactN = 0;  // the real n solving the power equation
  long long n = 0;    // per group (or pairs), rounded up
};
// The independent (paired = false) or paired t-test: the n per group giving power at level alpha, by
// the noncentral t distribution (for the two-sided test only the upper rejection region counts).
Calculated<SampleSizeResult> TTestSampleSize(double diff, double sd, double alpha, int sides, double power,
                                             bool paired);
// The comparison of two proportions (normal approximation with pooled variance under the hypothesis).
Calculated<SampleSizeResult> ProportionsSampleSize(double p1, double p2, double alpha, int sides,
                                                   double power);

struct PartialCorrelation {
  int first = 0;
  int second = 0;
  double r = 0;
  double t = 0;
  int df = 0;
  double p = 1;
};
// The upper triangle (without the diagonal) of a k x k correlation matrix row by row and n: each
// pair's correlation given all the other variables, with t on n - k degrees of freedom.
Calculated<std::vector<PartialCorrelation>> PartialCorrelations(const std::vector<double>& upper, int k,
                                                                double n, int sides);

struct ClassedStatistics {
  double n = 0;
  double mean = 0;
  double sd = 0;
  double q1 = 0;
  double median = 0;
  double q3 = 0;
};
// Class limits L1 < L2 < ... (k + 1 of them) and the k counts of the classes [L_i, L_i+1): mean and
// SD from the class midpoints, quartiles by linear interpolation within their class.
Calculated<ClassedStatistics> ClassedDataStatistics(const std::vector<double>& limits,
                                                    const std::vector<double>& counts);

}  // namespace veltrix
