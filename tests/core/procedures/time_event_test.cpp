// Time-event analysis: Kaplan-Meier, the actuarial life table, the log-rank test and the test at a
// time point.
//
// Reference data (used throughout): group A times 1, 2+, 3, 3, 3+, 5, 6+, 8 and group B times 2, 3,
// 4+, 4, 7, 9+, 10 ("+" censored).
// - Kaplan-Meier S, numbers at risk, events and censored: R 4.2.2 with survival
//   (tests/data/time_event/reference.R),
//   summary(survfit(Surv(t, e) ~ g), censored = TRUE): A at 1, 3, 5, 8: n.risk 8, 6, 3, 1, n.event
//   1, 2, 1, 1, survival 0.875, 0.58333, 0.38889, 0; B at 2, 3, 4, 7, 10: n.risk 7, 6, 5, 3, 1,
//   survival 0.85714, 0.71429, 0.57143, 0.38095, 0.
// - se by hand from S * sqrt((1 - S) / (N - D)) (not Greenwood's): A 0.875 * sqrt(0.125 / 7) =
//   0.11693, 0.58333 * sqrt(0.41667 / 4) = 0.18827, 0.38889 * sqrt(0.61111 / 2) = 0.21497.
// - O and E: survdiff(Surv(t, e) ~ g)$obs = 5, 5 and $exp = 3.991667, 6.008333; chi-square by hand
//   sum((O - E)^2 / E) = 0.42394, p = erfc(sqrt(0.42394 / 2)) = 0.51498 (1 d.f.).
// - Life table over the intervals from 0, 2, 4, 6, every step of the actuarial rule by hand (see the
//   test).
#include "core/procedures/time_event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/analysis/selection_slots.h"
#include "core/base/value_dialog.h"
#include "core/base/win1252.h"
#include "core/datafile/dat_count.h"
#include "core/datafile/params.h"
#include "core/datafile/work_files.h"
#include "core/groups/group_language.h"
#include "core/output/plain_text.h"
#include "core/output/table_layout.h"
#include "core/procedures/families.h"
#include "core/stats/significance.h"
#include "core/stats/text_helpers.h"
#include "tests/support/analysis_run_test.h"
#include "tests/support/class_divisions.h"
#include "tests/support/recording_ui.h"

namespace veltrix {
namespace {

struct CensorCase {
  const char* text;
  bool censored;
};

TEST(TimeEventTest, OnlyALeadingOrTrailingPlusMarksACensoredTime) {
  const CensorCase cases[] = {
      {"12+", true},     {"+12", true}, {" 12+  ", true}, {"12", false},
      {"1.2E+3", false},  // the sign of an exponent
      {"1.2E+", true},   {"", false},   {"+", true},      {"-5", false},
  };
  for (const CensorCase& c : cases) EXPECT_EQ(CensoredByText(c.text), c.censored) << c.text;
}

struct Obs {
  double t, d, c;
};

std::vector<KMPoint> KaplanMeier(double complete, const std::vector<Obs>& times, std::int64_t storeTimes) {
  std::int64_t eventTimes = 0;
  for (const Obs& o : times) eventTimes += o.d > 0 ? 1 : 0;
  KaplanMeierGroup km(complete, eventTimes, storeTimes);
  for (const Obs& o : times) km.add(o.t, o.d, o.c);
  return km.points();
}

TEST(TimeEventTest, KaplanMeierMatchesSurvfitAndTheRowRule) {
  // Group A at its distinct times (the store's times where A has nothing are skipped).
  const std::vector<KMPoint> a =
      KaplanMeier(8, {{1, 1, 0}, {2, 0, 1}, {3, 2, 1}, {4, 0, 0}, {5, 1, 0}, {6, 0, 1}, {8, 1, 0}}, 10);
  ASSERT_EQ(a.size(), 7u);  // the start, four event times and two censored-only times (< 150 times)
  const double time[] = {0, 1, 2, 3, 5, 6, 8};
  const double n[] = {8, 8, 7, 6, 3, 2, 1};
  const double events[] = {0, 1, 0, 2, 1, 0, 1};
  const double censored[] = {0, 0, 1, 1, 0, 1, 0};
  const double s[] = {1, 0.875, 0.875, 0.5833333, 0.3888889, 0.3888889, 0};
  const double se[] = {0, 0.1169268, -1, 0.1882702, 0.2149657, -1, 0};
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].time, time[i]) << i;
    EXPECT_EQ(a[i].atRisk, n[i]) << i;
    EXPECT_EQ(a[i].events, events[i]) << i;
    EXPECT_EQ(a[i].censored, censored[i]) << i;
    EXPECT_NEAR(a[i].survival, s[i], 1e-6) << i;
    if (se[i] >= 0) {
      EXPECT_NEAR(a[i].se, se[i], 1e-6) << i;
    }
  }
  // With 150 distinct times in the store the censored-only times are no points; their counts go to
  // the next point.
  const std::vector<KMPoint> b =
      KaplanMeier(7, {{2, 1, 0}, {3, 1, 0}, {4, 1, 1}, {7, 1, 0}, {9, 0, 1}, {10, 1, 0}}, 150);
  ASSERT_EQ(b.size(), 6u);
  EXPECT_NEAR(b[3].survival, 0.5714286, 1e-6);  // survfit: 0.57143 at 4
  EXPECT_EQ(b[3].atRisk, 5);                    // the censored observation at 4 is still at risk at 4
  EXPECT_EQ(b[3].censored, 1);
  EXPECT_NEAR(b[4].survival, 0.3809524, 1e-6);
  EXPECT_EQ(b[5].atRisk, 1);
  EXPECT_EQ(b[5].censored, 1);  // from 9
  EXPECT_EQ(b[5].survival, 0);
  EXPECT_EQ(b[5].se, 0);  // N - D = 0: no division
}

