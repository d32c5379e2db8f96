// Observed values (code 51) through the data pass. Expected listings and distances come from R 4
// (the reference calculator, run by hand): counts from table(x), cumulative percentages from
// cumsum(prop.table(table(x))) * 100, and the distance D from
// max(abs(ecdf(x)(u) - pnorm(T(u), mean(T(x)), sd(T(x))))) over the distinct values u, T the
// transformation (log10 for the logarithms). For "1/x", which reverses the order, F = 1 - ecdf(x)(u)
// was put into the same R expression by hand; so was the thinned walk (every second of 250 values).
// The arc sine of the transformations is the program's polynomial (Abramowitz and Stegun 4.4.45),
// written out in R for "arcsin(sqrt(x/100))".
#include "core/procedures/observed_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/base/win1252.h"
#include "core/stats/text_helpers.h"
#include "core/stats/transformations.h"
#include "tests/support/analysis_run_test.h"

namespace veltrix {
namespace {

// Records: X in columns 1..8, G in column 10, C (text) in 12..71 (60 characters).
struct Row {
  std::string x, g, c = {};
};

class ObservedValuesTest : public test::AnalysisRunTest {
 protected:
  ObservedValuesTest() : AnalysisRunTest("veltrix-bw") {}

  void SetUp() override {
    AnalysisRunTest::SetUp();
    params.reset();
    params.putVariable(1, "X", 1, 8);
    params.putVariable(2, "G", 10, 1);
    params.putVariable(3, "C>", 12, 60);
    params.setVariableCount(3);
    defineGroups("G", 3);
  }

  void writeRows(const std::vector<Row>& rows) {
    std::vector<std::string> records;
    for (const Row& r : rows) {
      std::string line(71, ' ');
      line.replace(8 - r.x.size(), r.x.size(), r.x);
      line.replace(9, r.g.size(), r.g);
      line.replace(11, r.c.size(), r.c);
      records.push_back(line);
    }
    writeRecords(records);
  }

  bool analyse(const std::string& variable, const std::string& group) {
    return AnalysisRunTest::analyse(51, {{kVariableBox1, {variable}}, {kGroupBox1, {group}}});
  }

  std::string cell(int row, int col) const { return cellOf(1, row, col); }
  std::vector<std::string> testLines() const { return tables.FetchTable(2).lines; }
  std::string testLine(const std::string& name) const {
    for (const std::string& line : testLines())
      if (line.rfind(" " + name + " ", 0) == 0) return line;
    return {};
  }
};

const char* const kTwelveTexts[] = {"3.1", "4.7", "2.2", "5.0", "4.7", "6.3",
                                    "3.9", "2.2", "4.7", "8.1", "5.5", "1.0"};
const std::vector<double> kTwelve = {3.1, 4.7, 2.2, 5.0, 4.7, 6.3, 3.9, 2.2, 4.7, 8.1, 5.5, 1.0};

std::vector<Row> TwelveInGroup1() {
  std::vector<Row> rows;
  for (const char* v : kTwelveTexts) rows.push_back({v, "1"});
  rows.push_back({"99", "2"});  // another group
  return rows;
}

TEST_F(ObservedValuesTest, ListsEveryValueWithCountsAndCumulativePercentages) {
  writeRows(TwelveInGroup1());
  ASSERT_TRUE(analyse("X", "1"));
  // R: table(x) and cumsum(prop.table(table(x))) * 100; 9 distinct values, the first column group
  // takes 5.
  const FetchedTable t = tables.FetchTable(1);
  ASSERT_EQ(t.header.Cols, 8);
  ASSERT_EQ(t.header.Rows, 6);
  struct Expected {
    int row, col;
    const char* value;
    const char* n;
    const char* percent;
    const char* cumulative;
  };
  const Expected expected[] = {{2, 1, "1", "1", "8.33", "8.33"},    {3, 1, "2.2", "2", "16.67", "25.00"},
                               {4, 1, "3.1", "1", "8.33", "33.33"}, {6, 1, "4.7", "3", "25.00", "66.67"},
                               {2, 5, "5", "1", "8.33", "75.00"},   {5, 5, "8.1", "1", "8.33", "100.00"}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.value);
    EXPECT_EQ(cell(e.row, e.col), e.value);
    EXPECT_EQ(cell(e.row, e.col + 1), e.n);
    EXPECT_EQ(cell(e.row, e.col + 2), e.percent);
    EXPECT_EQ(cell(e.row, e.col + 3), e.cumulative);
  }
  EXPECT_EQ(t.header.Note, "Leer: 0");
  EXPECT_EQ(tables.tabDef(1), "00HHHHBeob. Werte");
  EXPECT_EQ(tables.tabDef(2), "00HHHHTest");
}

TEST_F(ObservedValuesTest, NormalityDistanceMatchesTheEmpiricalDistribution) {
  writeRows(TwelveInGroup1());
  ASSERT_TRUE(analyse("X", "1"));
  // D per transformation from R (see the top of the file); TG = D * sqrt(12).
  struct Case {
    int code;
    double d;
    const char* tg;
  };
  const Case cases[] = {{1, 0.1071513026, "0.37"}, {2, 0.1050145127, "0.36"}, {3, 0.0958469965, "0.33"},
                        {4, 0.0969276863, "0.34"}, {5, 0.1015545796, "0.35"}, {6, 0.1039797503, "0.36"},
                        {7, 0.1803425050, "0.62"}, {8, 0.2116328379, "0.73"}, {10, 0.1016810143, "0.35"}};
  std::vector<ObservedNumber> list;
  std::vector<double> sorted = kTwelve;
  std::sort(sorted.begin(), sorted.end());
  for (double v : sorted) {
    if (!list.empty() && list.back().value == v)
      ++list.back().count;
    else
      list.push_back({v, 1});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TransformMoments m;
    for (double v : kTwelve) m.add(Transform(c.code, v).value);
    EXPECT_NEAR(NormalityDistance(list, 12, c.code, m.mean, m.sd()), c.d, 1e-6);
    const std::string line = testLine(std::string(TransformName(c.code)));
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(TrimBlanks(line.substr(21, 8), 0), c.tg);
    EXPECT_NE(line.find("* Normalverteilung"), std::string::npos);
  }
  // arcsin(sqrt(x)) needs 0 <= x <= 1: not possible here, with the explanation.
  EXPECT_NE(testLine("arcsin(sqrt(x))").find("--.--"), std::string::npos);
  const std::vector<std::string> lines = testLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "--.-- : " +
                          std::string("Transformation nicht möglich, da einzelne oder alle Werte außer-"_w)),
            lines.end());
}

