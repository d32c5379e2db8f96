/*
 * Computes the calculators' numbers from already parsed values. Each public function first checks
 * its input and returns a refusing message string in place of a result when the values do not fit,
 * then derives its statistics. p-values and quantiles come from DistributionAt,
 * DistributionQuantile and NoncentralTUpper, reached through the two helpers in the anonymous
 * namespace. The functions share no state, so they can be called in any order.
 */
#include "core/directtests/calculators.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/base/win1252.h"
#include "core/stats/exact_distributions.h"
#include "core/stats/fisher_exact.h"
#include "core/stats/matrix.h"

namespace veltrix {
namespace {

using namespace veltrix::literals;

// Upper bound on n for the paired t summary and both sample-size functions; a sample size beyond
// it is refused with a message instead of returned.
constexpr double kLargestSampleSize = 1e7;

std::optional<double> quantile(DistributionKind kind, double a, double b, double p) {
  return DistributionQuantile({kind, a, b, 0}, p);
}

// P(T > t) or, two-sided, P(|T| > |t|), for t with df degrees of freedom.
std::optional<double> tTail(double t, double df, int sides) {
  // One-sided, t keeps its sign, so a negative t gives an upper tail above 0.5. Two-sided, the
  // tail at |t| is doubled and capped at 1, so rounding cannot push p above 1.
  const auto v = DistributionAt({DistributionKind::T, df, 0, 0}, sides == 1 ? t : std::fabs(t));
  if (!v) return std::nullopt;
  return sides == 1 ? v->upper : std::min(1.0, 2 * v->upper);
}

std::string noValue() {
  return std::string("Mit diesen Werten ist keine Berechnung möglich!"_w);
}

// Open interval, so 0 and 1 are refused; a normal quantile at either end would be infinite.
bool validProbability(double p) {
  return p > 0 && p < 1;
}

}  // namespace

Calculated<PairedTResult> PairedTFromSummary(double meanDiff, double sd, double n, int sides) {
  // The negated comparison !(sd > 0) also refuses NaN, which fails every comparison.
  if (!(sd > 0) || !std::isfinite(sd) || !std::isfinite(meanDiff))
    return std::string("SD muß größer 0 sein!"_w);
  // The floor test refuses fractional N such as 2.5, and the cap keeps the int cast for df in
  // range.
  if (!(n >= 2) || n != std::floor(n) || n > kLargestSampleSize)
    return std::string("N muß eine ganze Zahl ab 2 sein!"_w);
  PairedTResult r;
  // t is the mean difference over its standard error; meanDiff 2, sd 4, n 16 gives 2 / (4 / 4) = 2
  // on 15 df.
  r.t = meanDiff / (sd / std::sqrt(n));
  r.df = static_cast<int>(n) - 1;
  const auto p = tTail(r.t, r.df, sides);
  if (!p || !std::isfinite(r.t)) return noValue();
  r.p = *p;
  return r;
}

Calculated<ContingencyResult> ContingencyTest(const std::vector<double>& cells, int rows, int columns) {
  // The count must equal rows * columns exactly, so a short or long list is refused before any
  // cell is indexed.
  if (rows < 2 || columns < 2 || cells.size() != static_cast<std::size_t>(rows * columns))
    return std::string("Mindestens 2 Zeilen und 2 Spalten eingeben!");
  // 8 x 15 and 15 x 8 pass, but 9 x 9 fails because its shorter side exceeds 8.
  if (std::max(rows, columns) > kMaxTableLongSide || std::min(rows, columns) > kMaxTableShortSide)
    return std::string("Höchstens 8 x 15 Felder (Zeilen x Spalten oder Spalten x Zeilen)!"_w);
  std::vector<double> rowSum(static_cast<std::size_t>(rows)), columnSum(static_cast<std::size_t>(columns));
  ContingencyResult r;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) {
      const double o = cells[static_cast<std::size_t>(i * columns + j)];
      // Every cell must be a whole count of at least 0; NaN fails the negated test.
      if (!(o >= 0) || o != std::floor(o) || o > 1e9) return std::string("Unzulässige Eingabe"_w);
      rowSum[static_cast<std::size_t>(i)] += o;
      columnSum[static_cast<std::size_t>(j)] += o;
      r.n += o;
    }
  // An empty row or column would give expected counts of 0 and divide by zero below, so every e
  // there is positive.
  for (int i = 0; i < rows; ++i)
    if (rowSum[static_cast<std::size_t>(i)] == 0) return "Zeile " + std::to_string(i + 1) + " ist leer!";
  for (int j = 0; j < columns; ++j)
    if (columnSum[static_cast<std::size_t>(j)] == 0) return "Spalte " + std::to_string(j + 1) + " ist leer!";
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) {
      // Expected count = row total * column total / N; row 30, column 40, N 100 gives 12.
      const double e = rowSum[static_cast<std::size_t>(i)] * columnSum[static_cast<std::size_t>(j)] / r.n;
      const double o = cells[static_cast<std::size_t>(i * columns + j)];
      r.expected.push_back(e);
      r.chiSquare += (o - e) * (o - e) / e;
    }
  r.df = (rows - 1) * (columns - 1);
  // Only a 2 x 2 table has df 1, so cells[0..3] are a b in row 1 and c d in row 2.
  if (r.df == 1) {
    const double a = cells[0], b = cells[1], c = cells[2], d = cells[3];
    // Above 250 cases the plain statistic computed above stays.
    if (r.n > 250) {
      r.kind = ContingencyTestKind::FourFold;
    } else if (r.n > 200) {
      r.kind = ContingencyTestKind::FourFoldYates;
      // Yates subtracts N/2 from |ad - bc|, floored at 0, so a nearly balanced table gives
      // chi-square 0 rather than a spurious positive value.
      const double diff = std::max(std::fabs(a * d - b * c) - r.n / 2, 0.0);
      r.chiSquare = r.n * diff * diff / (rowSum[0] * rowSum[1] * columnSum[0] * columnSum[1]);
    } else {
      // The early return skips the chi-square tail, leaving chiSquare at its uncorrected value.
      r.kind = ContingencyTestKind::Fisher;
      // The same one-tailed sum as the frequency tables give for a four-fold table.
      r.p = FisherExactTest(a, b, c, d);
      return r;
    }
  }
  const auto v = DistributionAt({DistributionKind::ChiSquare, static_cast<double>(r.df), 0, 0}, r.chiSquare);
  if (!v) return noValue();
  r.p = v->upper;
  return r;
}