TEST(TimeEventTest, ManyEventTimesAreThinnedWithoutLosingEvents) {
  for (const int m : {399, 400, 401, 1000, 100000}) {
    KaplanMeierGroup km(m + 10, m, m);
    for (int t = 1; t <= m; ++t) km.add(t, 1, t % 3 == 0 ? 0.0 : 0.0);
    const std::vector<KMPoint>& p = km.points();
    double events = 0;
    for (const KMPoint& k : p) events += k.events;
    EXPECT_EQ(events, m) << m;  // skipped events show in the next point
    EXPECT_LE(p.size(), static_cast<std::size_t>(kCurvePointCapacity)) << m;
    EXPECT_EQ(p.back().time, m) << m;  // thinning ends before the last event time
    if (m < 400) {
      EXPECT_EQ(p.size(), static_cast<std::size_t>(m) + 1);
      continue;
    }
    EXPECT_GE(p.size(), 340u) << m;
    // The first 59 candidates are points.
    for (int i = 1; i <= 59; ++i) EXPECT_EQ(p[static_cast<std::size_t>(i)].time, i);
    // A point after skipped times: N is the number at risk there plus the skipped events.
    for (std::size_t i = 60; i < p.size(); ++i) {
      const double atRiskAtT = m + 10 - (p[i].time - 1);
      EXPECT_EQ(p[i].atRisk, atRiskAtT + (p[i].events - 1)) << m << " " << i;
      EXPECT_TRUE(std::isfinite(p[i].se));
    }
  }
}

TEST(TimeEventTest, ActuarialRowsFollowEachStepByHand) {
  // Group A in the intervals [0,2) [2,4) [4,6) [6,..): events 1, 2, 1, 1, censored 0, 2, 0, 1.
  // Row 1: n 8, S 1, se 0. n' = 8, q = 1/8, S = 0.875, Greenwood 0.125/7, se 0.116927; n = 7.
  // Row 2: n' = 7 - 1 = 6, q = 1/3, S = 0.583333, sum += (1/3)/4 = 0.101190, se 0.185561; n = 3.
  // Row 3: n' = 3, q = 1/3, S = 0.388889, sum += (1/3)/2 = 0.267857, se 0.201269; n = 2.
  // Row 4: n' = 1.5, q = 2/3, S = 0.129630 (not shown: no interval follows).
  const LifeTable a = ActuarialLifeTable(8, {0, 2, 0, 1}, {1, 2, 1, 1});
  ASSERT_EQ(a.rows.size(), 4u);
  const double n[] = {8, 7, 3, 2};
  const double s[] = {1, 0.875, 0.5833333, 0.3888889};
  const double se[] = {0, 0.1169268, 0.1855611, 0.2012690};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(a.rows[i].atRisk, n[i]) << i;
    EXPECT_NEAR(a.rows[i].survival, s[i], 1e-6) << i;
    EXPECT_NEAR(a.rows[i].se, se[i], 1e-6) << i;
  }
  ASSERT_EQ(a.curveSurvival.size(), 4u);
  EXPECT_NEAR(a.curveSurvival[3], 0.875 * 4 / 6 * 2 / 3, 1e-12);
  // A group used up in interval 2: its last row is interval 3 with 0 under observation; later curve
  // points have S = 0; no q / 0.
  const LifeTable b = ActuarialLifeTable(3, {0, 1, 0, 0}, {1, 1, 0, 0});
  ASSERT_EQ(b.rows.size(), 3u);
  EXPECT_EQ(b.rows[2].atRisk, 0);
  EXPECT_EQ(b.rows[2].events, 0);
  EXPECT_NEAR(b.rows[2].survival, 2.0 / 3 * (1 - 1 / 1.5), 1e-12);
  EXPECT_EQ(b.curveSurvival.back(), 0);
  for (const LifeRow& r : b.rows) EXPECT_TRUE(std::isfinite(r.se));
}

