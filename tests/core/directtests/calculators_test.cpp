/*
 * Checks the numerical calculators directly, without dialogs, against reference values from R.
 * Each calculator returns a Calculated<T> that holds either its result or a refusal message.
 * value() unpacks a result and message() unpacks a refusal, so each test can compare results
 * within kTolerance or compare the refusal text. Cases cover paired t tests, contingency tables
 * and the choice of test for them, odds ratios, sample sizes, partial correlations and statistics
 * of classed data.
 */
#include "core/directtests/calculators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/base/win1252.h"

namespace veltrix {
namespace {

using namespace veltrix::literals;

// Expected values come from R (tests/data/calculators/calculator_cases.R, printed with 15 digits):
// pt, chisq.test, fisher.test, power.t.test, power.prop.test, the partial correlations from solve() of
// the correlation matrix, and the grouped-data formulas evaluated by hand in that script.
constexpr double kTolerance = 1e-10;

// Records a refusal as a test failure and then returns a static default T, so the caller's checks
// run on zero values instead of reading a result that is absent.
template <class T>
const T& value(const Calculated<T>& c) {
  if (const auto* message = std::get_if<std::string>(&c)) ADD_FAILURE() << "refused: " << *message;
  static const T empty{};
  const T* v = std::get_if<T>(&c);
  return v ? *v : empty;
}

// Gives the refusal text, or "(computed)" when a result came back, so a single EXPECT_EQ or
// EXPECT_NE covers both outcomes.
template <class T>
std::string message(const Calculated<T>& c) {
  const auto* m = std::get_if<std::string>(&c);
  return m ? *m : std::string("(computed)");
}

TEST(CalculatorsTest, PairedTFromTheMeanDifference) {
  // t = 1.2 / (2.5 / sqrt(20)); pt(t, 19, lower.tail = FALSE), doubled for two sides.
  const PairedTResult one = value(PairedTFromSummary(1.2, 2.5, 20, 1));
  // The arguments are mean difference, SD of the differences, n and sides; df is 20 - 1 = 19, and
  // one side gives p 0.02247.
  EXPECT_NEAR(one.t, 2.1466252583997978, kTolerance);
  EXPECT_EQ(one.df, 19);
  EXPECT_NEAR(one.p, 0.0224733525725545, kTolerance);
  // Two sides double the one-sided p.
  EXPECT_NEAR(value(PairedTFromSummary(1.2, 2.5, 20, 2)).p, 0.0449467051451090, kTolerance);
}

TEST(CalculatorsTest, ContingencyTablesFollowTheFourFoldRules) {
  struct Case {
    std::vector<double> cells;
    int rows, columns;
    ContingencyTestKind kind;
    // A chiSquare of -1 marks a Fisher case, whose statistic is not compared.
    double chiSquare, p;
    int df;
  };
  // The 3 x 3 table gets the chi-square test with (3 - 1) * (3 - 1) = 4 d.f.; the 2 x 2 tables get
  // the four-fold test, its Yates form or Fisher's test according to their total N, as the case
  // comments give it.
  const Case cases[] = {
      // chisq.test(matrix(c(12,5,9,7,15,4,3,8,11), 3, byrow = TRUE), correct = FALSE)
      {{12, 5, 9, 7, 15, 4, 3, 8, 11},
       3,
       3,
       ContingencyTestKind::ChiSquare,
       13.90650258832077,
       0.00759951779841451,
       4},
      // N = 280 > 250: chisq.test(matrix(c(80,60,50,90), 2, byrow = TRUE), correct = FALSE)
      {{80, 60, 50, 90}, 2, 2, ContingencyTestKind::FourFold, 12.9230769230769, 3.24555919136877e-04, 1},
      // N = 215: chisq.test(matrix(c(60,40,45,70), 2, byrow = TRUE)) (Yates)
      {{60, 40, 45, 70}, 2, 2, ContingencyTestKind::FourFoldYates, 8.50701745718050, 0.00353779452229946, 1},
      // N = 26: fisher.test(matrix(c(3,9,10,4), 2, byrow = TRUE), alternative = "less")
      {{3, 9, 10, 4}, 2, 2, ContingencyTestKind::Fisher, -1, 0.0235899851931619, 1},
      // the same table mirrored: the tail on the other side is the same sum
      {{10, 4, 3, 9}, 2, 2, ContingencyTestKind::Fisher, -1, 0.0235899851931619, 1},
  };
  for (const Case& c : cases) {
    const ContingencyResult r = value(ContingencyTest(c.cells, c.rows, c.columns));
    // Each message names the first cell, so a failing case can be told apart from the others.
    EXPECT_EQ(r.kind, c.kind) << c.cells[0];
    EXPECT_EQ(r.df, c.df) << c.cells[0];
    if (c.chiSquare >= 0) {
      EXPECT_NEAR(r.chiSquare, c.chiSquare, 1e-9) << c.cells[0];
    }
    // A tolerance relative to p, with a floor of 1e-12, keeps the check meaningful for a p as
    // small as 3e-4.
    EXPECT_NEAR(r.p, c.p, 1e-12 + kTolerance * c.p) << c.cells[0];
  }
}

TEST(CalculatorsTest, TablesThatCannotBeTestedAreRefused) {
  // Cells are read row by row: here the rows are 1 2, 0 0 and 3 4, and the empty row is named by
  // its 1-based number.
  EXPECT_EQ(message(ContingencyTest({1, 2, 0, 0, 3, 4}, 3, 2)), "Zeile 2 ist leer!");
  // The rows 0 2 and 0 3 leave column 1 empty.
  EXPECT_EQ(message(ContingencyTest({0, 2, 0, 3}, 2, 2)), "Spalte 1 ist leer!");
  // Counts must be whole numbers of at least 0, so 2.5 and -2 are both refused with the same
  // message.
  EXPECT_EQ(message(ContingencyTest({1, 2.5, 3, 4}, 2, 2)), "Unzulässige Eingabe"_w);
  EXPECT_EQ(message(ContingencyTest({1, -2, 3, 4}, 2, 2)), "Unzulässige Eingabe"_w);
  // A single row is refused even though its cells are valid.
  EXPECT_EQ(message(ContingencyTest({1, 2, 3}, 1, 3)), "Mindestens 2 Zeilen und 2 Spalten eingeben!");
  // Up to 8 x 15 either way round: 2 x 9 and 15 x 2 are tables, 9 x 9 and 16 x 2 are not.
  EXPECT_EQ(message(ContingencyTest(std::vector<double>(2 * 9, 1), 2, 9)), "(computed)");
  EXPECT_EQ(message(ContingencyTest(std::vector<double>(15 * 2, 1), 15, 2)), "(computed)");
  // 9 x 9 exceeds 8 in either orientation, and 16 rows exceed 15.
  for (const auto& [rows, columns] : {std::pair{9, 9}, std::pair{16, 2}})
    EXPECT_EQ(message(ContingencyTest(std::vector<double>(static_cast<std::size_t>(rows * columns), 1), rows,
                                      columns)),
              "Höchstens 8 x 15 Felder (Zeilen x Spalten oder Spalten x Zeilen)!"_w);
}

TEST(CalculatorsTest, OddsRatioAndRelativeRiskWithLogIntervals) {
  // a = 20, b = 80, c = 10, d = 90: OR = 2.25, RR = 2; exp(log(x) +- qnorm(0.975) * se).
  const OddsRatioResult r = value(OddsRatioAndRisk(20, 80, 10, 90, 0.05));
  // OR = (20 * 90) / (80 * 10) = 2.25 and RR = (20 / 100) / (10 / 100) = 2; the last argument is
  // the alpha of the intervals.
  EXPECT_FALSE(r.haldane);
  EXPECT_NEAR(r.oddsRatio.value, 2.25, kTolerance);
  EXPECT_NEAR(r.oddsRatio.low, 0.994294892281507, kTolerance);
  EXPECT_NEAR(r.oddsRatio.high, 5.091547828817265, kTolerance);
  EXPECT_NEAR(r.relativeRisk.value, 2, kTolerance);
  EXPECT_NEAR(r.relativeRisk.low, 0.986563206731782, kTolerance);
  EXPECT_NEAR(r.relativeRisk.high, 4.054479198804627, kTolerance);
  // 5 10 0 12 has a zero cell: 0.5 added to each (5.5 10.5 0.5 12.5).
  const OddsRatioResult h = value(OddsRatioAndRisk(5, 10, 0, 12, 0.05));
  // The corrected cells give OR = (5.5 * 12.5) / (10.5 * 0.5) = 68.75 / 5.25 = 13.095; haldane
  // reports that the correction was applied.
  EXPECT_TRUE(h.haldane);
  EXPECT_NEAR(h.oddsRatio.value, 13.09523809523809, 1e-9);
  EXPECT_NEAR(h.oddsRatio.low, 0.64608337673604, 1e-9);
  EXPECT_NEAR(h.oddsRatio.high, 265.42280291640463, 1e-8);
  // A single non-integer count refuses the whole table.
  EXPECT_EQ(message(OddsRatioAndRisk(1, 2, 3, 4.5, 0.05)), "Unzulässige Eingabe"_w);
}

TEST(CalculatorsTest, SampleSizesEqualRsRoundedUp) {
  struct Case {
    double diff, sd, alpha;
    int sides;
    double power;
    bool paired;
    long long n;  // ceiling(power.t.test(...)$n)
  };
  const Case cases[] = {
      {1, 2, 0.05, 2, 0.8, false, 64},     // delta = 1, sd = 2
      {0.5, 1, 0.01, 1, 0.9, false, 106},  // alternative = "one.sided"
      {1, 2, 0.05, 2, 0.8, true, 34},      // type = "paired"
      {3, 1, 0.05, 2, 0.8, true, 4},
  };
  // The arguments are difference, SD, alpha, sides, power and whether the samples are paired; n is
  // compared exactly, since it is rounded up.
  for (const Case& c : cases)
    EXPECT_EQ(value(TTestSampleSize(c.diff, c.sd, c.alpha, c.sides, c.power, c.paired)).n, c.n) << c.n;
  // ceiling(power.prop.test(p1 = 0.3, p2 = 0.5, power = 0.8)$n) = 93; one-sided 0.1 vs 0.15 at 0.9: 748.
  EXPECT_EQ(value(ProportionsSampleSize(0.3, 0.5, 0.05, 2, 0.8)).n, 93);
  EXPECT_EQ(value(ProportionsSampleSize(0.1, 0.15, 0.05, 1, 0.9)).n, 748);
}

TEST(CalculatorsTest, SampleSizesRefuseImpossibleInputs) {
  // Refused in turn: alpha 0, power 1, no difference, SD 0, a required n beyond the limit, equal
  // proportions and a proportion of 0.
  EXPECT_NE(message(TTestSampleSize(1, 2, 0, 2, 0.8, false)), "(computed)");
  EXPECT_NE(message(TTestSampleSize(1, 2, 0.05, 2, 1, false)), "(computed)");
  EXPECT_NE(message(TTestSampleSize(0, 2, 0.05, 2, 0.8, false)), "(computed)");
  EXPECT_NE(message(TTestSampleSize(1, 0, 0.05, 2, 0.8, true)), "(computed)");
  EXPECT_NE(message(TTestSampleSize(1e-6, 1e6, 0.05, 2, 0.8, true)), "(computed)") << "n above 1e7";
  EXPECT_NE(message(ProportionsSampleSize(0.3, 0.3, 0.05, 2, 0.8)), "(computed)");
  EXPECT_NE(message(ProportionsSampleSize(0, 0.3, 0.05, 2, 0.8)), "(computed)");
}

TEST(CalculatorsTest, PartialCorrelationsFromTheInverseMatrix) {
  // R = (1 .5 .3 / .5 1 .4 / .3 .4 1), P = solve(R), pr = -P_ij / sqrt(P_ii P_jj), n = 50, df 47.
  const auto r = value(PartialCorrelations({0.5, 0.3, 0.4}, 3, 50, 2));
  // One result per pair, in the order (1,2), (1,3), (2,3), as the check of r[1] confirms; df is 50
  // - 3 = 47 for 3 variables and 50 cases.
  ASSERT_EQ(r.size(), 3u);
  const double expected[][3] = {{0.434633560328094, 3.30854221869742, 0.00180480161972524},
                                {0.125988157669742, 0.870669004920373, 0.3883603704663233},
                                {0.302613766334401, 2.176672512300932, 0.03456281281207384}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(r[i].r, expected[i][0], kTolerance) << i;
    EXPECT_NEAR(r[i].t, expected[i][1], 1e-9) << i;
    EXPECT_EQ(r[i].df, 47);
    EXPECT_NEAR(r[i].p, expected[i][2], 1e-12) << i;
  }
  EXPECT_EQ(r[1].first, 1);
  EXPECT_EQ(r[1].second, 3);
  // x3 = x1 + x2 exactly for standardised variables with r12 = -0.5: r13 = r23 = 0.5.
  EXPECT_EQ(message(PartialCorrelations({-0.5, 0.5, 0.5}, 3, 50, 2)),
            "Die Korrelationsmatrix ist singulär!"_w);
  // The singular case above has determinant 1 - 3 * 0.25 + 2 * (-0.5) * 0.5 * 0.5 = 0; this one
  // has 1 - 3 * 0.81 + 2 * 0.9 * (-0.9) * 0.9 = -2.888, so it is no correlation matrix.
  EXPECT_NE(message(PartialCorrelations({0.9, -0.9, 0.9}, 3, 50, 2)), "(computed)")
      << "not positive definite";
  // With n equal to k, no degrees of freedom are left.
  EXPECT_NE(message(PartialCorrelations({0.5, 0.3, 0.4}, 3, 3, 2)), "(computed)") << "n must exceed k";
}

TEST(CalculatorsTest, ClassedDataByInterpolationWithinTheClass) {
  // Limits 0 10 20 30 40, counts 5 15 20 10: N = 50, mean 22, SD 9.0913729009699, quartiles 15, 22.5,
  // 28.75 (by hand in calculator_cases.R).
  const ClassedStatistics s = value(ClassedDataStatistics({0, 10, 20, 30, 40}, {5, 15, 20, 10}));
  EXPECT_EQ(s.n, 50);
  // Class midpoints 5, 15, 25 and 35 give the mean (25 + 225 + 500 + 350) / 50 = 22.
  EXPECT_NEAR(s.mean, 22, kTolerance);
  EXPECT_NEAR(s.sd, 9.0913729009699, 1e-12);
  // Q1 is case 12.5, which falls in class 10 to 20 after 5 earlier cases: 10 + 10 * 7.5 / 15 = 15.
  EXPECT_NEAR(s.q1, 15, kTolerance);
  // The median is case 25, which falls in class 20 to 30 after 20 earlier cases: 20 + 10 * 5 / 20
  // = 22.5.
  EXPECT_NEAR(s.median, 22.5, kTolerance);
  EXPECT_NEAR(s.q3, 28.75, kTolerance);
  // Limits must rise, counts must be whole and not negative, and k classes need k + 1 limits.
  EXPECT_EQ(message(ClassedDataStatistics({0, 20, 10}, {1, 2})),
            "Die Klassengrenzen müssen aufsteigend sein!"_w);
  EXPECT_EQ(message(ClassedDataStatistics({0, 10, 20}, {1, -2})),
            "Die Häufigkeiten müssen ganze Zahlen ab 0 sein!"_w);
  EXPECT_EQ(message(ClassedDataStatistics({0, 10, 20}, {1, 2.5})),
            "Die Häufigkeiten müssen ganze Zahlen ab 0 sein!"_w);
  EXPECT_EQ(message(ClassedDataStatistics({0, 10, 20}, {1})), "Zu k Klassen gehören k+1 Klassengrenzen!"_w);
}

}  // namespace
}  // namespace veltrix