Calculated<OddsRatioResult> OddsRatioAndRisk(double a, double b, double c, double d, double alpha) {
  for (double v : {a, b, c, d})
    if (!(v >= 0) || v != std::floor(v) || v > 1e9) return std::string("Unzulässige Eingabe"_w);
  if (!validProbability(alpha)) return noValue();
  OddsRatioResult r;
  // A zero cell would make a ratio or its log infinite, so 0.5 is added to all four cells and the
  // result records it.
  if (a == 0 || b == 0 || c == 0 || d == 0) {
    r.haldane = true;
    a += 0.5;
    b += 0.5;
    c += 0.5;
    d += 0.5;
  }
  // Two-sided normal quantile: alpha 0.05 asks for 0.975, about 1.96.
  const auto z = quantile(DistributionKind::Normal, 0, 1, 1 - alpha / 2);
  if (!z) return noValue();
  // The interval is symmetric on the log scale, value * exp(±z * se), so it is asymmetric around
  // the ratio itself.
  const auto interval = [&](double value, double se) {
    return RatioWithInterval{value, std::exp(std::log(value) - *z * se), std::exp(std::log(value) + *z * se),
                             true};
  };
  // With a = b = c = d = 10 the odds ratio is 1 and se = sqrt(0.4) ≈ 0.632.
  r.oddsRatio = interval(a * d / (b * c), std::sqrt(1 / a + 1 / b + 1 / c + 1 / d));
  r.relativeRisk =
      interval((a / (a + b)) / (c / (c + d)), std::sqrt(1 / a - 1 / (a + b) + 1 / c - 1 / (c + d)));
  return r;
}