// The edge cases of the listing and the test, one row each.
// The graph's work files: the distinct values with their cumulative shares (hand: 1/12, 3/12, 4/12 ...
// and exactly 1 at the end) and per transformation N, mean, SD and D (D from R as above); damaged files
// are refused.
TEST_F(ObservedValuesTest, TheGraphsWorkFilesHoldTheValuesAndTheTests) {
  writeRows(TwelveInGroup1());
  ASSERT_TRUE(analyse("X", "1"));
  EXPECT_EQ(tables.toolFlags(), "1");
  const auto read = [this] { return ReadObservedValuesFiles(ui, path("work2"), path("work3")); };
  const std::optional<StoredObservedValues> stored = read();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->counted, 12);
  ASSERT_EQ(stored->values.size(), 9u);
  EXPECT_NEAR(stored->values[1], 2.2, 1e-9);
  EXPECT_NEAR(stored->cumulative[0], 1.0 / 12, 1e-9);
  EXPECT_NEAR(stored->cumulative[1], 3.0 / 12, 1e-9);
  EXPECT_NEAR(stored->cumulative[2], 4.0 / 12, 1e-9);
  EXPECT_EQ(stored->cumulative.back(), 1.0);
  double sum = 0;
  for (double v : kTwelve) sum += v;
  const StoredTransformation& raw = stored->transformations[0];
  EXPECT_TRUE(raw.tested);
  EXPECT_EQ(raw.n, 12);
  EXPECT_NEAR(raw.mean, sum / 12, 1e-9);
  EXPECT_NEAR(raw.d, 0.1071513026, 1e-6);
  EXPECT_NEAR(raw.tg, 0.1071513026 * std::sqrt(12.0), 1e-6);
  EXPECT_FALSE(stored->transformations[8].tested) << "arcsin(sqrt(x)) is not possible here";

  struct Damage {
    const char* name;
    const char* file;
    void (*change)(std::string&);
  };
  const Damage damages[] = {
      {"matrix truncated", "work2", [](std::string& b) { b.resize(b.size() / 2); }},
      {"another tag", "work2", [](std::string& b) { b[0] = 'X'; }},
      {"list truncated", "work3", [](std::string& b) { b.resize(b.size() - 7); }},
      {"list missing", "work3", [](std::string& b) { b.clear(); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    const std::string original = readBytes(path(d.file));
    std::string bytes = original;
    d.change(bytes);
    writeBytes(path(d.file), bytes);
    EXPECT_FALSE(read().has_value());
    writeBytes(path(d.file), original);
    EXPECT_TRUE(read().has_value());
  }

  // A text variable has no test, so no graph.
  ASSERT_TRUE(analyse("C>", "1"));
  EXPECT_EQ(tables.toolFlags(), "0");
}

TEST_F(ObservedValuesTest, EdgeCases) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    const char* variable;
    std::string note;
    bool test;                   // a test table is made
    std::string keineTg;         // TG of "keine" when a test is made
    std::string verdict;         // its verdict
    bool impossibleLines;        // "--.--" with the two explanation lines
    std::string lastCumulative;  // the last value's cumulative percentage
  };
  std::vector<Row> zeroToFour;
  for (const char* v : {"0", "1", "2", "3", "4"}) zeroToFour.push_back({v, "1"});
  std::vector<Row> oneToFive;
  for (const char* v : {"1", "2", "3", "4", "5"}) oneToFive.push_back({v, "1"});
  std::vector<Row> nonNumeric = oneToFive;
  for (const char* v : {"12a", "x", "1-2"}) nonNumeric.push_back({v, "1"});
  nonNumeric.push_back({"", "1"});
  // Three thirds: 33.33 + 33.33 + 33.33 falls short of 100.
  std::vector<Row> thirds = {{"1", "1"}, {"2", "1"}, {"3", "1"}};
  std::vector<Row> offsets;
  for (const char* v : {"1E15", "1E15", "1E15", "1E15", "1E15"}) offsets.push_back({v, "1"});
  const Case cases[] = {
      // R: 1:5 gives D = 0.1364553716, TG = 0.3051 <= 0.72.
      {"one to five", oneToFive, "X", "Leer: 0", true, "0.31", "* Normalverteilung", true, "100.00"},
      // 0 is outside log(x) and 1/x.
      {"a zero", zeroToFour, "X", "Leer: 0", true, "", "", true, "100.00"},
      {"non-numeric fields", nonNumeric, "X", std::string("Leer: 1   N.num: 3   5 (Basis für %)"_w), true,
       "0.31", "* Normalverteilung", true, "100.00"},
      {"thirds", thirds, "X", "Leer: 0", false, "", "", false, "100.00"},
      {"equal values", offsets, "X", "Leer: 0", false, "", "", false, "100.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tables.ClearTables();
    writeRows(c.rows);
    ASSERT_TRUE(analyse(c.variable, "1"));
    const FetchedTable t = tables.FetchTable(1);
    EXPECT_EQ(t.header.Note, c.note);
    // The last listed value stands last in the second column group, or in the first when the
    // second is empty.
    std::string lastCumulative;
    for (int col : {4, 8})
      for (int row = 2; col <= t.grid.cols && row <= t.grid.rows; ++row)
        if (!cell(row, col).empty()) lastCumulative = cell(row, col);
    EXPECT_EQ(lastCumulative, c.lastCumulative);
    ASSERT_EQ(tables.table(2) != nullptr, c.test);
    if (!c.test) continue;
    const std::string keine = testLine("keine");
    if (!c.keineTg.empty()) {
      EXPECT_EQ(TrimBlanks(keine.substr(21, 8), 0), c.keineTg);
      EXPECT_NE(keine.find(c.verdict), std::string::npos);
    }
    const std::vector<std::string> lines = testLines();
    const bool explained = std::any_of(lines.begin(), lines.end(),
                                       [](const std::string& l) { return l.rfind("--.-- : ", 0) == 0; });
    EXPECT_EQ(explained, c.impossibleLines);
  }
  // With a zero, exactly log(x) and 1/x (and arcsin(sqrt(x)), beyond 1) are impossible.
  writeRows(zeroToFour);
  ASSERT_TRUE(analyse("X", "1"));
  for (const char* name : {"log(x)", "1/x", "arcsin(sqrt(x))"})
    EXPECT_NE(testLine(name).find("--.--"), std::string::npos) << name;
  for (const char* name : {"keine", "log(x+1)", "sqrt(x)", "x * x", "arcsin(sqrt(x/100))"})
    EXPECT_EQ(testLine(name).find("--.--"), std::string::npos) << name;
}

