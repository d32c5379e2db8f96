// Multivariate variance analysis (102) and factor analysis (104), with the reruns of the table
// window's extra buttons. Expected values come from R 4.2 (Debian's r-base-core, run by hand; the
// suite never calls it):
//   variance analysis: summary(manova(Y ~ g), test = "Hotelling-Lawley") for the trace T, F and its
//   degrees of freedom of two groups; u_i = T minus the trace without variable i; the pooled covariance
//   crossprod(residuals(lm(Y ~ g))) / (N - g) and aggregate() for the means. For three groups F and
//   the numerator d.f. are McKeon's approximation worked out by hand from R's T.
//   factor analysis: eigen(cor(X))$values; the communality iteration as a short R script of the same
//   steps (eigen() of the reduced matrix, loadings sqrt(lambda) v, communalities min(sum a^2, 1) into
//   the diagonal); varimax(L, normalize = TRUE, eps = 1e-12) of that script's loadings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/base/win1252.h"
#include "core/output/plain_text.h"
#include "core/procedures/factor_analysis.h"
#include "core/procedures/multivariate.h"
#include "core/procedures/variance_analysis.h"
#include "core/stats/number_format.h"
#include "tests/support/analysis_run_test.h"

namespace veltrix {
namespace {

// The variance-analysis data: A, B, C (D and E unused here) and the group, 6 records a group.
// R: set.seed(7) and rounding, see the header.
const std::vector<std::vector<std::string>> kVaData = {
    {"16.1", "61.9", "6.3", "1"},  {"9.1", "59.2", "4.19", "1"},  {"10.1", "59.6", "5.16", "1"},
    {"10.7", "59.7", "5.61", "1"}, {"9.6", "60.6", "6.52", "1"},  {"9.6", "52.5", "4.6", "1"},
    {"14.5", "63.4", "5.31", "2"}, {"12.8", "58.8", "4.29", "2"}, {"13.3", "60.9", "5.21", "2"},
    {"17.4", "63.7", "5.2", "2"},  {"13.7", "56", "6.95", "2"},   {"18.4", "61.9", "6.19", "2"},
    {"19.1", "59.7", "6", "3"},    {"15.1", "61.2", "6.83", "3"}, {"18.3", "62", "5.64", "3"},
    {"15.4", "59.1", "5.89", "3"}, {"12.7", "55.9", "6.27", "3"}, {"13.9", "56.4", "7.61", "3"},
};

// The factor-analysis data: two factors behind six variables, 30 records (R: set.seed(11)).
const std::vector<std::vector<std::string>> kFaData = {
    {"-1.02", "0.13", "0.67", "-1.9", "-1.17", "-0.78"},
    {"1.2", "-0.59", "-0.64", "-0.6", "-1", "-0.53"},
    {"-1.58", "-0.95", "-0.28", "0.89", "1.15", "-0.13"},
    {"-2.34", "-1.69", "-1.14", "-1.23", "-2.08", "-2.15"},
    {"1.45", "1.49", "0.56", "-1.37", "0.72", "0.22"},
    {"-0.09", "-1.15", "0.24", "0.91", "0.3", "0.01"},
    {"0.93", "2.12", "1.78", "0.66", "-0.46", "-0.38"},
    {"0.09", "-0.06", "1.31", "2.34", "1.44", "2.23"},
    {"-0.35", "0.8", "0.55", "-0.99", "-0.97", "-1.23"},
    {"-0.63", "-1.37", "-1.43", "-0.49", "-0.11", "-0.64"},
    {"-0.6", "-1.09", "-1.24", "-1.63", "-1.66", "-1.72"},
    {"-0.41", "-0.2", "-0.99", "-0.26", "-0.33", "0.17"},
    {"-1.92", "-1.18", "-0.77", "1.18", "1.5", "0.8"},
    {"-0.14", "-0.33", "-1.12", "-0.82", "-0.82", "-1.18"},
    {"-0.59", "-2.39", "-0.96", "0.24", "1.18", "0.12"},
    {"0.09", "0.36", "-0.14", "-0.39", "1.6", "-0.36"},
    {"-0.57", "0.07", "-1.04", "-2.9", "-0.99", "-2.22"},
    {"1.11", "0.28", "-0.38", "0.75", "0.02", "1.39"},
    {"-1.13", "0.17", "-0.43", "0.74", "0.85", "-0.38"},
    {"-0.45", "0.02", "-0.29", "0.2", "0.91", "-0.29"},
    {"-0.71", "-0.18", "-1.24", "1.05", "1.25", "1.23"},
    {"0.14", "0.96", "0.24", "-0.06", "0.93", "-0.21"},
    {"-0.75", "-0.17", "-1.52", "-0.35", "-1.7", "-2.13"},
    {"-0.1", "-1.03", "0.26", "0.66", "1.12", "0.74"},
    {"1.2", "0.03", "0.04", "-0.39", "0.68", "-0.96"},
    {"-0.29", "-0.31", "0.32", "1.07", "0.55", "0.45"},
    {"-0.84", "-0.44", "0.04", "-0.65", "-0.41", "-0.27"},
    {"-0.51", "-0.58", "0.73", "1.01", "0.07", "1.11"},
    {"-0.65", "-0.24", "0.08", "1.93", "0.76", "0.83"},
    {"-1.74", "-0.92", "-0.54", "0.64", "-0.83", "0.35"},
};

// Answers the value dialogs as typed (their texts are preset by the caller), the list with the item
// named in listAnswer, and notes the status texts.
class AnsweringUi : public test::RecordingUi {
 public:
  std::string listAnswer;
  ListRequest lastList;
  std::vector<std::string> statusTexts;