TEST(TimeEventTest, IntervalsStartAtZeroAndAtEachBoundaryAboveIt) {
  const std::vector<ActuarialInterval> i = ActuarialIntervals(
      {-5, 0, 30, 365}, {"     <=-5", "         0", "        30", "       365", "      >365"});
  ASSERT_EQ(i.size(), 3u);
  EXPECT_EQ(i[0].label, "         0");
  EXPECT_EQ(i[0].lower, 0);
  EXPECT_EQ(i[1].label, "        30");
  EXPECT_EQ(i[1].lower, 30);
  EXPECT_EQ(i[2].label, "     >=365");
  // The "<=" of the first class becomes two blanks.
  EXPECT_EQ(ActuarialIntervals({100, 200}, {"     <=100", "       200"})[1].label, "       100");
  EXPECT_EQ(ActuarialIntervals({}, {}).size(), 1u);
}

TEST(TimeEventTest, LogRankSumsObservedAndExpectedAsSurvdiff) {
  // At risk and events of A and B at the distinct times 1..10 of the reference data.
  const double risk[10][2] = {{8, 7}, {7, 7}, {6, 6}, {3, 5}, {3, 3}, {2, 3}, {1, 3}, {1, 2}, {0, 2}, {0, 1}};
  const double events[10][2] = {{1, 0}, {0, 1}, {2, 1}, {0, 1}, {1, 0},
                                {0, 0}, {0, 1}, {1, 0}, {0, 0}, {0, 1}};
  TLogRankT test(2);
  for (int i = 0; i < 10; ++i) test.add(risk[i], events[i]);
  const LogRankResult r = test.result();
  EXPECT_EQ(r.observed[0], 5);
  EXPECT_EQ(r.observed[1], 5);
  EXPECT_NEAR(r.expected[0], 3.991667, 1e-6);
  EXPECT_NEAR(r.expected[1], 6.008333, 1e-6);
  EXPECT_EQ(r.counted, 2);
  EXPECT_NEAR(r.chiSquare, 0.4239357, 1e-6);
  EXPECT_NEAR(r.p, 0.5149797, 1e-6);
  const std::vector<std::string> lines =
      LogRankLines(MakeSignificanceLevels(1, 0.05, 0.01), r, {"A", "B"}, true);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1], "A                    5       3.992");
  EXPECT_EQ(lines[4], "Testgröße :  0.424    p = 0.5150  (1 d.f.)"_w);
  EXPECT_EQ(lines[7], " über den Menuepunkt \"Ausgabe/Test\" oder den Test-Button (T) ab!"_w);
  // A group expecting 0.01 or less is left out; with one group left there is no test line.
  TLogRankT small(2);
  const double r1[] = {100, 1}, e1[] = {1, 0};
  small.add(r1, e1);
  EXPECT_EQ(small.result().counted, 1);
  EXPECT_EQ(LogRankLines(MakeSignificanceLevels(1, 0.05, 0.01), small.result(), {"A", "B"}, false).size(),
            4u);
}

// ---------------------------------------------------------------- whole runs

// Answers the value dialog with the text it was preset with, as a batch run does.
class DialogUi : public test::RecordingUi {
 public:
  int dialogs = 0;
  std::string caption, prompt, label;

 protected:
  bool doValueDialog(ValueDialog& dialog, int) override {
    ++dialogs;
    caption = dialog.caption;
    prompt = dialog.prompt;
    label = dialog.rowLabels.empty() ? "" : dialog.rowLabels[0];
    return dialog.check() < 0;
  }
};

class TimeEventRunTest : public test::AnalysisRunTestWith<DialogUi> {
 protected:
  TimeEventRunTest() : AnalysisRunTestWith("veltrix-te") {}