Calculated<SampleSizeResult> TTestSampleSize(double diff, double sd, double alpha, int sides, double power,
                                             bool paired) {
  if (!validProbability(alpha) || !validProbability(power))
    return std::string("Wahrscheinlichkeiten müssen zwischen 0 und 1 liegen!"_w);
  if (!(sd > 0) || !std::isfinite(sd)) return std::string("SD muß größer 0 sein!"_w);
  if (diff == 0 || !std::isfinite(diff)) return std::string("Die Differenz darf nicht 0 sein!");
  // Paired uses one sample: df = n - 1 and noncentrality sqrt(n) * effect. Independent uses df =
  // 2(n - 1) and sqrt(n/2) * effect.
  const double samples = paired ? 1 : 2;
  const double effect = std::fabs(diff) / sd;
  // The power at a real n, or nothing where the distributions fail.
  const auto powerAt = [&](double n) -> std::optional<double> {
    const double df = (n - 1) * samples;
    // The critical t sits at 1 - alpha one-sided or 1 - alpha/2 two-sided.
    const auto critical = quantile(DistributionKind::T, df, 0, 1 - alpha / (sides == 1 ? 1 : 2));
    if (!critical) return std::nullopt;
    return NoncentralTUpper(*critical, df, std::sqrt(n / samples) * effect);
  };
  double low = 2, high = kLargestSampleSize;
  const auto atLow = powerAt(low);
  const auto atHigh = powerAt(high);
  if (!atLow || !atHigh) return noValue();
  // If even n = 2 reaches the power, that smallest n is returned directly.
  if (*atLow >= power) return SampleSizeResult{low, 2};
  if (*atHigh < power) return std::string("Die Fallzahl ist größer als 10000000!"_w);
  // Bisection keeps power(low) < power <= power(high). It stops after 200 halvings or once the
  // interval is narrower than 1e-9 of high.
  for (int i = 0; i < 200 && high - low > 1e-9 * high; ++i) {
    const double mid = (low + high) / 2;
    const auto v = powerAt(mid);
    if (!v) return noValue();
    (*v < power ? low : high) = mid;
  }
  // The 1e-7 slack lets 12.00000001 round to 12 rather than 13.
  return SampleSizeResult{high, static_cast<long long>(std::ceil(high - 1e-7))};
}

Calculated<SampleSizeResult> ProportionsSampleSize(double p1, double p2, double alpha, int sides,
                                                   double power) {
  if (!validProbability(p1) || !validProbability(p2) || !validProbability(alpha) || !validProbability(power))
    return std::string("Wahrscheinlichkeiten müssen zwischen 0 und 1 liegen!"_w);
  if (p1 == p2) return std::string("Die Anteile dürfen nicht gleich sein!"_w);
  const auto za = quantile(DistributionKind::Normal, 0, 1, 1 - alpha / (sides == 1 ? 1 : 2));
  const auto zb = quantile(DistributionKind::Normal, 0, 1, power);
  if (!za || !zb) return noValue();
  const double q1 = 1 - p1, q2 = 1 - p2;
  // (p1 + p2)(q1 + q2)/2 equals 2 p̄ q̄ for the mean proportion, the pooled variance under the
  // hypothesis.
  const double root = *za * std::sqrt((p1 + p2) * (q1 + q2) / 2) + *zb * std::sqrt(p1 * q1 + p2 * q2);
  const double n = root * root / ((p1 - p2) * (p1 - p2));
  if (!std::isfinite(n) || n > kLargestSampleSize)
    return std::string("Die Fallzahl ist größer als 10000000!"_w);
  // Never fewer than 2 per group, even when the formula gives less.
  return SampleSizeResult{n, std::max(2LL, static_cast<long long>(std::ceil(n - 1e-7)))};
}