 protected:
  bool doValueDialog(ValueDialog& dialog, int) override { return dialog.check() < 0; }
  int doSelectFromList(const ListRequest& request, int) override {
    lastList = request;
    for (std::size_t i = 0; i < request.items.size(); ++i)
      if (request.items[i] == listAnswer) return static_cast<int>(i);
    return kListCancelled;
  }
  void doOpenCancelDialog(std::string_view message, CancelMode, bool) override {
    statusTexts.emplace_back(message);
  }
  void doProcessPendingInput() override {}
  void doShowCancelValue(CancelMode, double) override {}
  void doCloseCancelDialog() override {}
};

// Six fields of 12 characters (A..F) and the group G in one, right-aligned.
std::string Record(const std::vector<std::string>& values, const std::string& group) {
  std::string line(73, ' ');
  for (std::size_t i = 0; i < values.size() && i < 6; ++i)
    line.replace(12 * i + 12 - values[i].size(), values[i].size(), values[i]);
  line.replace(73 - group.size(), group.size(), group);
  return line;
}

class MultivariateTest : public test::AnalysisRunTestWith<AnsweringUi> {
 protected:
  MultivariateTest() : AnalysisRunTestWith("veltrix-ma") {}
  void SetUp() override {
    AnalysisRunTestWith::SetUp();
    params.reset();
    const char* names[] = {"A", "B", "C", "D", "E", "F", "G"};
    for (int i = 0; i < 6; ++i) params.putVariable(i + 1, names[i], 12 * i + 1, 12);
    params.putVariable(7, names[6], 73, 1);
    params.setVariableCount(7);
    defineGroups("G", 3);
    // Group 4 holds groups 1 and 2: it overlaps both.
    const GroupCompileResult r = CompileGroupDefinition(params, {"G : 1,2"}, "Eins und zwei", "G12");
    ASSERT_TRUE(r.ok) << r.message;
    params.putGroup(4, r.record);
  }