  void SetUp() override {
    AnalysisRunTestWith::SetUp();
    params.reset();
    params.putVariable(1, "T", 1, 8);
    params.putVariable(2, "Z", 10, 2);
    params.putVariable(3, "G", 13, 1);
    params.setVariableCount(3);
    for (int g = 1; g <= 3; ++g) {
      const GroupCompileResult r = CompileGroupDefinition(params, {"G : " + std::to_string(g)}, "Gruppe",
                                                          std::string(1, static_cast<char>('A' + g - 1)));
      ASSERT_TRUE(r.ok);
      params.putGroup(g, r.record);
    }
    // Group 4 overlaps group 1.
    const GroupCompileResult r = CompileGroupDefinition(params, {"G : 1"}, "Gruppe", "D");
    params.putGroup(4, r.record);
    params.putClassDivision(20, test::numericDivision({2, 4, 6}));
    params.putClassDivision(19, test::textDivision(1, {"AB"}));
  }

  // Records "T" (8 characters), "Z" (2) and "G" (1).
  static std::string rec(std::string_view t, std::string_view z, int g) {
    std::string line(13, ' ');
    line.replace(0, std::min<std::size_t>(t.size(), 8), t.substr(0, 8));
    line.replace(9, z.size(), z);
    line[12] = static_cast<char>('0' + g);
    return line;
  }
  // The reference data with "+" in the time text.
  void writeReference() {
    std::vector<std::string> lines;
    for (const char* t : {"1", "2+", "3", "3", "3+", "5", "6+", "8"}) lines.push_back(rec(t, "", 1));
    for (const char* t : {"2", "3", "4+", "4", "7", "9+", "10"}) lines.push_back(rec(t, "", 2));
    writeRecords(lines);
  }

  bool testAt(const std::string& time) { return TTMHC(ui, tables, workFiles, levels, time); }

  std::string cell(int table, int row, int col) const {
    const FetchedTable t = tables.FetchTable(table);
    return TrimBlanks(PlainTextField(t.grid.cell(row, col), 20), 0);
  }
  std::vector<std::string> row(int table, int r) const {
    std::vector<std::string> out;
    for (int c = 1; c <= 7; ++c) out.push_back(cell(table, r, c));
    return out;
  }
  std::vector<std::string> tabs() const {
    std::vector<std::string> out;
    for (int k = 1; k <= kTableCount && !tables.tabDef(k).empty(); ++k) out.push_back(tables.tabDef(k));
    return out;
  }
  std::vector<std::string> lines(int table) const { return tables.FetchTable(table).lines; }
};

using Row = std::vector<std::string>;

TEST_F(TimeEventRunTest, KaplanMeierSheetsTestAndToolFlags) {
  writeReference();
  ASSERT_TRUE(analyse(41, {{kVariableBox1, {"T"}}, {kGroupBox1, {"1", "2"}}}));
  EXPECT_EQ(tabs(), (std::vector<std::string>{"01HHHHA", "01HHHHB", "01HHHHTest Gesamt"}));
  EXPECT_EQ(tables.toolFlags(), "1 1");
  EXPECT_EQ(tables.HelpTopic, 411);
  const FetchedTable a = tables.FetchTable(1);
  EXPECT_EQ(a.header.LeftTitle[0], "Zeit = T");
  EXPECT_EQ(a.header.TitleLines, 1);
  EXPECT_EQ(tables.table(1)->lines[3], "001004~Ereignisse");
  EXPECT_EQ(row(1, 1), (Row{"T", "Unter Beob.", "Zens.", "Ereignisse", "p(E)", "p(not E)", "se"}));
  EXPECT_EQ(row(1, 2), (Row{"0", "8", "", "0", "0.000", "1.000", "0.000"}));
  EXPECT_EQ(row(1, 3), (Row{"1", "8", "", "1", "0.125", "0.875", "0.117"}));
  EXPECT_EQ(row(1, 4), (Row{"2", "7", "1*", "", "", "", ""}));  // censored only: fewer than 150 times
  EXPECT_EQ(row(1, 5), (Row{"3", "6", "1*", "2", "0.417", "0.583", "0.188"}));
  EXPECT_EQ(row(1, 6), (Row{"5", "3", "", "1", "0.611", "0.389", "0.215"}));
  EXPECT_EQ(row(1, 8), (Row{"8", "1", "", "1", "1.000", "0.000", "0.000"}));
  EXPECT_EQ(a.grid.rows, 8);
  // The right-aligned cells keep their trailing blanks.
  const std::vector<std::string>& cells = tables.table(1)->lines;
  EXPECT_NE(std::find(cells.begin(), cells.end(), "  3001~         1"), cells.end());
  EXPECT_NE(std::find(cells.begin(), cells.end(), "  3002~8    "), cells.end());
  EXPECT_NE(std::find(cells.begin(), cells.end(), "  5003~1* "), cells.end());
  EXPECT_EQ(row(2, 5), (Row{"4", "5", "1*", "1", "0.429", "0.571", "0.187"}));  // 0.571429*sqrt(.428571/4)
  const std::vector<std::string> test = lines(3);
  EXPECT_EQ(tables.FetchTable(3).header.LeftTitle[1], "Zeitpunkt: 10 (Gesamtverlauf)");
  EXPECT_EQ(test[1], "A                    5       3.992");
  EXPECT_EQ(test[2], "B                    5       6.008");
  EXPECT_EQ(test[4], "Testgröße :  0.424    p = 0.5150  (1 d.f.)"_w);
  EXPECT_EQ(test[6], " Weitere Tests zu Zwischenzeitpunkten rufen Sie bitte");
}