TEST_F(ObservedValuesTest, CriticalValuesByCount) {
  // The critical table: 0.72 / 0.76 up to 5 values ... 0.81 / 0.89 above 30.
  struct Case {
    double tg;
    std::uint64_t n;
    int expected;
  };
  const Case cases[] = {{0.72, 5, 1},  {0.73, 5, 2},       {0.76, 5, 2},     {0.77, 5, 3},  {0.74, 8, 1},
                        {0.81, 8, 2},  {0.82, 9, 2},       {0.83, 10, 3},    {0.85, 20, 2}, {0.88, 30, 2},
                        {0.89, 31, 2}, {0.90, 1000000, 3}, {0.81, 100000, 1}};
  for (const Case& c : cases) EXPECT_EQ(NormalityClass(c.tg, c.n), c.expected) << c.tg << " " << c.n;
}

TEST_F(ObservedValuesTest, OverThreeHundredDistinctValuesTheWalkIsThinned) {
  // 250 distinct values i^1.5, one each: R gives 0.0915492168 over all of them and 0.0915328448 over
  // every second one (the walk takes every 250 div 100 = 2nd value and the last).
  std::vector<ObservedNumber> list;
  TransformMoments m;
  for (int i = 1; i <= 250; ++i) {
    const double v = std::pow(static_cast<double>(i), 1.5);
    list.push_back({v, 1});
    m.add(v);
  }
  EXPECT_NEAR(NormalityDistance(list, 250, 1, m.mean, m.sd()), 0.0915328448, 1e-6);
}