  // The variance-analysis records with a change per record (row index, fields A, B, C, D, group).
  void writeVa(const std::function<void(std::size_t, std::vector<std::string>&, std::string&)>& change = {}) {
    std::vector<std::string> records;
    for (std::size_t i = 0; i < kVaData.size(); ++i) {
      std::vector<std::string> fields(kVaData[i].begin(), kVaData[i].begin() + 3);
      fields.push_back("");
      std::string group = kVaData[i][3];
      if (change) change(i, fields, group);
      records.push_back(Record(fields, group));
    }
    writeRecords(records);
  }
  void writeFa() {
    std::vector<std::string> records;
    for (const auto& row : kFaData) records.push_back(Record(row, "1"));
    writeRecords(records);
  }
  bool va(const std::vector<std::string>& variables, const std::vector<std::string>& groups) {
    tables.ClearTables();
    return analyse(102, {{kVariableBox1, variables}, {kGroupBox1, groups}});
  }
  bool fa(const std::vector<std::string>& variables) {
    tables.ClearTables();
    return analyse(104, {{kVariableBox1, variables}, {kGroupBox1, {"1"}}});
  }
  MultivariateData stored() {
    const std::optional<MultivariateData> data = ReadMultivariateFiles(ui, workFiles);
    EXPECT_TRUE(data.has_value());
    return data.value_or(MultivariateData{});
  }
  std::vector<std::string> lines(int table) const {
    std::vector<std::string> out;
    for (const std::string& line : tables.FetchTable(table).lines)
      out.push_back(TrimBlanks(PlainTextField(line, 120), 0));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }
  bool action(int code, const std::optional<std::string>& answer) {
    return RunMultivariateAction(ui, tables, workFiles, levels, code, answer);
  }
  static bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
};

TEST_F(MultivariateTest, ThreeGroupsGiveRsTraceTheApproximateFAndTheIndispensabilities) {
  writeVa();
  ASSERT_TRUE(va({"A", "B", "C"}, {"1", "2", "3"}));
  const VaResult r = ComputeVarianceAnalysis(stored());
  ASSERT_EQ(r.refusal, VaRefusal::None);
  EXPECT_NEAR(r.test.t, 1.45504521, 1e-7);
  // By hand: F = T (18 - 3 - 3 + 1) / (3 * 2) = 3.152597955; df1 = round(6 * 12 / (18 - 2 - 6)) = 7.
  EXPECT_NEAR(r.test.f, 3.152597955, 1e-7);
  EXPECT_EQ(r.test.df1, 7);
  EXPECT_EQ(r.test.df2, 13);
  const double u[] = {1.051797848, 0.3306646068, 0.1723336386};
  ASSERT_EQ(r.u.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.u[static_cast<std::size_t>(i)], u[i], 1e-7);
  EXPECT_EQ(r.weakest, 2);
  // Pairwise: the test on the two groups alone, exact Hotelling T-squared (R's F, 3 and 8 d.f.).
  const double pairF[] = {2.672850982, 5.74928442, 1.350714093};
  ASSERT_EQ(r.pairs.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(r.pairs[i].test.f, pairF[i], 1e-7);
    EXPECT_EQ(r.pairs[i].test.df1, 3);
    EXPECT_EQ(r.pairs[i].test.df2, 8);
  }
  // The sheets: pooled covariance and means from R, the lines of the analysis.
  EXPECT_EQ(tables.tabDef(1), "00HHHHKov.Matrix");
  EXPECT_EQ(cellOf(1, 2, 2), "6.1544");
  EXPECT_EQ(cellOf(1, 3, 2), "4.208");
  EXPECT_EQ(cellOf(1, 4, 3), "-0.014");
  EXPECT_EQ(tables.tabDef(2), "00HHHHMW-Vektoren");
  EXPECT_EQ(cellOf(2, 2, 2), "10.8667");
  EXPECT_EQ(cellOf(2, 4, 4), "6.3733");
  EXPECT_EQ(cellOf(2, 5, 3), "6");  // the count row
  EXPECT_EQ(tables.tabDef(3), "00HHHHAnalyse");
  const std::vector<std::string> analysis = lines(3);
  EXPECT_TRUE(contains(analysis, std::string("Trennmaß: 1.46"_w)));
  EXPECT_TRUE(
      contains(analysis, TrimBlanks(TestLine(levels, "Testgröße : "_w, 7, 13, -r.test.p, r.test.f), 0)));
  EXPECT_TRUE(contains(analysis, "3. C               0.1723  *"));
  EXPECT_EQ(tables.tabDef(4), "00HHHHPaarw.Vgl.");
  EXPECT_EQ(tables.tabDef(5), "00HHHHHinweis");
  EXPECT_EQ(tables.extraAction(1), kActionReduce);
  EXPECT_EQ(tables.extraCaption(1), "Var.-Red.");
  EXPECT_EQ(tables.extraAction(2), 0);  // nothing to undo yet
}

// Without overlap the whole sample's sums follow from the groups'; they equal those accumulated over
// all records (group 0 holds exactly the records of groups 1..3).
TEST_F(MultivariateTest, TheWholeSampleFollowsFromTheGroups) {
  writeVa();
  ASSERT_TRUE(va({"A", "B", "C"}, {"1", "2", "3"}));
  const MultivariateData derived = stored();
  ASSERT_TRUE(analyse(104, {{kVariableBox1, {"A", "B", "C"}}, {kGroupBox1, {"0"}}}));
  const MultivariateData accumulated = stored();
  EXPECT_EQ(derived.group[0].n, 18);
  EXPECT_EQ(accumulated.group[0].n, 18);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(derived.group[0].mean[i], accumulated.group[0].mean[i], 1e-10);
    for (int j = 1; j <= 3; ++j)
      EXPECT_NEAR(derived.group[0].sscp[i][j], accumulated.group[0].sscp[i][j], 1e-9);
  }
  // R: sum((A - mean(A))^2) / var(A) = 17 in standardised units.
  EXPECT_NEAR(derived.group[0].sscp[1][1], 17, 1e-9);
}

TEST_F(MultivariateTest, TwoGroupsAreHotellingsTest) {
  writeVa();
  ASSERT_TRUE(va({"A", "B", "C"}, {"1", "2"}));
  const VaResult r = ComputeVarianceAnalysis(stored());
  EXPECT_NEAR(r.test.t, 1.002319118, 1e-7);
  EXPECT_NEAR(r.test.f, 2.672850982, 1e-7);
  EXPECT_EQ(r.test.df1, 3);
  EXPECT_EQ(r.test.df2, 8);
}

// The edge cases and the sound rules: each file changes the data a little and says what the analysis
// must give.
TEST_F(MultivariateTest, EdgeCasesOfTheVarianceAnalysis) {
  const double t = 1.45504521;
  struct Case {
    const char* name;
    std::function<void(std::size_t, std::vector<std::string>&, std::string&)> change;
    std::vector<std::string> variables;
    std::vector<std::string> groups;
    std::vector<std::string> notes;  // the refusal on the notes sheet; empty: the analysis runs
    double t;                        // expected trace (when it runs)
    std::vector<std::string> excluded;
  };
  const auto scaleB = [](double factor) {
    return [factor](std::size_t, std::vector<std::string>& f, std::string&) {
      f[1] = FormatDecimals(-12, std::stod(f[1]) * factor);
    };
  };
  const std::string smallGroups1 = std::string("Eine oder mehrere Gruppen beinhalten weniger als 4 Fälle"_w);
  const std::string smallGroups2(std::string("oder Gesamtzahl Fälle zu klein ( < Anz.Grp.+Anz.Var-1)."_w));
  const Case cases[] = {
      {"as it is", nullptr, {"A", "B", "C"}, {"1", "2", "3"}, {}, t, {}},
      {"a group of 3",
       [](std::size_t i, std::vector<std::string>&, std::string& g) {
         if (i >= 15) g = " ";
       },
       {"A", "B", "C"},
       {"1", "2", "3"},
       {smallGroups1, smallGroups2, "Keine Auswertung!"},
       0,
       {}},
      {"records in two groups",
       nullptr,
       {"A", "B", "C"},
       {"1", "4"},
       {std::string("Gruppenüberschneidung"_w), "Keine Auswertung!"},
       0,
       {}},
      // D a copy of A: the second of the two goes, the rest is the analysis of A, B, C.
      {"two identical variables",
       [](std::size_t, std::vector<std::string>& f, std::string&) { f[3] = f[0]; },
       {"A", "B", "C", "D"},
       {"1", "2", "3"},
       {},
       t,
       {"D"}},
      {"identical variables first",
       [](std::size_t, std::vector<std::string>& f, std::string&) { f[3] = f[0]; },
       {"D", "A", "B", "C"},
       {"1", "2", "3"},
       {},
       t,
       {"A"}},
      {"a constant variable",
       [](std::size_t, std::vector<std::string>& f, std::string&) { f[3] = "7"; },
       {"A", "D", "B", "C"},
       {"1", "2", "3"},
       {},
       t,
       {"D"}},
      {"every variable constant",
       [](std::size_t, std::vector<std::string>& f, std::string&) {
         f = {"1", "2", "3", ""};
       },
       {"A", "B", "C"},
       {"1", "2", "3"},
       {"Rang der Kovarianzmatrix < 1 !", "Keine Auswertung!"},
       0,
       {}},
      // Units do not matter: B in units 1e-4 (SD about 0.0003) or 1e4 gives the same analysis.
      {"B times 1e-4", scaleB(1e-4), {"A", "B", "C"}, {"1", "2", "3"}, {}, t, {}},
      {"B times 1e4", scaleB(1e4), {"A", "B", "C"}, {"1", "2", "3"}, {}, t, {}},
      {"A offset by 1e9",
       [](std::size_t, std::vector<std::string>& f, std::string&) {
         f[0] = FormatDecimals(1, std::stod(f[0]) + 1e9);
       },
       {"A", "B", "C"},
       {"1", "2", "3"},
       {},
       t,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeVa(c.change);
    ASSERT_TRUE(va(c.variables, c.groups));
    if (!c.notes.empty()) {
      EXPECT_EQ(lines(5), c.notes);
      for (int k = 1; k <= 4; ++k) EXPECT_TRUE(tables.FetchTable(k).lines.empty());
      EXPECT_EQ(tables.extraAction(1), 0);
      continue;
    }
    const VaResult r = ComputeVarianceAnalysis(stored());
    ASSERT_EQ(r.refusal, VaRefusal::None);
    // The offset changes the stored decimals of A by up to 1e-7 relative to the spread.
    EXPECT_NEAR(r.test.t, c.t, 1e-6 * c.t);
    std::vector<std::string> excluded;
    for (const int v : r.excluded) excluded.push_back(stored().names[static_cast<std::size_t>(v - 1)]);
    EXPECT_EQ(excluded, c.excluded);
    const std::vector<std::string> analysis = lines(3);
    EXPECT_EQ(contains(analysis, std::string("Wegen Multikollinearität ausgeschlossen:"_w)),
              !c.excluded.empty());
    for (const std::string& text : allTexts()) {
      EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
      EXPECT_EQ(text.find("INF"), std::string::npos) << text;
    }
  }
}

// Values at the edge of the six-byte range, a constant 1e15 and a spread of 4 on an offset of 1e11: the
// analysis runs on numbers, and the sheets show no NaN or infinity.
TEST_F(MultivariateTest, ExtremeValuesGiveNumbers) {
  const std::function<void(std::size_t, std::vector<std::string>&, std::string&)> changes[] = {
      [](std::size_t i, std::vector<std::string>& f, std::string&) { f[0] = i % 2 ? "1.7E38" : "-1.7E38"; },
      [](std::size_t i, std::vector<std::string>& f, std::string&) { f[1] = i % 3 ? "1.5E38" : "1E-30"; },
      [](std::size_t, std::vector<std::string>& f, std::string&) { f[2] = "1E15"; },
      [](std::size_t i, std::vector<std::string>& f, std::string&) {
        f[0] = FormatDecimals(0, 1e11 + static_cast<double>(i % 5));
      },
  };
  for (const auto& change : changes) {
    writeVa(change);
    ASSERT_TRUE(va({"A", "B", "C"}, {"1", "2", "3"}));
    ASSERT_NE(tables.table(5), nullptr);
    for (const std::string& text : allTexts()) {
      EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
      EXPECT_EQ(text.find("INF"), std::string::npos) << text;
    }
    const VaResult r = ComputeVarianceAnalysis(stored());
    if (r.refusal == VaRefusal::None) {
      EXPECT_TRUE(std::isfinite(r.test.t));
      EXPECT_TRUE(std::isfinite(r.test.f));
    }
  }
}

// Thirty variables all correlated 0.5: the determinant of the correlation matrix is 15.5 * 0.5^29 =
// 2.9e-8, below the plain inversion's running limit; judged by the pivots the matrix is sound.
TEST_F(MultivariateTest, ThirtyCorrelatedVariablesAreKept) {
  MultivariateData data;
  data.code = 102;
  data.p = 30;
  data.groups = 2;
  for (int i = 1; i <= 30; ++i) {
    data.names.push_back("V" + std::to_string(i));
    data.scale[i] = data.sd[i] = 1;
  }
  data.groupNames = {"G1", "G2"};
  for (int g = 1; g <= 2; ++g) {
    data.group[static_cast<std::size_t>(g)].n = 40;
    for (int i = 1; i <= 30; ++i) {
      data.group[static_cast<std::size_t>(g)].mean[i] = g == 1 ? 0.1 * (i % 3) : 0;
      for (int j = 1; j <= 30; ++j) data.group[static_cast<std::size_t>(g)].sscp[i][j] = i == j ? 39 : 19.5;
    }
  }
  const Matrix correlation = MatCombine(data.group[1].sscp, data.group[1].sscp, 30, 30, 1.0 / 39, 0, 0);
  EXPECT_LT(MatInvert(correlation, 30).rank, 30);  // the plain inversion stops early
  const VaResult r = ComputeVarianceAnalysis(data);
  ASSERT_EQ(r.refusal, VaRefusal::None);
  EXPECT_EQ(r.active.size(), 30u);
  EXPECT_TRUE(r.excluded.empty());
  EXPECT_EQ(r.test.df2, 80 - 2 - 30 + 1);
  EXPECT_TRUE(std::isfinite(r.test.f));
}

TEST_F(MultivariateTest, AReductionEqualsAFreshRunAndUndoingItGivesTheFirstSheets) {
  writeVa();
  ASSERT_TRUE(va({"A", "B", "C"}, {"1", "2", "3"}));
  std::vector<std::vector<std::string>> first;
  for (int k = 1; k <= 4; ++k) first.push_back(lines(k));
  const std::vector<std::string> firstTexts = allTexts();

  // Nothing to undo yet; a variable not in the analysis is refused.
  EXPECT_FALSE(action(kActionUndoReduction, std::nullopt));
  EXPECT_FALSE(action(kActionReduce, std::string("Z")));
  ASSERT_GE(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[ui.messages.size() - 2],
            "error: " + std::string("Diese Folgeauswertung bietet das Ergebnis nicht an."_w));
  // The selection dialog lists the variables; "B" is chosen there.
  ui.listAnswer = "B";
  ASSERT_TRUE(action(kActionReduce, std::nullopt));
  EXPECT_EQ(ui.lastList.caption, "Variablen-Reduktion");
  EXPECT_EQ(ui.lastList.label, std::string("Zu eliminierende Variable auswählen:"_w));
  EXPECT_EQ(ui.lastList.items, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(tables.extraAction(2), kActionUndoReduction);
  EXPECT_EQ(tables.extraCaption(2), std::string("Red. zurück"_w));
  const MultivariateData reduced = stored();
  EXPECT_EQ(reduced.reductions, std::vector<int>{2});
  const VaResult r = ComputeVarianceAnalysis(reduced);
  EXPECT_NEAR(r.test.t, 1.124380603, 1e-7);  // R: the trace of A and C alone
  EXPECT_NEAR(r.test.f, 1.124380603 * 14 / 4, 1e-7);
  EXPECT_EQ(r.test.df1, 4);  // round(4 * 13 / 12)
  std::vector<std::string> afterReduction = lines(3);
  afterReduction.erase(afterReduction.begin() + 1);  // the line naming the reduction

  ASSERT_TRUE(va({"A", "C"}, {"1", "2", "3"}));
  std::vector<std::string> fresh = lines(3);
  EXPECT_EQ(fresh[0], afterReduction[0]);
  // The numbers of the variables differ (C is 3 in the reduced run, 2 in the fresh one); the rest is
  // the same.
  for (std::size_t i = 1; i < fresh.size() && i < afterReduction.size(); ++i)
    if (fresh[i].find(". C") == std::string::npos) {
      EXPECT_EQ(fresh[i], afterReduction[i]);
    }
  EXPECT_EQ(fresh.size(), afterReduction.size());

  // A fresh result reduced by the batch's answer, then undone: the first sheets again.
  ASSERT_TRUE(va({"A", "B", "C"}, {"1", "2", "3"}));
  ui.listAnswer.clear();
  ASSERT_TRUE(action(kActionReduce, std::string("b")));  // the batch's answer, any case
  ASSERT_TRUE(action(kActionUndoReduction, std::nullopt));
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(lines(k), first[static_cast<std::size_t>(k - 1)]);
  EXPECT_EQ(tables.extraAction(2), 0);
  EXPECT_TRUE(stored().reductions.empty());
  // Down to one variable: no further reduction offered.
  ASSERT_TRUE(action(kActionReduce, std::string("A")));
  ASSERT_TRUE(action(kActionReduce, std::string("B")));
  EXPECT_NE(tables.extraAction(1), kActionReduce);
  EXPECT_FALSE(action(kActionReduce, std::string("C")));
}

TEST_F(MultivariateTest, FactorAnalysisFollowsR) {
  writeFa();
  ASSERT_TRUE(fa({"A", "B", "C", "D", "E", "F"}));
  EXPECT_EQ(tables.tabDef(1), "00HHHHKorr.Mat.");
  EXPECT_EQ(tables.tabDef(2), "00HHHHEigenw.");
  // R: eigen(cor(X))$values.
  const double eigenvalues[] = {2.748676, 1.824074, 0.602072, 0.380547, 0.279024, 0.165607};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(cellOf(2, i + 1, 2), FormatDecimals(4, eigenvalues[i - 1])) << i;
  MultivariateData data = stored();
  EXPECT_EQ(data.presetFactors, 2);
  EXPECT_TRUE(ui.statusTexts.empty());  // the complete solution has no iteration

  // The iteration against the R script's steps (maximal change, mean and SD of the residuals).
  const Matrix r = FaCorrelation(data, {1, 2, 3, 4, 5, 6});
  const FaSolution s = FaIteratedSolution(r, 6, 2, 0.02, 0.02);
  const double steps[][3] = {{0.344065, -0.046663, 0.076990},
                             {0.141142, -0.014975, 0.040722},
                             {0.058848, -0.004498, 0.032537},
                             {0.025983, -0.001189, 0.030647},
                             {0.013387, -0.000201, 0.029971}};
  ASSERT_EQ(s.steps.size(), 5u);  // R: the change falls below 0.02 in step 5
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(s.steps[i].maxChange, steps[i][0], 2e-3) << i;
    EXPECT_NEAR(s.steps[i].meanResidual, steps[i][1], 1e-3) << i;
    EXPECT_NEAR(s.steps[i].sdResidual, steps[i][2], 1e-3) << i;
  }

  // Both limits 1e-6, then two factors: R's varimax of the script's loadings, up to the sign and the
  // order of the columns.
  ASSERT_TRUE(action(kActionLimits, std::string("0.000001,0.000001")));
  EXPECT_EQ(tables.tabDef(3), "00HHHHFaktoren");  // nothing rewritten
  EXPECT_EQ(cellOf(3, 1, 2), "Faktor 1");
  EXPECT_EQ(ui.statusTexts.size(), 0u);
  ASSERT_TRUE(action(kActionStartFa, std::string("2")));
  ASSERT_EQ(ui.statusTexts.size(), 1u);
  EXPECT_EQ(ui.statusTexts[0], std::string("Kommunalitäten-Iteration\nVarimax-Rotation"_w));
  const double varimax[6][2] = {{-0.055440922, -0.620258566}, {0.096550428, -0.932283033},
                                {-0.347658746, -0.628160249}, {-0.873364527, 0.033764023},
                                {-0.718551174, -0.120475995}, {-0.936740681, -0.142759087}};
  EXPECT_EQ(tables.tabDef(3), "00HHHHFaktoren");
  std::vector<std::vector<double>> loadings(6, std::vector<double>(2));
  for (int k = 0; k < 6; ++k)
    for (int j = 0; j < 2; ++j)
      loadings[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] = std::stod(cellOf(3, k + 2, j + 2));
  // Match each of our columns with R's column of the largest absolute inner product.
  for (int j = 0; j < 2; ++j) {
    double best = 0;
    int column = 0;
    for (int c = 0; c < 2; ++c) {
      double dot = 0;
      for (int k = 0; k < 6; ++k)
        dot += loadings[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] * varimax[k][c];
      if (std::fabs(dot) > std::fabs(best)) best = dot, column = c;
    }
    const double sign = best < 0 ? -1 : 1;
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(sign * loadings[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)],
                  varimax[k][column], 0.01)
          << k << "," << j;
  }
  const std::vector<std::string> protocol = lines(6);
  EXPECT_EQ(tables.tabDef(6), "00HHHHProtokoll");
  ASSERT_GE(protocol.size(), 3u);
  EXPECT_EQ(protocol[0], std::string("Kommunalitäten-Iteration  ( Limit : 0.000001 ,  Soll SD < 0.189)"_w));
  EXPECT_EQ(tables.FetchTable(6).lines[1], "@z|");
  EXPECT_EQ(stored().factors, 2);
}

TEST_F(MultivariateTest, TheValueDialogsRefuseBadEntries) {
  writeFa();
  ASSERT_TRUE(fa({"A", "B", "C", "D", "E", "F"}));
  const std::string label = "Anzahl Faktoren :\r\n\r\n   ";
  struct Entry {
    int action;
    std::string answer;
    std::string message;
  };
  const Entry entries[] = {
      {kActionStartFa, "0", label + "Wert  < 1"},
      {kActionStartFa, "7", label + "Wert  > 6"},
      {kActionStartFa, "2.5", label + "Wert nicht ganzzahlig"},
      {kActionStartFa, "abc", label + std::string("Unzulässige Eingabe"_w)},
      {kActionStartFa, "00000000000000002", label + std::string("Unzulässige Eingabe"_w)},
      {kActionLimits, "x,0.1", "Limit Varimaxrotation :\r\n\r\n   " + std::string("Unzulässige Eingabe"_w)},
      {kActionLimits, "0.1", "Limit Komm.-Iteration :\r\n\r\n   " + std::string("Unzulässige Eingabe"_w)},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.answer);
    ui.messages.clear();
    EXPECT_FALSE(action(e.action, e.answer));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "error: " + e.message);
  }
  // Limits of 0 run to the caps: 40 steps, and the rotation stops by its criterion or after 101 cycles.
  ASSERT_TRUE(action(kActionLimits, std::string("0,0")));
  ASSERT_TRUE(action(kActionStartFa, std::string("3")));
  const MultivariateData data = stored();
  const FaSolution s = FaIteratedSolution(FaCorrelation(data, {1, 2, 3, 4, 5, 6}), 6, 3, 0, 0);
  EXPECT_EQ(s.steps.size(), 40u);
  EXPECT_LE(s.criteria.size(), 102u);
  for (const std::string& text : allTexts()) EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
}