TEST_F(TimeEventRunTest, TheGraphFilesHoldTheCurvePointsAndTheCounts) {
  writeReference();
  ASSERT_TRUE(analyse(41, {{kVariableBox1, {"T"}}, {kGroupBox1, {"1", "2"}}}));
  // Curve points: group, time, S; exactly the rows of the sheets (7 of A, 7 of B with the censored-only
  // time 9).
  TMCDRead curve(ui);
  const MCDHeader h = curve.open(workFiles[kTimeEventCurveFile]);
  ASSERT_TRUE(h.complete);
  EXPECT_EQ(h.k, 3);
  EXPECT_EQ(h.cases, 14);
  std::array<double, kMCDMaxValues> v{};
  std::vector<std::array<double, 3>> points;
  while (curve.next(v) != 0) points.push_back({v[0], v[1], v[2]});
  ASSERT_EQ(points.size(), 14u);
  EXPECT_EQ(points[0], (std::array<double, 3>{1, 0, 1}));
  EXPECT_EQ(points[1][1], 1);
  EXPECT_NEAR(points[1][2], 0.875, 1e-9);
  EXPECT_EQ(points[7], (std::array<double, 3>{2, 0, 1}));
  EXPECT_NEAR(points[10][2], 0.5714286, 1e-6);  // B at 4
  // The matrix: code, groups, distinct times, decimals, largest time, no test yet, complete records.
  TMatWkFS matrix(ui);
  ASSERT_TRUE(matrix.read(workFiles[kTimeEventMatrixFile]).complete);
  const TMatWkF& m = matrix.matrix();
  EXPECT_EQ(m.value(0, kTeCode), 41);
  EXPECT_EQ(m.value(0, kTeGroups), 2);
  EXPECT_EQ(m.value(0, kTeTimes), 10);
  EXPECT_EQ(m.value(0, kTeLargestTime), 10);
  EXPECT_EQ(m.value(0, kTeLastTestTime), -1);
  EXPECT_EQ(m.value(0, kTeComplete), 8);
  EXPECT_EQ(m.value(0, kTeComplete + 1), 7);
  // The life table keeps its intervals: lower limits and per group censored and events.
  ASSERT_TRUE(analyse(42, {{kVariableBox1, {"T"}}, {kClassBox1, {"20"}}, {kGroupBox1, {"1", "2"}}}));
  ASSERT_TRUE(matrix.read(workFiles[kTimeEventMatrixFile]).complete);
  EXPECT_EQ(matrix.size().rows, 5);
  EXPECT_EQ(m.value(0, kTeTimes), 4);
  EXPECT_EQ(m.value(2, 0), 2);  // interval [2, 4)
  EXPECT_EQ(m.value(2, 1), 2);  // A censored
  EXPECT_EQ(m.value(2, 2), 2);  // A events
  EXPECT_EQ(m.value(4, 4), 2);  // B events from 6 on
}