Calculated<std::vector<PartialCorrelation>> PartialCorrelations(const std::vector<double>& upper, int k,
                                                                double n, int sides) {
  // The triangle holds k(k - 1)/2 values; k = 4 needs 6.
  if (k < 3 || k > kMaxPartialVariables || upper.size() != static_cast<std::size_t>(k * (k - 1) / 2))
    return std::string("Mindestens 3 Variablen eingeben!");
  // n > k keeps df = n - k at 1 or more.
  if (!(n > k) || n != std::floor(n) || n > 1e9)
    return std::string("N muß eine ganze Zahl größer "_w) + std::to_string(k) + " sein!";
  // The matrix is used 1-based; the loops fill rows and columns 1..k and mirror each value across
  // the diagonal.
  Matrix m;
  std::size_t next = 0;
  for (int i = 1; i <= k; ++i) {
    m[i][i] = 1;
    for (int j = i + 1; j <= k; ++j) {
      const double r = upper[next++];
      if (!(r > -1 && r < 1)) return std::string("Korrelationen müssen zwischen -1 und 1 liegen!"_w);
      m[i][j] = m[j][i] = r;
    }
  }
  // A rank below k means some variable is a linear combination of the others, so the inverse is
  // unusable.
  const MatInverse inverted = MatInvert(m, k);
  if (inverted.rank < k) return std::string("Die Korrelationsmatrix ist singulär!"_w);
  const Matrix& inv = inverted.inverse;
  std::vector<PartialCorrelation> result;
  const int df = static_cast<int>(n) - k;
  for (int i = 1; i <= k; ++i) {
    // A matrix that is no correlation matrix (not positive definite) shows as a diagonal below 1.
    if (!(inv[i][i] >= 1 - 1e-12)) return std::string("Die Korrelationsmatrix ist nicht positiv definit!");
    for (int j = i + 1; j <= k; ++j) {
      // The partial correlation of i and j given the rest is -inv[i][j] / sqrt(inv[i][i] *
      // inv[j][j]).
      PartialCorrelation p{i, j, -inv[i][j] / std::sqrt(inv[i][i] * inv[j][j]), 0, df, 1};
      if (!(std::fabs(p.r) < 1)) return std::string("Die Korrelationsmatrix ist singulär!"_w);
      // t = r * sqrt(df / (1 - r²)); the check above keeps the denominator positive.
      p.t = p.r * std::sqrt(df / (1 - p.r * p.r));
      const auto tail = tTail(p.t, df, sides);
      if (!tail) return noValue();
      p.p = *tail;
      result.push_back(p);
    }
  }
  return result;
}

Calculated<ClassedStatistics> ClassedDataStatistics(const std::vector<double>& limits,
                                                    const std::vector<double>& counts) {
  if (counts.empty() || limits.size() != counts.size() + 1)
    return std::string("Zu k Klassen gehören k+1 Klassengrenzen!"_w);
  // Limits must be finite, bounded and strictly ascending, so every class has a positive width.
  for (std::size_t i = 0; i < limits.size(); ++i) {
    if (!std::isfinite(limits[i]) || std::fabs(limits[i]) > 1e15) return std::string("Unzulässige Eingabe"_w);
    if (i > 0 && !(limits[i] > limits[i - 1]))
      return std::string("Die Klassengrenzen müssen aufsteigend sein!"_w);
  }
  ClassedStatistics s;
  double sum = 0;
  for (double c : counts) {
    if (!(c >= 0) || c != std::floor(c) || c > 1e12)
      return std::string("Die Häufigkeiten müssen ganze Zahlen ab 0 sein!"_w);
    s.n += c;
  }
  // At least two cases, because the SD divides by n - 1.
  if (s.n < 2) return std::string("Mindestens 2 Fälle eingeben!"_w);
  // Each class counts at its midpoint for both the mean and the SD.
  for (std::size_t i = 0; i < counts.size(); ++i) sum += counts[i] * (limits[i] + limits[i + 1]) / 2;
  s.mean = sum / s.n;
  double squares = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const double d = (limits[i] + limits[i + 1]) / 2 - s.mean;
    squares += counts[i] * d * d;
  }
  s.sd = std::sqrt(squares / (s.n - 1));
  // Finds the first non-empty class where the running count reaches p * n, then interpolates
  // within it. Limits 0, 10, 20 with counts 4, 6 give a median target of 5, so 10 + (5 - 4)/6 * 10
  // ≈ 11.67.
  const auto quantileAt = [&](double p) {
    const double target = p * s.n;
    double cumulative = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
      if (counts[i] > 0 && cumulative + counts[i] >= target)
        return limits[i] + (target - cumulative) / counts[i] * (limits[i + 1] - limits[i]);
      cumulative += counts[i];
    }
    // Falls back to the top limit when no class reaches the target.
    return limits.back();
  };
  s.q1 = quantileAt(0.25);
  s.median = quantileAt(0.5);
  s.q3 = quantileAt(0.75);
  return s;
}

}  // namespace veltrix