TEST_F(MultivariateTest, FactorAnalysisRefusals) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> expected;  // the lines of the last sheet
  };
  std::vector<std::vector<std::string>> constant(kFaData.begin(), kFaData.begin() + 10);
  for (auto& row : constant) row[2] = "4";
  std::vector<std::vector<std::string>> huge(kFaData.begin(), kFaData.begin() + 10);
  for (std::size_t i = 0; i < huge.size(); ++i) huge[i][0] = i % 2 ? "1.7E38" : "-1.7E38";
  const Case cases[] = {
      {"three records",
       {kFaData[0], kFaData[1], kFaData[2]},
       {std::string("Weniger als 4 Fälle mit kompletten Angaben"_w), "Keine Auswertung!"}},
      {"a constant variable", constant, {"Variable C ohne Streuung", "Keine Auswertung!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> records;
    for (const auto& row : c.rows) records.push_back(Record(row, "1"));
    writeRecords(records);
    ASSERT_TRUE(fa({"A", "B", "C", "D", "E", "F"}));
    int last = 1;
    while (tables.table(last + 1) != nullptr) ++last;
    EXPECT_EQ(lines(last), c.expected);
    EXPECT_EQ(tables.extraAction(1), 0);
  }
  // Values at the edge of the six-byte range: numbers everywhere, no NaN or INF.
  std::vector<std::string> records;
  for (const auto& row : huge) records.push_back(Record(row, "1"));
  writeRecords(records);
  ASSERT_TRUE(fa({"A", "B", "C", "D", "E", "F"}));
  ASSERT_TRUE(action(kActionStartFa, std::string("2")));
  for (const std::string& text : allTexts()) {
    EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
    EXPECT_EQ(text.find("INF"), std::string::npos) << text;
  }
}

TEST_F(MultivariateTest, DamagedWorkFilesGiveAMessage) {
  writeFa();
  const auto read = [this](const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  struct Damage {
    const char* name;
    int file;
    std::function<void(std::string&)> change;
  };
  const Damage damages[] = {
      {"matrix truncated", kMultivariateMatrixFile, [](std::string& b) { b.resize(b.size() - 1); }},
      {"rows above 31", kMultivariateMatrixFile, [](std::string& b) { b[128] = 40; }},
      {"another tag", kMultivariateMatrixFile, [](std::string& b) { b[0] = 'X'; }},
      {"cases truncated", kMultivariateCaseFile, [](std::string& b) { b.resize(b.size() - 6); }},
      {"cases missing", kMultivariateCaseFile, [](std::string& b) { b.clear(); }},
      {"another k", kMultivariateCaseFile, [](std::string& b) { b[0] = 5; }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    ASSERT_TRUE(fa({"A", "B", "C", "D", "E", "F"}));
    const std::string name = workFiles[static_cast<std::size_t>(d.file)];
    std::string bytes = read(name);
    d.change(bytes);
    writeBytes(name, bytes);
    ui.messages.clear();
    EXPECT_FALSE(action(kActionStartFa, std::string("2")));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("beschädigt"_w), std::string::npos);
  }
}

TEST_F(MultivariateTest, MultipleRegressionReadsTheFileTwiceWithoutAResult) {
  writeVa();
  tables.ClearTables();
  EXPECT_FALSE(analyse(101, {{kVariableBox1, {"A"}}, {kVariableBox2, {"B", "C"}}, {kGroupBox1, {"1"}}}));
  EXPECT_EQ(tables.table(1), nullptr);
  EXPECT_EQ(ui.unexpected, 0);
}

}  // namespace
}  // namespace veltrix