TEST_F(TimeEventRunTest, TheTestAtATimePointIncludesThatTimeAndReplacesItsSheet) {
  writeReference();
  ASSERT_TRUE(analyse(41, {{kVariableBox1, {"T"}}, {kGroupBox1, {"1", "2"}}}));
  // Up to 3: A observed 3, expected 8/15 + 7/14 + 6/12 * 3 = 2.533; B 2, 2.467 (by hand).
  ASSERT_TRUE(testAt("3"));
  EXPECT_EQ(ui.caption, "Log-Rank-Test");
  EXPECT_EQ(ui.prompt, "Gewünschten Testzeitpunkt eingeben"_w);
  EXPECT_EQ(ui.label, "Zeitpunkt");
  EXPECT_EQ(tabs().back(), "99HHHHZus. Test");
  EXPECT_EQ(tabs().size(), 4u);
  EXPECT_EQ(tables.FetchTable(4).header.LeftTitle[1], "Zeitpunkt :3");
  EXPECT_EQ(lines(4)[1], "A                    3       2.533");
  EXPECT_EQ(lines(4)[2], "B                    2       2.467");
  EXPECT_EQ(lines(4).size(), 5u);  // no hint lines
  EXPECT_EQ(tables.FirstTab, 3);
  // Before the first event: E = 0 everywhere, no test line; the sheet is replaced, not appended.
  ASSERT_TRUE(testAt("0.5"));
  EXPECT_EQ(tabs().size(), 4u);
  EXPECT_EQ(lines(4)[1], "A                    0       0.000");
  EXPECT_EQ(lines(4).size(), 4u);
  // Not a number: the dialog's message, nothing written.
  ui.messages.clear();
  EXPECT_FALSE(testAt("drei"));
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_NE(ui.messages[0].find("Unzulässige Eingabe"_w), std::string::npos);
  // The last time tested is the preset of the next dialog.
  EXPECT_TRUE(TTMHC(ui, tables, workFiles, levels));
  EXPECT_EQ(lines(4)[1], "A                    0       0.000");
}

TEST_F(TimeEventRunTest, LifeTableWithItsTestAtATimePoint) {
  writeReference();
  ASSERT_TRUE(analyse(42, {{kVariableBox1, {"T"}}, {kClassBox1, {"20"}}, {kGroupBox1, {"1", "2"}}}));
  EXPECT_EQ(tabs(), (std::vector<std::string>{"01HHHHA", "01HHHHB", "01HHHHTest Gesamt"}));
  EXPECT_EQ(row(1, 2), (Row{"0", "8", "", "1", "0.000", "1.000", "0.000"}));
  EXPECT_EQ(row(1, 3), (Row{"2", "7", "2*", "2", "0.125", "0.875", "0.117"}));
  EXPECT_EQ(row(1, 4), (Row{"4", "3", "", "1", "0.417", "0.583", "0.186"}));
  EXPECT_EQ(row(1, 5), (Row{">=6", "2", "1*", "1", "0.611", "0.389", "0.201"}));
  EXPECT_EQ(row(2, 2), (Row{"0", "7", "", "0", "0.000", "1.000", "0.000"}));
  EXPECT_EQ(row(2, 5), (Row{">=6", "3", "1*", "2", "0.444", "0.556", "0.193"}));
  // O and E by interval (numbers under observation at the interval's start): E_A = 8/15 + 2 + 0.75
  // + 1.2 = 4.483, E_B = 5.517; chi-square 0.108.
  EXPECT_EQ(lines(3)[1], "A                    5       4.483");
  EXPECT_EQ(lines(3)[4].substr(0, 18), "Testgröße :  0.108"_w);
  // Up to 4: intervals [0,2), [2,4) and [4,6): E_A = 8/15 + 2 + 0.75.
  ASSERT_TRUE(testAt("4"));
  EXPECT_EQ(lines(4)[1], "A                    4       3.283");
}

struct RunCase {
  const char* name;
  std::vector<std::string> records;  // T, Z, G by rec()
  int code;
  bool censor;           // with the censoring variable Z
  const char* division;  // code 42
  std::vector<std::string> groups;
  std::vector<std::string> tabs;
  std::string flags;
  std::vector<Row> rowsOfSheet1;  // from row 2 on
};

class TimeEventCaseTest : public TimeEventRunTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(TimeEventCaseTest, Case) {
  const RunCase& c = GetParam();
  std::vector<std::string> lines;
  for (const std::string& r : c.records) {
    // "time|z|group"
    const std::size_t a = r.find('|'), b = r.rfind('|');
    lines.push_back(rec(r.substr(0, a), r.substr(a + 1, b - a - 1), r[b + 1] - '0'));
  }
  writeRecords(lines);
  std::vector<std::pair<int, std::vector<std::string>>> boxes = {{kVariableBox1, {"T"}},
                                                                 {kGroupBox1, c.groups}};
  if (c.censor) boxes.push_back({kVariableBox2, {"Z"}});
  if (c.code == 42) boxes.push_back({kClassBox1, {c.division}});
  ASSERT_TRUE(analyse(c.code, boxes));
  EXPECT_EQ(tabs(), c.tabs);
  EXPECT_EQ(tables.toolFlags(), c.flags);
  for (std::size_t i = 0; i < c.rowsOfSheet1.size(); ++i)
    EXPECT_EQ(row(1, static_cast<int>(i) + 2), c.rowsOfSheet1[i]) << i;
  EXPECT_EQ(tables.FetchTable(1).grid.rows, static_cast<int>(c.rowsOfSheet1.size()) + 1);
  for (int t = 1; t <= 3; ++t)
    for (const std::string& line : tables.FetchTable(t).lines) {
      EXPECT_EQ(line.find("nan"), std::string::npos) << line;
      EXPECT_EQ(line.find("INF"), std::string::npos) << line;
    }
  EXPECT_EQ(ui.unexpected, 0);
}