TEST_F(ObservedValuesTest, ListOverflowDropsTheLargestAndKeepsCounting) {
  DistinctValues values(3);
  for (double v : {5.0, 1.0, 3.0, 3.0, 9.0, 9.0, 2.0}) values.add(v);
  // 9 enters as the fourth value and drops itself; then 2 drops 5.
  ASSERT_EQ(values.numbers().size(), 3u);
  EXPECT_EQ(values.numbers()[0].value, 1.0);
  EXPECT_EQ(values.numbers()[1].value, 2.0);
  EXPECT_EQ(values.numbers()[2].value, 3.0);
  EXPECT_EQ(values.numbers()[2].count, 2u);
  EXPECT_TRUE(values.overflow());
  EXPECT_EQ(values.dropped(), 3u);  // 9 once, 9 again, 5 once
  // 70,000 equal values count past 65,500.
  DistinctValues equal;
  for (int i = 0; i < 70000; ++i) equal.add(4.25);
  EXPECT_EQ(equal.numbers().front().count, 70000u);
}

TEST_F(ObservedValuesTest, TextsCompareOverTheWholeField) {
  const std::string a(50, 'A');
  writeRows({{"", "1", a + "1"}, {"", "1", a + "2"}, {"", "1", a + "1"}, {"", "1", ""}});
  ASSERT_TRUE(analyse("C>", "1"));
  const FetchedTable t = tables.FetchTable(1);
  EXPECT_EQ(t.header.Cols, 6);  // two groups of "Text", "N", "%"
  EXPECT_EQ(TrimBlanks(PlainTextField(t.grid.cell(2, 1), 60), 0), a + "1");
  EXPECT_EQ(cell(2, 2), "2");
  EXPECT_EQ(cell(2, 3), "66.67");
  EXPECT_EQ(TrimBlanks(PlainTextField(t.grid.cell(2, 4), 60), 0), a + "2");
  EXPECT_EQ(t.header.Note, std::string("Leer: 1 ( = 25.0%)    3 (Basis für %)"_w));
  EXPECT_EQ(tables.table(2), nullptr);
}

// Fields at the edges of number reading and huge values: counted or refused, never NaN or an infinity
// in any table; x * x of 1.7E38 passes the double range only as a number, not as a sum of squares.
TEST_F(ObservedValuesTest, BadFieldsGiveNoNaNOrInfinity) {
  std::vector<Row> rows;
  for (const char* v : {"12a", "1.7E38", "\x01\x02", "1E19", "-1E19", "1E30", "5", "6", "-1.7E38", "1.7E38"})
    rows.push_back({v, "1", std::string(60, 'x')});
  writeRows(rows);
  for (const char* variable : {"X", "C>"}) {
    SCOPED_TRACE(variable);
    tables.ClearTables();
    ASSERT_TRUE(analyse(variable, "1"));
    for (const std::string& text : allTexts()) {
      EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
      EXPECT_EQ(text.find("INF"), std::string::npos) << text;
    }
  }
  // The texts of 60 characters are one value, compared over the whole field.
  EXPECT_EQ(cell(2, 2), "10");
}

}  // namespace
}  // namespace veltrix
