// Linear correlation (code 21). Expected coefficients come from R 4 (run by hand as the reference
// calculator): r from cor(), two-sided p from cor.test() for n <= 17, where the program's t tail is the
// exact series; for n = 40 the p-value was worked out in R from the program's approximation written
// out (t = r sqrt(df / (1 - r^2)), z = |t| (1 - 1 / (4 df)) / sqrt(1 + t^2 / (2 df)), 2 pnorm(-z)),
// next to cor.test's exact 3.806e-05. The sample and extremes rules were followed by hand.
#include "core/procedures/correlation.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/win1252.h"
#include "core/procedures/correlation_files.h"
#include "core/stats/number_format.h"
#include "tests/support/analysis_run_test.h"

namespace veltrix {
namespace {

const std::vector<double> kX = {1.2, 2.5, 3.1, 4.8, 5.0, 6.7, 7.3, 8.8, 9.1, 10.4};
const std::vector<double> kY = {2.1, 2.9, 3.5, 4.1, 6.2, 5.8, 7.9, 8.1, 9.9, 9.5};
const std::vector<double> kZ = {5, 3, 6, 2, 7, 1, 8, 4, 9, 0};

TEST(CrossProductsTest, SumsAndCoefficientsMatchR) {
  // R: cor(x, y) 0.9654151778, p 6.003176445e-06; cor(x, z) -0.0734371286, p 0.8402198348;
  // cor(y, z) 0.1615793608, p 0.6556294536; sum((x - mean(x))^2) 85.009, the cross-products of x
  // and y 74.6, mean(x) 5.89. Once about the values, once with 10^6 added to every value (a first
  // value far from the mean) and once with x at 1e15 plus a spread of 1e3 (x * 1000 + 1e15, exact in a
  // double).
  struct Case {
    double offset, otherOffset, scale;
  };
  for (const Case c : {Case{0, 0, 1}, Case{1e6, 1e6, 1}, Case{1e15, 0, 1000}}) {
    SCOPED_TRACE(c.offset);
    CrossProducts sums(3);
    for (std::size_t i = 0; i < kX.size(); ++i) {
      const double x[3] = {kX[i] * c.scale + c.offset, kY[i] + c.otherOffset, kZ[i] + c.otherOffset};
      sums.add(x);
    }
    sums.finish();
    ASSERT_EQ(sums.count(), 10u);
    EXPECT_NEAR(sums.sum(0, 0), 85.009 * c.scale * c.scale, 1e-9 * c.scale * c.scale);
    EXPECT_NEAR(sums.sum(0, 1), 74.6 * c.scale, 1e-9 * c.scale);
    EXPECT_NEAR(sums.mean(0) - c.offset, 5.89 * c.scale, 1e-9 * c.scale + c.offset * 1e-15);
    const Coefficient xy = CorrelationOf(sums.sum(0, 0), sums.sum(1, 1), sums.sum(0, 1), 10, 2);
    EXPECT_NEAR(xy.r, 0.9654151778, 1e-9);
    EXPECT_NEAR(xy.p, 6.003176445e-06, 1e-11);
    const Coefficient xz = CorrelationOf(sums.sum(0, 0), sums.sum(2, 2), sums.sum(0, 2), 10, 2);
    EXPECT_NEAR(xz.r, -0.0734371286, 1e-9);
    EXPECT_NEAR(xz.p, 0.8402198348, 1e-8);
    const Coefficient yz = CorrelationOf(sums.sum(1, 1), sums.sum(2, 2), sums.sum(1, 2), 10, 1);
    EXPECT_NEAR(yz.r, 0.1615793608, 1e-9);
    EXPECT_NEAR(yz.p, 0.6556294536 / 2, 1e-8);  // one-sided: half of cor.test's two-sided p
  }
}

TEST(CrossProductsTest, AboveSeventeenPairsThePValueComesFromTheApproximation) {
  const std::vector<double> u = {72.9, 38,   43.1, 45.9, 40.3, 40.5, 57.5, 48.8, 51.5, 71.9,
                                 53.6, 77.2, 72.8, 53.2, 69,   54.7, 41.1, 46.9, 50,   59.9,
                                 58.4, 57.1, 63.1, 36.1, 62.7, 51.8, 57.5, 55.9, 40.2, 47.2,
                                 41.3, 57.2, 51.1, 49.2, 45.8, 44.4, 60,   38.9, 48.6, 53.1};
  const std::vector<double> v = {31.6, 5.8,  10.6, 3.3,  9,    8.9,  28.1, 19.4, 16.3, 29,
                                 14,   23.1, 24.8, 29.6, 26.5, 20.3, -0.2, 16.6, 16.3, 10.8,
                                 18.1, 18.4, 23.3, 16.5, 21.4, 24.4, 23.4, 26,   22.1, 19.8,
                                 15.9, 9.8,  10.4, 7.8,  0.6,  2.7,  10.9, 7.2,  14.1, 35.3};
  CrossProducts sums(2);
  for (std::size_t i = 0; i < u.size(); ++i) {
    const double x[2] = {u[i], v[i]};
    sums.add(x);
  }
  sums.finish();
  const Coefficient c = CorrelationOf(sums.sum(0, 0), sums.sum(1, 1), sums.sum(0, 1), 40, 2);
  EXPECT_NEAR(c.r, 0.6031087644, 1e-9);
  // The program's normal tail polynomial is good to 7.5e-8 absolute, doubled for two sides.
  EXPECT_NEAR(c.p, 4.440356618e-05, 1.5e-7);
}

TEST(PlotSampleTest, CapacityAndThinning) {
  // MinInt(2500, 8200 div k).
  EXPECT_EQ(SampleCapacity(2), 2500);
  EXPECT_EQ(SampleCapacity(10), 820);
  EXPECT_EQ(SampleCapacity(30), 273);
  const double x[2] = {0, 0};
  PlotSample untouched(2, SampleCapacity(2));
  for (std::uint64_t r = 1; r <= 2500; ++r) untouched.add(x, r);
  EXPECT_EQ(untouched.size(), 2500);
  EXPECT_FALSE(untouched.thinned());
  // By hand, capacity 4: records 1-4 fill the store; 5 makes u = 5 > 4: the step becomes 2 and
  // 5 is not stored; 6 is sampled (c = 2): u = 2, entry 1 (record 1) goes, 6 is appended, p = 2;
  // 7 is skipped, 8: u = 4, entry 2 (record 3) goes, 8 is appended, p = 3.
  PlotSample small(1, 4);
  for (std::uint64_t r = 1; r <= 8; ++r) {
    const double v = static_cast<double>(r);
    small.add(&v, r);
  }
  EXPECT_TRUE(small.thinned());
  EXPECT_EQ(small.recordNumbers(), (std::vector<std::uint64_t>{2, 4, 6, 8}));
  EXPECT_EQ(small.values(), (std::vector<double>{2, 4, 6, 8}));
}

// The sampling rule written the plain way - the entry at the replace position is erased and the
// later ones move up - gives the same sample as the store, through the thinning and the halving.
TEST(PlotSampleTest, TheStoreKeepsWhatThePlainRuleKeeps) {
  struct Plain {
    std::size_t capacity = 0;
    std::uint64_t step = 1, skip = 0, fill = 0;
    std::size_t replace = 1;
    bool halving = false;
    std::vector<std::uint64_t> numbers;
    void halve() {
      std::vector<std::uint64_t> kept;
      for (std::size_t i = 0; i < numbers.size(); i += 2) kept.push_back(numbers[i]);
      numbers = kept;
      step *= 2;
      skip = 0;
    }
    void add(std::uint64_t r) {
      if (++skip < step) return;
      if (numbers.size() < capacity) {
        numbers.push_back(r);
        skip = 0;
        ++fill;
        return;
      }
      if (halving) return halve();
      fill += step;
      if (fill > capacity) {
        fill = 0;
        ++step;
        replace = 1;
        if (step > capacity) {
          halving = true;
          halve();
        }
        return;
      }
      numbers.erase(numbers.begin() + static_cast<std::ptrdiff_t>(std::min(replace, capacity) - 1));
      numbers.push_back(r);
      skip = 0;
      replace += step - 1;
    }
  };
  for (const auto& [capacity, records] :
       {std::pair{4, 50}, std::pair{7, 5000}, std::pair{273, 200000}, std::pair{820, 300000}}) {
    SCOPED_TRACE(capacity);
    Plain plain;
    plain.capacity = static_cast<std::size_t>(capacity);
    PlotSample sample(2, capacity);
    for (std::uint64_t r = 1; r <= static_cast<std::uint64_t>(records); ++r) {
      const double x[2] = {static_cast<double>(r), -static_cast<double>(r)};
      plain.add(r);
      sample.add(x, r);
      // Now and then in the middle, not only at the end.
      if (r % 997 == 0) {
        ASSERT_EQ(sample.recordNumbers(), plain.numbers) << r;
      }
    }
    ASSERT_EQ(sample.recordNumbers(), plain.numbers);
    ASSERT_EQ(sample.size(), static_cast<int>(plain.numbers.size()));
    const std::vector<double>& values = sample.values();
    ASSERT_EQ(values.size(), 2 * plain.numbers.size());
    for (std::size_t i = 0; i < plain.numbers.size(); ++i) {
      EXPECT_EQ(values[2 * i], static_cast<double>(plain.numbers[i]));
      EXPECT_EQ(values[2 * i + 1], -static_cast<double>(plain.numbers[i]));
    }
  }
}

TEST(PlotSampleTest, ThirtyVariablesOverAMillionRecordsStaySpreadOverTheWholeFile) {
  const int capacity = SampleCapacity(30);
  PlotSample sample(30, capacity);
  std::vector<double> x(30, 0.0);
  const std::uint64_t records = 1000000;
  for (std::uint64_t r = 1; r <= records; ++r) {
    x[0] = static_cast<double>(r);
    sample.add(x.data(), r);
  }
  ASSERT_LE(sample.size(), capacity);
  EXPECT_GE(sample.size(), capacity / 2);
  EXPECT_LE(sample.values().size(), 8200u);
  const std::vector<std::uint64_t>& numbers = sample.recordNumbers();
  // Spread over the whole file: the first stored record within the first and the last within the
  // last 2 % of the file, no gap wider than four times the even spacing.
  EXPECT_LE(numbers.front(), records / 50);
  EXPECT_GE(numbers.back(), records - records / 50);
  const std::uint64_t even = records / static_cast<std::uint64_t>(sample.size());
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    ASSERT_GT(numbers[i], numbers[i - 1]);
    EXPECT_LE(numbers[i] - numbers[i - 1], 4 * even) << i;
  }
  EXPECT_EQ(sample.values()[30], static_cast<double>(numbers[1]));
}

TEST(ExtremeRecordsTest, TwoSmallestAndTwoLargestPerVariable) {
  ExtremeRecords extremes(2);
  const double records[][2] = {{5, 1}, {3, 9}, {8, 2}, {3, 7}, {1, 9}, {9, 0}};
  for (const auto& r : records) extremes.add(r);
  // Variable 1: smallest 1 then 3 (the first 3 stays: a later equal value does not enter); largest
  // 9 then 8.
  ASSERT_EQ(extremes.list(0, false).size(), 2u);
  EXPECT_EQ(extremes.list(0, false)[0], (std::vector<double>{1, 9}));
  EXPECT_EQ(extremes.list(0, false)[1], (std::vector<double>{3, 9}));
  EXPECT_EQ(extremes.list(0, true)[0], (std::vector<double>{9, 0}));
  EXPECT_EQ(extremes.list(0, true)[1], (std::vector<double>{8, 2}));
  // Variable 2: smallest 0 then 1; largest 9 (the first record with 9) then 9 stays out.
  EXPECT_EQ(extremes.list(1, false)[0], (std::vector<double>{9, 0}));
  EXPECT_EQ(extremes.list(1, false)[1], (std::vector<double>{5, 1}));
  EXPECT_EQ(extremes.list(1, true)[0], (std::vector<double>{3, 9}));
  EXPECT_EQ(extremes.list(1, true)[1], (std::vector<double>{1, 9}));
}

// Records: X in columns 1..12, Y in 14..25, Z in 27..38, G in column 40.
std::string Record(const std::string& x, const std::string& y, const std::string& z, int group = 1) {
  std::string line(40, ' ');
  line.replace(12 - x.size(), x.size(), x);
  line.replace(25 - y.size(), y.size(), y);
  line.replace(38 - z.size(), z.size(), z);
  line[39] = static_cast<char>('0' + group);
  return line;
}

class CorrelationTest : public test::AnalysisRunTest {
 protected:
  CorrelationTest() : AnalysisRunTest("veltrix-sc") {}
  void SetUp() override {
    AnalysisRunTest::SetUp();
    params.reset();
    params.putVariable(1, "X", 1, 12);
    params.putVariable(2, "Y", 14, 12);
    params.putVariable(3, "Z", 27, 12);
    params.putVariable(4, "G", 40, 1);
    params.setVariableCount(4);
    defineGroups("G", 2);
    ParamSettings s = params.settings();
    s.testKind = 2;
    params.setSettings(s);
  }
  bool correlate() { return analyse(21, {{kVariableBox1, {"X", "Y", "Z"}}, {kGroupBox1, {"1"}}}); }
};

TEST_F(CorrelationTest, EdgeCases) {
  std::vector<std::string> tenPairs;
  for (std::size_t i = 0; i < kX.size(); ++i)
    tenPairs.push_back(Record(FormatSignificant(kX[i]), FormatSignificant(kY[i]), FormatSignificant(kZ[i])));
  std::vector<std::string> withMissing = tenPairs;
  withMissing.push_back(Record("1", "", "2"));
  withMissing.push_back(Record("1", "2", "3", 2));
  std::vector<std::string> constant = tenPairs;
  for (std::string& r : constant) r.replace(26, 12, std::string(11, ' ') + "7");
  const std::vector<std::string> four(tenPairs.begin(), tenPairs.begin() + 4);
  const std::vector<std::string> three(tenPairs.begin(), tenPairs.begin() + 3);
  struct Case {
    const char* name;
    std::vector<std::string> records;
    std::string title;
    std::string ratio;
    std::string xy;  // the cell of Y in the column of X
    std::string note;
  };
  const Case cases[] = {
      {"ten pairs", tenPairs, "Lineare Korrelation (N = 10)", "(10/10)", "0.97x", ""},
      {"a missing value", withMissing, std::string("Lineare Korrelation (N = 10, nur \"komplette\" Fälle)"_w),
       "(11/12)", "0.97x", ""},
      {"a constant variable", constant, "Lineare Korrelation (N = 10)", "(10/10)", "0.97x",
       "      ! r nicht berechenbar"},
      // R: cor(x[1:4], y[1:4]) = 0.9815861, cor.test p 0.01841393 (two-sided, between 0.01 and 0.05).
      {"four pairs", four, "Lineare Korrelation (N = 4)", "(4/4)", "0.98+", ""},
      {"three pairs", three, "Lineare Korrelation (N = 3)", "(3/3)", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tables.ClearTables();
    writeRecords(c.records);
    ASSERT_TRUE(correlate());
    const FetchedTable t = tables.FetchTable(1);
    EXPECT_EQ(t.header.LeftTitle[0], c.title);
    EXPECT_EQ(t.header.LeftTitle[1], c.ratio);
    EXPECT_EQ(tables.tabDef(1), "00HHHHKorr.-Matrix");
    if (c.xy.empty()) {
      ASSERT_EQ(t.header.Kind, 'A');
      ASSERT_GE(t.lines.size(), 2u);
      EXPECT_EQ(t.lines[0], std::string("Weniger als 4 Fälle mit kompletten Angaben"_w));
      EXPECT_EQ(t.lines[1], "Keine Auswertung!");
      continue;
    }
    EXPECT_EQ(cellOf(1, 3, 2), c.xy);
    EXPECT_EQ(t.header.Note, c.note);
    if (!c.note.empty()) {
      EXPECT_EQ(cellOf(1, 4, 2), "0.00!");
    }
  }
}

TEST_F(CorrelationTest, TheWorkFilesHoldWhatTheTableShowsAndDamagedOnesAreRefused) {
  std::vector<std::string> records;
  for (std::size_t i = 0; i < kX.size(); ++i)
    records.push_back(Record(FormatSignificant(kX[i]), FormatSignificant(kY[i]), FormatSignificant(kZ[i])));
  writeRecords(records);
  ASSERT_TRUE(correlate());
  const auto read = [this] { return ReadCorrelationFiles(ui, path("work2"), path("work3"), path("work4")); };
  const std::optional<StoredCorrelation> stored = read();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->k, 3);
  EXPECT_EQ(stored->n, 10);
  EXPECT_FALSE(stored->thinned);
  // Six-byte reals keep about 12 digits: r derived from the stored sums as the table does (R: 0.9654151778).
  const Coefficient xy = CorrelationOf(stored->sum(0, 0), stored->sum(1, 1), stored->sum(0, 1), 10, 2);
  EXPECT_NEAR(xy.r, 0.9654151778, 1e-9);
  EXPECT_NEAR(stored->means[0], 5.89, 1e-9);
  ASSERT_EQ(stored->sample.size(), 10u);
  EXPECT_NEAR(stored->sample[3][0], 4.8, 1e-9);
  // Two smallest and two largest per variable: 12 records; the first is the smallest X, 1.2.
  ASSERT_EQ(stored->extremes.size(), 12u);
  EXPECT_NEAR(stored->extremes[0][0], 1.2, 1e-9);
  EXPECT_NEAR(stored->extremes[6][0], 10.4, 1e-9);  // the largest lists follow the smallest

  const auto damage = [this](const std::string& name, const std::function<void(std::string&)>& change) {
    std::ifstream in(path(name), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string original = bytes;
    change(bytes);
    writeBytes(path(name), bytes);
    return original;
  };
  struct Damage {
    const char* name;
    const char* file;
    std::function<void(std::string&)> change;
  };
  const Damage damages[] = {
      {"matrix truncated", "work2", [](std::string& b) { b.resize(b.size() / 2); }},
      {"another tag", "work2", [](std::string& b) { b[0] = 'X'; }},
      {"sample truncated", "work3", [](std::string& b) { b.resize(b.size() - 7); }},
      {"sample with another k", "work3", [](std::string& b) { b[0] = 2; }},
      {"extremes missing", "work4", [](std::string& b) { b.clear(); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    const std::string original = damage(d.file, d.change);
    EXPECT_FALSE(read().has_value());
    writeBytes(path(d.file), original);
    EXPECT_TRUE(read().has_value());
  }
}

// Fields at the edges of number reading, huge values and identical variables: every coefficient is a
// number or marked not computable, never NaN or an infinity.
TEST_F(CorrelationTest, BadFieldsGiveNoNaNOrInfinity) {
  const std::vector<std::vector<std::string>> files = {
      {Record("12a", "1", "2"), Record("1.7E38", "2", "3"), Record("\x01\x02", "3", "4"),
       Record("1E19", "4", "5"), Record("-1E19", "5", "6"), Record("1E30", "6", "7"), Record("5", "7", "8"),
       Record("6", "8", "1")},
      {Record("1.7E38", "1.7E38", "1"), Record("-1.7E38", "-1.7E38", "2"), Record("1.7E38", "1.7E38", "3"),
       Record("1", "1", "4"), Record("2", "2", "5")},
      {Record("3", "3", "3"), Record("3", "3", "3"), Record("3", "3", "3"), Record("3", "3", "3"),
       Record("3", "3", "3")},
  };
  for (const std::vector<std::string>& records : files) {
    tables.ClearTables();
    writeRecords(records);
    ASSERT_TRUE(correlate());
    ASSERT_NE(tables.table(1), nullptr);
    for (const std::string& text : allTexts()) {
      EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
      EXPECT_EQ(text.find("INF"), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace veltrix