const RunCase kRunCases[] = {
    {"CensoringVariableZeroMeansCensored",
     {"1|1|1", "2|0|1", "3|5|1", "1|1|2", "4|-1|2"},
     41,
     true,
     "20",
     {"1", "2"},
     {"01HHHHA", "01HHHHB", "01HHHHTest Gesamt"},
     "1 1",
     {{"0", "3", "", "0", "0.000", "1.000", "0.000"},
      {"1", "3", "", "1", "0.333", "0.667", "0.272"},  // 2/3 * sqrt((1/3) / 2)
      {"2", "2", "1*", "", "", "", ""},
      {"3", "1", "", "1", "1.000", "0.000", "0.000"}}},
    {"ATextCensoringValueIsMissing",
     {"1|ja|1", "2|1|1", "3|1|2", "4|1|2"},
     41,
     true,
     "20",
     {"1", "2"},
     {"01HHHHA", "01HHHHB", "01HHHHTest Gesamt"},
     "1 1",
     {{"0", "1", "", "0", "0.000", "1.000", "0.000"}, {"2", "1", "", "1", "1.000", "0.000", "0.000"}}},
    {"AllCensored",
     {"1+||1", "2+||1", "3+||2", "4+||2"},
     41,
     false,
     "20",
     {"1", "2"},
     {"01HHHHA", "01HHHHB", "01HHHHTest Gesamt"},
     "1 1",
     {{"0", "2", "", "0", "0.000", "1.000", "0.000"},
      {"1", "2", "1*", "", "", "", ""},
      {"2", "1", "1*", "", "", "", ""}}},
    {"OneGroupEmpty",
     {"1||1", "2||1", "3+||1"},
     41,
     false,
     "20",
     {"1", "2"},
     {"01HHHHA", "01HHHHB", "01HHHHTest Gesamt"},
     "1 1",
     {{"0", "3", "", "0", "0.000", "1.000", "0.000"},
      {"1", "3", "", "1", "0.333", "0.667", "0.272"},
      {"2", "2", "", "1", "0.667", "0.333", "0.272"},  // 1/3 * sqrt((2/3) / 1)
      {"3", "1", "1*", "", "", "", ""}}},
    {"MissingNegativeHugeAndBadNumbersAreLeftOut",
     {"||1", "-1||1", "1E19||1", "1E20||1", "abc||1", "1e999||1", "1.2E+0||1", "2,5||1", "3.||1", " +4 ||1"},
     41,
     false,
     "20",
     {"1"},
     {"01HHHHA"},
     "1",
     {{"0.0", "4", "", "0", "0.000", "1.000", "0.000"},
      {"1.2", "4", "", "1", "0.250", "0.750", "0.217"},  // 0.75 * sqrt(0.25 / 3)
      {"2.5", "3", "", "1", "0.500", "0.500", "0.250"},  // 0.5 * sqrt(0.5 / 2)
      {"3.0", "2", "", "1", "0.750", "0.250", "0.217"},  // 0.25 * sqrt(0.75 / 1)
      {"4.0", "1", "1*", "", "", "", ""}}},
    {"OneTimeOnlyGivesNoTestNoTools",
     {"5||1", "5+||2"},
     41,
     false,
     "20",
     {"1", "2"},
     {"01HHHHA", "01HHHHB"},
     "",
     {{"0", "1", "", "0", "0.000", "1.000", "0.000"}, {"5", "1", "", "1", "1.000", "0.000", "0.000"}}},
    {"OverlappingGroupsAreNotTested",
     {"1||1", "2||1", "3||2"},
     41,
     false,
     "20",
     {"1", "4"},
     {"01HHHHA", "01HHHHD"},
     "1",
     {{"0", "2", "", "0", "0.000", "1.000", "0.000"},
      {"1", "2", "", "1", "0.500", "0.500", "0.354"},
      {"2", "1", "", "1", "1.000", "0.000", "0.000"}}},
    {"LifeTableNeedsThreeCompleteRecordsPerGroup",
     {"1||1", "3||1", "5||1", "1||2", "7||2"},
     42,
     false,
     "20",
     {"1", "2"},
     {"01HHHHA", "01HHHHB"},
     "1",
     {{"0", "3", "", "1", "0.000", "1.000", "0.000"},
      {"2", "2", "", "1", "0.333", "0.667", "0.272"},
      {"4", "1", "", "1", "0.667", "0.333", "0.272"},
      {">=6", "0", "", "0", "1.000", "0.000", "0.000"}}},
    {"ATextDivisionGivesOneIntervalNoTestNoTools",
     {"1||1", "3||1", "5||1", "1||2", "7||2", "8||2"},
     42,
     false,
     "19",
     {"1", "2"},
     {"01HHHHA", "01HHHHB"},
     "",
     {{"0", "3", "", "3", "0.000", "1.000", "0.000"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TimeEventCaseTest, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(TimeEventRunTest, CensoredOnlyTimesGetRowsBelow150DistinctTimes) {
  for (const int distinct : {149, 150}) {
    std::vector<std::string> records;
    for (int t = 1; t < distinct; ++t) records.push_back(rec(std::to_string(t) + "+", "", 1));
    records.push_back(rec(std::to_string(distinct), "", 1));
    writeRecords(records);
    ASSERT_TRUE(analyse(41, {{kVariableBox1, {"T"}}, {kGroupBox1, {"1"}}}));
    const FetchedTable a = tables.FetchTable(1);
    if (distinct < 150) {
      EXPECT_EQ(a.grid.rows, 1 + 1 + distinct);
    } else {
      // Only the start and the event: its row carries the 149 censored before it.
      ASSERT_EQ(a.grid.rows, 3);
      EXPECT_EQ(row(1, 3), (Row{"150", "1", "149*", "1", "1.000", "0.000", "0.000"}));
    }
  }
}

TEST_F(TimeEventRunTest, FourHundredEventTimesAreThinnedInTheTable) {
  std::vector<std::string> records;
  for (int t = 1; t <= 400; ++t) records.push_back(rec(std::to_string(t), "", 1));
  for (int t = 1; t <= 400; ++t) records.push_back(rec(std::to_string(t) + "+", "", 2));
  writeRecords(records);
  ASSERT_TRUE(analyse(41, {{kVariableBox1, {"T"}}, {kGroupBox1, {"1", "2"}}}));
  const FetchedTable sheet = tables.FetchTable(1);
  const auto at = [&sheet](int r, int c) { return TrimBlanks(PlainTextField(sheet.grid.cell(r, c), 20), 0); };
  const int rows = sheet.grid.rows;
  EXPECT_LT(rows, 1 + 401);
  EXPECT_GE(rows, 1 + 340);
  // Rows 2..61 are the start and the first 59 event times; the next rows hold skipped times.
  EXPECT_EQ(at(61, 1), "59");
  int events = 0;
  for (int r = 2; r <= rows; ++r) events += std::stoi(at(r, 4));
  EXPECT_EQ(events, 400);
  // Group 2 has no events: only its start row.
  EXPECT_EQ(tables.FetchTable(2).grid.rows, 2);
}

TEST_F(TimeEventRunTest, DamagedOrMissingWorkFilesGiveAMessage) {
  writeReference();
  ASSERT_TRUE(analyse(41, {{kVariableBox1, {"T"}}, {kGroupBox1, {"1", "2"}}}));
  const std::string store = readBytes(workFiles[kTimeEventStoreFile]);
  const std::string matrix = readBytes(workFiles[kTimeEventMatrixFile]);
  const auto expectRefused = [&](const char* what) {
    ui.messages.clear();
    EXPECT_FALSE(testAt("3")) << what;
    ASSERT_FALSE(ui.messages.empty()) << what;
    EXPECT_NE(ui.messages.back().find("beschädigt"_w), std::string::npos) << what;
  };
  writeBytes(workFiles[kTimeEventMatrixFile], matrix.substr(0, 500));
  expectRefused("truncated matrix");
  std::string wrongGroups = matrix;
  wrongGroups[1136 + 6 * 1] = '\x7f';  // row 0, column 1: a huge group count
  writeBytes(workFiles[kTimeEventMatrixFile], wrongGroups);
  expectRefused("group count");
  writeBytes(workFiles[kTimeEventMatrixFile], matrix);
  writeBytes(workFiles[kTimeEventStoreFile], store.substr(0, 400));
  expectRefused("truncated store");
  std::remove(workFiles[kTimeEventStoreFile].c_str());
  expectRefused("missing store");
  writeBytes(workFiles[kTimeEventStoreFile], store);
  EXPECT_TRUE(testAt("3"));
  // Not a time-event result: nothing.
  tables.AnalysisCode = 11;
  EXPECT_FALSE(testAt("3"));
}

}  // namespace
}  // namespace veltrix
