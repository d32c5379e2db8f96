// TPrepKG: the finishing routine of the statistical parameters. Order statistics come from the
// counting work file, which delivers the distinct values of every cell in ascending order with their
// counts; the rank tests take their ranks from the same stream.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/analysis/graph_files.h"
#include "core/analysis/selection_slots.h"
#include "core/base/win1252.h"
#include "core/datafile/dat_count.h"
#include "core/output/protocol_file.h"
#include "core/output/table_layout.h"
#include "core/procedures/sample_tests.h"
#include "core/procedures/statistical_parameters.h"
#include "core/stats/marked_line.h"
#include "core/stats/number_format.h"
#include "core/stats/text_helpers.h"

namespace veltrix {

namespace {

// The number of statistics per cell: the captions and decimals lists in statisticsTables each have
// this many entries, and it is the row length of the value block of each cell in table.values and
// m_graphValues.
constexpr int kStatCount = 23;
constexpr int kStatWidth = 11;
constexpr int kCountWidth = 6;
// Every cell label is cut or padded to this width and stored end to end in m_labels, so the label
// of cell c starts at c * kLabelLength.
constexpr std::size_t kLabelLength = 10;
// Kept at namespace scope: clang 14 fails on a literal of this kind initialising a local string.
constexpr std::string_view kHeading = "Stat. Kenngrößen"_w;

// Order statistics of one cell. Each field keeps kMissingValue unless orderStatistics found every
// value of the cell in the counting file, and whiskersAndExtremes fills the whiskers and lists
// only for such cells.
struct OrderStats {
  double median = kMissingValue;
  double quantileA = kMissingValue;
  double quantileB = kMissingValue;
  double q25 = kMissingValue;
  double q75 = kMissingValue;
  double whiskerLow = kMissingValue;
  double whiskerHigh = kMissingValue;
  // The counting file holds every value of the cell, so order statistics and ranks describe the
  // same values as N, the mean and the extremes.
  bool complete = false;
  std::vector<std::string> low;   // values below the lower whisker, ascending
  std::vector<std::string> high;  // values above the upper whisker, ascending
  bool moreLow = false;           // values below the whisker beyond those listed
  bool moreHigh = false;          // values above it beyond those listed
};

// The one-letter name of a cell is every other character of kCellCodes, so cell c takes the
// character at 2c; extremeTable uses the two characters from there as its line code.
std::string Letter(int cell) {
  return std::string(1, kCellCodes[static_cast<std::size_t>(2 * cell)]);
}

// The factor as it appears in the captions such as "M-2*SD" built in statisticsTables.
std::string FactorText(double f) {
  return FormatDecimals(-4, f);
}

// The caption of a user quantile column: the percentage from the settings followed by "%".
std::string PercentCaption(double percent) {
  return FormatDecimals(-2, percent) + "%";
}

// The extreme values of one side of a cell are listed up to this many characters; "..." stands
// for the ones beyond.
constexpr auto kLineWidth = static_cast<std::size_t>(kProtocolTextWidth);
// Each side of a cell can list about three printed lines of values before "..." takes over.
constexpr std::size_t kExtremeListLength = 3 * kLineWidth;

// Adds text to a list of values unless the list already holds kExtremeListLength characters.
void AppendValue(std::vector<std::string>& list, std::size_t& length, bool& more, const std::string& text) {
  // Each value is charged its length plus 2 for its ", " separator. For example, with a limit of
  // 30, values of 3 characters cost 5 each, so six fit and the seventh sets more. The callers stop
  // offering values once more is set, so the list keeps the values met first.
  if (length + text.size() + 2 > kExtremeListLength) {
    more = true;
    return;
  }
  list.push_back(text);
  length += text.size() + 2;
}

// prefix followed by the values separated by ", ", broken between two values into lines of at most
// kLineWidth characters; a line that more values follow ends with ",", and the next one
// starts under the first value.
std::vector<std::string> WrapValues(const std::string& prefix, const std::vector<std::string>& values) {
  // The first value follows the prefix with no separator. Each later value moves to a new line,
  // indented by the prefix width, when adding ", " and the value would pass kLineWidth. A single
  // value longer than the width is still placed whole on its line.
  std::vector<std::string> lines;
  std::string line = prefix;
  bool first = true;
  for (const std::string& value : values) {
    if (!first && line.size() + 2 + value.size() > kLineWidth) {
      lines.push_back(line + ",");
      line = std::string(prefix.size(), ' ') + value;
    } else {
      line += (first ? "" : ", ") + value;
    }
    first = false;
  }
  // With no values, the line is the bare prefix, which is passed through TrimBlanks.
  lines.push_back(values.empty() ? TrimBlanks(line, 1) : line);
  return lines;
}

// Pads with blanks as well as cutting, so that every field in m_labels has exactly kLabelLength
// characters even for short names.
std::string Label10(std::string_view text) {
  std::string label(text.substr(0, std::min(text.size(), kLabelLength)));
  label.resize(kLabelLength, ' ');
  return label;
}

}  // namespace

// Builds every table of a statistical-parameters result from the TProcKG cells and its counting
// work file. run calls the steps in a fixed order, and each step reads the members that the
// earlier steps filled.
class TPrepKG {
 public:
  // m_levels refers into the context, so the context must outlive this object.
  TPrepKG(TProcKG& proc, AnalysisContext& context)
      : m_proc(proc), m_context(context), m_levels(context.significance) {}
  void run();

 private:
  // Reads the counting file once: onHeader(header) first, then onEntry(entry) for each distinct value.
  template <class H, class F>
  void forEachEntry(H onHeader, F onEntry) {
    // Without a counting file neither callback runs, so no cell becomes complete and every step
    // that needs ranks or order statistics falls back.
    if (!m_proc.m_count) return;
    TDatCount& count = *m_proc.m_count;
    // The file is opened again on every call, so each caller gets a full pass from the smallest
    // value. run can make several such passes: order statistics, whiskers, and then the rank sums.
    const DatCountHeader header = count.openForReading(m_context.workFiles[0]);
    // A header with n of 0 ends the read before either callback runs.
    if (header.n == 0) return;
    onHeader(header);
    for (;;) {
      const DatCountEntry entry = count.next();
      // An entry ordinal of 0 marks the end of the stream.
      if (entry.ordinal == 0) break;
      onEntry(entry);
    }
    count.close();
  }

  void orderStatistics();
  void whiskersAndExtremes();
  void rowLabels();
  void headerTitles();
  void statisticsTables();
  void extremeTable();
  void testTables();
  // The graph data of the cells for the graph dialog; false when the file could not be written.
  bool writeGraphFile();
  void independentTests(const std::vector<int>& cells);
  void relatedTests();
  void pairwise(const std::vector<int>& cells, const std::function<double(int, int)>& test,
                std::string_view method);
  RankAccumulator ranks(const std::vector<int>& cells);
  // The rank sums each pair of cells would get if only those two cells were ranked together,
  // gathered in a single pass so that the pairwise tests need no further reads.
  struct PairRanks {
    std::vector<int> cells;
    std::vector<double> sizes;
    std::vector<double> rankSums;  // [a * m + b]: rank sum of a in the joint ranking of a and b
    std::vector<double> tieSums;   // [a * m + b] with a < b
    SampleTestResult test(int cellA, int cellB, int sides) const;
  };
  PairRanks pairRanks(const std::vector<int>& cells);
  void twoSample(int a, int b);
  // The rank tests are taken when they are preferred and the counting file holds every value of the
  // cells; otherwise the parametric tests, which rest on the same values as the tables.
  bool ranked(const std::vector<int>& cells) const;
  TwoSampleSummary summary(int cell) const;
  std::string line(std::string_view title, const SampleTestResult& r, bool sided) const;

  TProcKG& m_proc;
  AnalysisContext& m_context;
  const SignificanceLevels& m_levels;
  int m_cells = 0;
  int m_data = 0;  // decimals of the data
  // One entry per cell. orderStatistics resets and fills it, and whiskersAndExtremes adds to it.
  std::vector<OrderStats> m_order;
  std::string m_labels;  // 10-character fields, one per cell
  TTabHeader m_header;
  // The lines of the text table of tests (table 8), in the order they were produced.
  std::vector<std::string> m_tests;
  // Set when a cell or pair of cells was kept out of the tests because it holds fewer than 4
  // values.
  bool m_leftOut = false;
  // The m x m grid from PairwiseComparisons, indexed by positions in m_pairCells; it stays empty
  // when no pairwise comparison ran, and table 9 is then skipped.
  std::vector<char> m_marks;
  std::vector<double> m_graphValues;  // the statistics of the cells, kStatCount each
  std::vector<int> m_pairCells;
  std::string m_pairMethod;
};

// The variance is clamped at 0 before its root is taken, so a tiny negative value left by rounding
// gives an SD of 0 instead of NaN.
TwoSampleSummary TPrepKG::summary(int cell) const {
  const KGCell& c = m_proc.cell(cell);
  return TwoSampleSummary{c.mean(), std::sqrt(std::max(0.0, c.variance())), c.n};
}

// One pass finds five quantiles per cell: the median, the two user quantiles and the quartiles.
// The header totals fix the wanted positions. Each entry then covers the positions seen+1 ..
// seen+count of its cell, so tied values fill several positions at once.
void TPrepKG::orderStatistics() {
  m_order.assign(static_cast<std::size_t>(m_cells), OrderStats{});
  const std::array<double, 5> fractions = {0.5, m_context.settings.quantileA / 100,
                                           m_context.settings.quantileB / 100, 0.25, 0.75};
  // Per cell and fraction the positions k and k + 1 (1-based, clamped to 1..N) and whether the
  // quantile is their mean: h = N q + 0.0001, k = whole part of h, the mean when h - k < 0.0005.
  struct Wanted {
    std::array<double, 10> position{};
    std::array<double, 10> value{};
    std::array<bool, 5> mean{};
    double n = 0;
    double seen = 0;
  };
  std::vector<Wanted> wanted(static_cast<std::size_t>(m_cells));
  forEachEntry(
      [&](const DatCountHeader& header) {
        // Only the cells the header covers get positions; any other cell keeps N = 0 and is
        // skipped below.
        for (int c = 0; c < m_cells && c < header.n; ++c) {
          Wanted& w = wanted[static_cast<std::size_t>(c)];
          w.n = header.totals[static_cast<std::size_t>(c)];
          for (std::size_t f = 0; f < fractions.size(); ++f) {
            // For N = 10 and q = 0.5, h = 5.0001 and k = 5; h - k is below 0.0005, so the median
            // is the mean of values 5 and 6. For N = 9, h = 4.5001, and value 5 (position k + 1)
            // is taken. The added 0.0001 lets an N q that rounding leaves just under a whole
            // number still floor to it.
            const double h = w.n * fractions[f] + 0.0001;
            const double k = std::floor(h);
            w.mean[f] = h - k < 0.0005;
            // The clamp keeps both positions within 1..N. For N = 10 and q = 0.05, k = 0 becomes
            // position 1; at q = 1, position 11 becomes 10. std::max(w.n, 1.0) keeps the bounds
            // ordered when N is 0.
            w.position[2 * f] = std::clamp(k, 1.0, std::max(w.n, 1.0));
            w.position[2 * f + 1] = std::clamp(k + 1, 1.0, std::max(w.n, 1.0));
          }
        }
      },
      [&](const DatCountEntry& e) {
        for (int c = 0; c < m_cells; ++c) {
          const auto count = static_cast<double>(e.counts[static_cast<std::size_t>(c)]);
          if (count == 0) continue;
          Wanted& w = wanted[static_cast<std::size_t>(c)];
          for (std::size_t i = 0; i < 10; ++i)
            if (w.position[i] > w.seen && w.position[i] <= w.seen + count) w.value[i] = e.value;
          w.seen += count;
        }
      });
  for (int c = 0; c < m_cells; ++c) {
    const Wanted& w = wanted[static_cast<std::size_t>(c)];
    // A value the counting file refused or dropped is missing from its counts: no order statistics
    // then, rather than those of the other values.
    if (w.n == 0 || w.n != m_proc.cell(c).n || w.seen < w.n) continue;
    std::array<double, 5> q{};
    for (std::size_t f = 0; f < 5; ++f)
      q[f] = w.mean[f] ? (w.value[2 * f] + w.value[2 * f + 1]) / 2 : w.value[2 * f + 1];
    OrderStats& o = m_order[static_cast<std::size_t>(c)];
    o.complete = true;
    o.median = q[0];
    o.quantileA = q[1];
    o.quantileB = q[2];
    o.q25 = q[3];
    o.q75 = q[4];
  }
}

// Whisker limits are the quartiles moved out by the whisker factor times the interquartile range.
// With q25 = 10, q75 = 20 and a factor of 1.5, the limits are -5 and 35. Because the entries come
// in ascending order, the first value inside the limits is the lower whisker and the last one is
// the upper whisker.
void TPrepKG::whiskersAndExtremes() {
  const double w = m_context.whiskerFactor;
  std::vector<double> lowLimit(static_cast<std::size_t>(m_cells)),
      highLimit(static_cast<std::size_t>(m_cells));
  for (int c = 0; c < m_cells; ++c) {
    const OrderStats& o = m_order[static_cast<std::size_t>(c)];
    // For incomplete cells the quartiles are missing values and these limits mean nothing, but
    // such cells are skipped in the pass below.
    const double iqr = o.q75 - o.q25;
    lowLimit[static_cast<std::size_t>(c)] = o.q25 - w * iqr;
    highLimit[static_cast<std::size_t>(c)] = o.q75 + w * iqr;
  }
  std::vector<std::size_t> lowLength(static_cast<std::size_t>(m_cells)),
      highLength(static_cast<std::size_t>(m_cells));
  forEachEntry([](const DatCountHeader&) {},
               [&](const DatCountEntry& e) {
                 for (int c = 0; c < m_cells; ++c) {
                   const auto cu = static_cast<std::size_t>(c);
                   const std::uint32_t count = e.counts[cu];
                   OrderStats& o = m_order[cu];
                   if (count == 0 || !o.complete) continue;
                   const std::string text = FormatDecimals(m_data, e.value);
                   if (e.value < lowLimit[cu]) {
                     // A value that occurs several times is listed once for each occurrence, until
                     // the list is full.
                     for (std::uint32_t i = 0; i < count && !o.moreLow; ++i)
                       AppendValue(o.low, lowLength[cu], o.moreLow, text);
                   } else if (e.value > highLimit[cu]) {
                     for (std::uint32_t i = 0; i < count && !o.moreHigh; ++i)
                       AppendValue(o.high, highLength[cu], o.moreHigh, text);
                   } else {
                     // Only the first value inside the limits sets the lower whisker; the upper
                     // whisker is overwritten by each later one.
                     if (IsMissingValue(o.whiskerLow)) o.whiskerLow = e.value;
                     o.whiskerHigh = e.value;
                   }
                 }
               });
}

// Fills m_labels with one 10-character field per cell, taking the names from the selection slot
// that defines the cells for each analysis code. Any other code leaves the labels empty.
void TPrepKG::rowLabels() {
  const TParams& params = m_context.params;
  m_labels.clear();
  switch (m_context.code) {
    case 11: {
      const SelectionSlot slot = params.selectionSlot(kGroupBox1);
      for (int c = 1; c <= m_cells; ++c) m_labels += Label10(SlotLabel(slot, c));
      break;
    }
    case 12: {
      const SelectionSlot slot = params.selectionSlot(kClassBox2);
      for (int c = 1; c <= m_cells; ++c) m_labels += Label10(SlotLabel(slot, c));
      break;
    }
    case 13: {
      const SelectionSlot slot = params.selectionSlot(kVariableBox1);
      const int k = m_proc.m_variables;
      for (int c = 1; c <= k; ++c) m_labels += Label10(SlotLabel(slot, c));
      // The cell after the k variables is labelled "B-A"; for two variables, relatedTests tests
      // cell 2 as the paired differences.
      if (m_cells > k) m_labels += Label10("B-A");
      break;
    }
    case 19: {
      const SelectionSlot slot = params.selectionSlot(kVariableBox1);
      for (int v = 1; v <= m_proc.m_variables; ++v) {
        const std::string name = TrimBlanks(SlotLabel(slot, v), 0);
        // The name is cut to 8 characters so that " A" or " B" still fits the 10-character field.
        // The two labels belong to cells 2v and 2v + 1, which testTables compares as a pair.
        const std::string shortName = name.substr(0, std::min<std::size_t>(name.size(), 8));
        m_labels += Label10(shortName + " A");
        m_labels += Label10(shortName + " B");
      }
      break;
    }
    default:
      break;
  }
}

// Three title lines, left and right, per analysis code; every table starts from a copy of
// m_header.
void TPrepKG::headerTitles() {
  const TParams& params = m_context.params;
  const SelectionSlot vars = params.selectionSlot(kVariableBox1);
  const SelectionSlot groups = params.selectionSlot(kGroupBox1);
  const std::string firstVariable = TrimBlanks(SlotLabel(vars, 1), 0);
  const std::string heading(kHeading);
  m_header = TTabHeader{};
  m_header.TitleLines = 3;
  switch (m_context.code) {
    case 11:
      m_header.LeftTitle[0] = heading + " : " + firstVariable;
      m_header.LeftTitle[1] = std::string("Eine Variable für mehrere Gruppen"_w);
      m_header.RightTitle[0] = "nach Gruppen";
      break;
    case 12: {
      const SelectionSlot second = params.selectionSlot(kVariableBox2);
      const SelectionSlot division = params.selectionSlot(kClassBox2);
      m_header.LeftTitle[0] = heading + " : " + firstVariable;
      m_header.LeftTitle[1] = "aufgegliedert nach " + TrimBlanks(SlotLabel(second, 1), 0);
      m_header.RightTitle[0] = std::string("für Gruppe: "_w) + TrimBlanks(SlotGroupName(groups, 1), 0);
      m_header.RightTitle[1] = "Klasseneinteilung Nr. " + std::to_string(SlotClassNumber(division));
      break;
    }
    case 13:
      m_header.LeftTitle[0] = heading;
      m_header.LeftTitle[1] = std::string("für Gruppe: "_w) + TrimBlanks(SlotGroupName(groups, 1), 0);
      if (m_proc.m_completeCases) m_header.LeftTitle[2] = std::string("nur \"komplette\" Fälle"_w);
      m_header.RightTitle[0] = std::string("Mehrere Variablen für eine Gruppe"_w);
      break;
    case 19:
      m_header.LeftTitle[0] = heading;
      m_header.LeftTitle[1] = "A: " + TrimBlanks(SlotGroupName(groups, 1), 0);
      m_header.LeftTitle[2] = "B: " + TrimBlanks(SlotGroupName(groups, 2), 0);
      m_header.RightTitle[0] = "Vergleich zweier Gruppen";
      break;
    default:
      break;
  }
  // The overlap note names classes for code 12 and groups otherwise. An overlap also keeps
  // testTables from running any test.
  if (m_proc.m_overlap)
    m_header.Note = m_context.code == 12 ? "Klassenüberschneidung"_w : "Gruppenüberschneidung"_w;
}

void TPrepKG::statisticsTables() {
  const ParamSettings& s = m_context.settings;
  StatisticsTable table;
  table.count = m_cells;
  table.statCount = kStatCount;
  // "M-2*SD", "M+2*SD", "M-3*SD", "M+3*SD": the mean minus and plus factor A, then B, times the unit.
  const auto ranges = [&table, &s](const char* unit) {
    for (const double factor : {s.factorA, s.factorB})
      for (const char sign : {'-', '+'})
        table.captions.push_back(std::string("M") + sign + FactorText(factor) + "*" + unit);
  };
  table.captions = {"M", "SD", "SEM", "N", "MIN", "MAX", "MEDIAN"};
  ranges("SD");
  table.captions.insert(table.captions.end(),
                        {"SUMME", "VAR-K.(%)", PercentCaption(s.quantileA), PercentCaption(s.quantileB),
                         "25%(BXU)", "75%(BXO)", "WH UNTEN", "WH OBEN"});
  ranges("SE");
  const int d = m_data;
  // The decimals follow the slots: 0 for N, the data decimals for the extremes, quartiles and
  // whiskers, one more for the median and user quantiles, two more for means and spreads, and 2
  // for the percentage.
  table.decimals = {d + 2, d + 2, d + 2, 0,     d,     d, d + 1, d + 2, d + 2, d + 2, d + 2, d,
                    2,     d + 1, d + 1, d + 1, d + 1, d, d,     d + 2, d + 2, d + 2, d + 2};
  table.widths.assign(kStatCount, kStatWidth);
  table.widths[3] = kCountWidth;
  // All slots start missing, so an empty cell shows only its N and a cell with one value shows no
  // spread.
  table.values.assign(static_cast<std::size_t>(m_cells * kStatCount), kMissingValue);
  for (int c = 0; c < m_cells; ++c) {
    const KGCell& cell = m_proc.cell(c);
    const OrderStats& o = m_order[static_cast<std::size_t>(c)];
    double* v = table.values.data() + static_cast<std::ptrdiff_t>(c) * kStatCount;
    v[3] = cell.n;
    if (cell.n == 0) continue;
    const double mean = cell.mean();
    v[0] = mean;
    v[4] = cell.min;
    v[5] = cell.max;
    v[6] = o.median;
    // The total is n times the cell origin plus cell.sum(). For example, with origin 100 and sum()
    // 4 over two values, it is 204.
    v[11] = cell.n * cell.origin + cell.sum();
    v[13] = o.quantileA;
    v[14] = o.quantileB;
    v[15] = o.q25;
    v[16] = o.q75;
    v[17] = o.whiskerLow;
    v[18] = o.whiskerHigh;
    if (cell.n < 2) continue;  // one value has no spread
    const double sd = std::sqrt(std::max(0.0, cell.variance()));
    const double sem = sd / std::sqrt(cell.n);
    v[1] = sd;
    v[2] = sem;
    v[7] = mean - s.factorA * sd;
    v[8] = mean + s.factorA * sd;
    v[9] = mean - s.factorB * sd;
    v[10] = mean + s.factorB * sd;
    // A mean of 0 leaves the coefficient of variation missing rather than dividing by zero.
    if (mean != 0) v[12] = 100 * sd / mean;
    v[19] = mean - s.factorA * sem;
    v[20] = mean + s.factorA * sem;
    v[21] = mean - s.factorB * sem;
    v[22] = mean + s.factorB * sem;
  }
  // Copied before the tables are put, so that writeGraphFile gets the same numbers as the tables.
  m_graphValues = table.values;
  table.rowLabels.labels.names = m_labels;
  table.rowLabels.labels.leftAligned = false;
  table.rowLabels.codes = std::string(kCellCodes);
  table.rowLabels.heading = m_context.code == 11 ? "GRUPPE" : m_context.code == 12 ? "KLASSE" : "VARIABLE";

  // One selection string per table 1..6, handed as it stands to PutStatistics.
  const char* selections[6] = {"0102030704", "0705141506", "0718161719",
                               "0108091011", "0120212223", "0102041213"};
  TTMnX& tables = m_context.tables;
  for (int t = 0; t < 6; ++t) {
    table.selection = selections[t];
    TTabHeader header = m_header;
    // The third table (box and whiskers) names the whisker factor only when the factor is above
    // 1.1.
    if (t == 2 && m_context.whiskerFactor > 1.1)
      header.Note += " (Whisker-Faktor = " + FormatDecimals(-1, m_context.whiskerFactor) + ")";
    tables.PutStatistics(t + 1, header, table);
  }
}

void TPrepKG::extremeTable() {
  std::vector<std::string> lines;
  lines.push_back("Werte unterhalb WH UNTEN und oberhalb WH OBEN:");
  lines.emplace_back();
  for (int c = 0; c < m_cells; ++c) {
    const OrderStats& o = m_order[static_cast<std::size_t>(c)];
    std::vector<std::string> values = o.low;
    if (o.moreLow) values.push_back("...");
    values.insert(values.end(), o.high.begin(), o.high.end());
    if (o.moreHigh) values.push_back("...");
    // A cell whose values the counting file does not all hold has no whiskers: its line stays empty,
    // as its order statistics do, instead of claiming that nothing lies outside.
    const bool known = o.complete || m_proc.cell(c).n == 0;
    if (values.empty() && known) values.push_back("---");
    // The prefix is the two-character cell code, the 10-character label and two blanks, so the
    // wrapped lines of each cell line up under its first value.
    const std::string prefix = std::string(kCellCodes.substr(static_cast<std::size_t>(2 * c), 2)) + " " +
                               m_labels.substr(static_cast<std::size_t>(c) * kLabelLength, kLabelLength) +
                               "  ";
    for (std::string& line : WrapValues(prefix, values)) lines.push_back(std::move(line));
  }
  TTabHeader header = m_header;
  header.Kind = 'A';
  m_context.tables.BeginTextTableList(7, header, lines);
}

// The sign of the p-value passed to TestLine tells whether the test is sided: a negative p marks a
// test that is not.
std::string TPrepKG::line(std::string_view title, const SampleTestResult& r, bool sided) const {
  return TestLine(m_levels, title, r.df1, r.df2, sided ? r.p : -r.p, r.statistic);
}

// The rank sums of every pair of cells in the joint ranking of the two, and their tie sums, in one
// pass over the counting file: a value with counts ca and cb in cells a and b takes the ranks after
// the Ca + Cb smaller values of the two.
TPrepKG::PairRanks TPrepKG::pairRanks(const std::vector<int>& cells) {
  // Each value adds counts[a] times its mid-rank to the sum of a against b. With 3 values of a and
  // 2 of b already passed, and counts 1 and 2 now, t = 3 and mid = 5 + 2 = 7, the mean of ranks
  // 6..8.
  PairRanks pairs;
  const std::size_t m = cells.size();
  pairs.cells = cells;
  pairs.sizes.assign(m, 0);
  pairs.rankSums.assign(m * m, 0);
  pairs.tieSums.assign(m * m, 0);
  std::vector<double> counts(m);
  std::vector<std::size_t> present;
  forEachEntry([](const DatCountHeader&) {},
               [&](const DatCountEntry& e) {
                 present.clear();
                 for (std::size_t i = 0; i < m; ++i) {
                   counts[i] = e.counts[static_cast<std::size_t>(cells[i])];
                   if (counts[i] != 0) present.push_back(i);
                 }
                 for (const std::size_t a : present) {
                   for (std::size_t b = 0; b < m; ++b) {
                     // present is ascending, so a pair of two present cells was already handled
                     // when the loop met the smaller one. A pair with an absent partner is handled
                     // only from the present side. Either way, each pair is updated once per
                     // value.
                     if (b == a || (counts[b] != 0 && b < a)) continue;  // each pair once
                     const double t = counts[a] + counts[b];
                     const double mid = pairs.sizes[a] + pairs.sizes[b] + (t + 1) / 2;
                     pairs.rankSums[a * m + b] += counts[a] * mid;
                     pairs.rankSums[b * m + a] += counts[b] * mid;
                     pairs.tieSums[std::min(a, b) * m + std::max(a, b)] += t * t * t - t;
                   }
                 }
                 // The sizes grow only after every pair has been handled, so each pair ranks this
                 // value after the values passed before it.
                 for (const std::size_t a : present) pairs.sizes[a] += counts[a];
               });
  return pairs;
}

// The cells are found by their position in the list. A cell not in it, or the same cell twice,
// gives a result left uncomputed. The rank sum is that of cellA in its joint ranking with cellB.
SampleTestResult TPrepKG::PairRanks::test(int cellA, int cellB, int sides) const {
  const auto index = [this](int cell) {
    return static_cast<std::size_t>(std::find(cells.begin(), cells.end(), cell) - cells.begin());
  };
  const std::size_t a = index(cellA);
  const std::size_t b = index(cellB);
  const std::size_t m = cells.size();
  if (a >= m || b >= m || a == b) return {};
  return WilcoxonFromRanks(rankSums[a * m + b], sizes[a], sizes[b],
                           tieSums[std::min(a, b) * m + std::max(a, b)], sides);
}

// A joint ranking of all given cells. An entry with no count in any of them is skipped, so it
// takes no rank.
RankAccumulator TPrepKG::ranks(const std::vector<int>& cells) {
  RankAccumulator acc(static_cast<int>(cells.size()));
  std::vector<std::uint32_t> counts(cells.size());
  forEachEntry([](const DatCountHeader&) {},
               [&](const DatCountEntry& e) {
                 bool any = false;
                 for (std::size_t i = 0; i < cells.size(); ++i) {
                   counts[i] = e.counts[static_cast<std::size_t>(cells[i])];
                   any = any || counts[i] != 0;
                 }
                 if (any) acc.add(counts);
               });
  return acc;
}

bool TPrepKG::ranked(const std::vector<int>& cells) const {
  // Rank tests need the preferred method to be 1 and every cell to be complete; a single
  // incomplete cell sends all of them to the parametric tests.
  return m_context.preferredTestMethod == 1 && std::all_of(cells.begin(), cells.end(), [this](int c) {
           return m_order[static_cast<std::size_t>(c)].complete;
         });
}

void TPrepKG::twoSample(int a, int b) {
  const std::string prefix = Letter(a) + "-" + Letter(b) + ": ";
  const int sides = m_levels.sides;
  if (ranked({a, b})) {
    const SampleTestResult r = WilcoxonRankSum(ranks({a, b}), sides);
    m_tests.push_back(line(prefix + "Wilcoxon-Test: TG =", r, true));
    return;
  }
  // The t-test result is repacked as a SampleTestResult, so both branches format their line the
  // same way.
  const TTwoSampleResult t = TwoSampleTTest(summary(a), summary(b), sides);
  SampleTestResult r;
  r.statistic = t.t;
  r.df1 = t.df;
  r.p = t.p;
  r.computed = true;
  m_tests.push_back(line(prefix + "t-Test unabh. Stichpr.: TG =", r, true));
}

void TPrepKG::independentTests(const std::vector<int>& cells) {
  const int sides = m_levels.sides;
  const double alphaA = m_levels.alpha1;
  // Two cells get a single two-sample test with no global test and no pairwise grid.
  if (cells.size() == 2) {
    twoSample(cells[0], cells[1]);
    return;
  }
  if (ranked(cells)) {
    const SampleTestResult r = KruskalWallis(ranks(cells));
    m_tests.push_back(line("Kruskal-Wallis-Test: TG =", r, false));
    // Pairwise comparisons follow only a global test that is significant at alpha1.
    if (r.p < alphaA) {
      const PairRanks pairs = pairRanks(cells);
      pairwise(
          cells, [&](int i, int j) { return pairs.test(i, j, sides).p; }, "Wilcoxon-Test");
    }
    return;
  }
  std::vector<TwoSampleSummary> samples;
  for (int c : cells) samples.push_back(summary(c));
  const OneWayResult r = OneWayAnova(samples);
  m_tests.push_back(line("Einfakt. Varianzanalyse: TG =", r.test, false));
  m_tests.emplace_back();
  m_tests.push_back("   (Var.: Zwischen Gruppen = " + FormatSignificant(r.msBetween) +
                    " ;  Innerhalb Gruppen = " + FormatSignificant(r.msWithin) + " )");
  // The pairwise t-tests share the within-groups mean square and its degrees of freedom from the
  // one-way analysis over all tested cells.
  if (r.test.p < alphaA)
    pairwise(
        cells,
        [&](int i, int j) { return PairwiseT(summary(i), summary(j), r.msWithin, r.dfWithin, sides).p; },
        "t-Test");
}

void TPrepKG::relatedTests() {
  const int k = m_proc.m_variables;
  const int sides = m_levels.sides;
  const double alphaA = m_levels.alpha1;
  // Rank tests need the raw records, so they also require that records were stored and that the
  // store did not overflow.
  const bool ranked = m_context.preferredTestMethod == 1 && m_proc.m_storeRecords && !m_proc.m_storeOverflow;
  const std::vector<double>& store = m_proc.m_store;
  // The store holds the records one after another with k values each, so record r, variable j is
  // at r * k + j.
  const auto stored = k > 0 ? static_cast<int>(store.size()) / k : 0;
  // Differences x_j - x_i of the stored records.
  const auto differences = [&](int i, int j) {
    std::vector<double> d;
    d.reserve(static_cast<std::size_t>(stored));
    for (int r = 0; r < stored; ++r)
      d.push_back(store[static_cast<std::size_t>(r * k + j)] - store[static_cast<std::size_t>(r * k + i)]);
    return d;
  };
  if (k == 1) {
    // With one variable, the mean is tested against 0, and only when the cell holds at least 4
    // values.
    if (m_proc.cell(0).n < 4) return;
    m_tests.push_back(line("Test auf Mittelwert 0: TG =", OneSampleT(summary(0), sides), true));
    return;
  }
  const CompleteRecords& complete = m_proc.m_complete;
  // Tests of several variables rest on the complete records, and fewer than 4 of them give no test
  // at all.
  if (complete.n < 4) return;
  if (k == 2) {
    if (ranked) {
      const SignRankResult r = SignRankTest(differences(0, 1), sides);
      if (!r.test.computed) {
        m_tests.push_back("Vorzeichen-Rangtest: weniger als 4 Differenzen ungleich 0");
        return;
      }
      m_tests.push_back(line("Vorzeichen-Rangtest: TG =", r.test, true) +
                        "  (N eff.: " + std::to_string(r.nonZero) + ")");
      return;
    }
    // Without ranks the paired t-test is a one-sample test of cell 2, the cell labelled "B-A".
    m_tests.push_back(line("t-Test verb. Stichproben: TG =", OneSampleT(summary(2), sides), true));
    return;
  }
  SampleTestResult global;
  if (ranked) {
    global = FriedmanTest(store, k);
    m_tests.push_back(line("Friedman-Test: TG =", global, false));
  } else {
    global = TwoWayAnova(complete.n, complete.means, complete.comoments);
    m_tests.push_back(line("Doppelte Varianzanalyse: TG =", global, false));
  }
  // Written as !(p < alpha), so a p-value that is not a number also stops the pairwise
  // comparisons.
  if (!(global.p < alphaA)) return;
  std::vector<int> cells(static_cast<std::size_t>(k));
  for (int j = 0; j < k; ++j) cells[static_cast<std::size_t>(j)] = j;
  if (ranked) {
    pairwise(
        cells, [&](int i, int j) { return SignRankTest(differences(i, j), sides).test.p; }, "VZ-Rang-Test");
  } else {
    const auto ku = static_cast<std::size_t>(k);
    pairwise(
        cells,
        [&](int i, int j) {
          const auto iu = static_cast<std::size_t>(i);
          const auto ju = static_cast<std::size_t>(j);
          // The variance of x_j - x_i, taken from the co-moment sums as (S_ii + S_jj - 2 S_ij) /
          // (n - 1). With S_ii = 10, S_jj = 8, S_ij = 6 and n = 5, it is 1.5. The mean difference
          // has the same direction as differences(i, j).
          const double var = (complete.comoments[iu * ku + iu] + complete.comoments[ju * ku + ju] -
                              2 * complete.comoments[iu * ku + ju]) /
                             (complete.n - 1);
          const TwoSampleSummary d{complete.means[ju] - complete.means[iu], std::sqrt(std::max(0.0, var)),
                                   complete.n};
          return OneSampleT(d, sides).p;
        },
        "t-Test");
  }
}

// PairwiseComparisons works on positions in cells; the lambda turns positions back into cell
// numbers for the test. The grid and its cell list are kept for table 9.
void TPrepKG::pairwise(const std::vector<int>& cells, const std::function<double(int, int)>& test,
                       std::string_view method) {
  std::vector<double> means;
  for (int c : cells) means.push_back(m_proc.cell(c).mean());
  m_marks = PairwiseComparisons(
      means,
      [&](int i, int j) {
        return test(cells[static_cast<std::size_t>(i)], cells[static_cast<std::size_t>(j)]);
      },
      m_levels.alpha1, m_levels.alpha2);
  m_pairCells = cells;
  m_pairMethod = std::string(method);
}

void TPrepKG::testTables() {
  // No test at all when either permission flag is off or the cells overlap.
  if (!m_context.testsAllowed || !m_context.testsAllowed2 || m_proc.m_overlap) return;
  // Every test needs at least 4 values in each of its cells.
  const auto inTest = [&](int c) { return m_proc.cell(c).n >= 4; };
  switch (m_context.code) {
    case 11:
    case 12: {
      std::vector<int> cells;
      for (int c = 0; c < m_cells; ++c)
        if (inTest(c)) cells.push_back(c);
      // Cells below 4 values are dropped from the tests and recorded for the note that follows.
      m_leftOut = static_cast<int>(cells.size()) < m_cells;
      if (cells.size() < 2) return;
      independentTests(cells);
      break;
    }
    case 19:
      for (int v = 0; v < m_proc.m_variables; ++v) {
        if (inTest(2 * v) && inTest(2 * v + 1))
          twoSample(2 * v, 2 * v + 1);
        else
          m_leftOut = true;
      }
      // When no pair could be tested, no test table is written, not even the note on left-out
      // samples.
      if (m_tests.empty()) return;
      break;
    case 13:
      relatedTests();
      if (m_tests.empty()) return;
      break;
    default:
      return;
  }
  if (m_leftOut) {
    m_tests.emplace_back();
    m_tests.push_back(" Stichproben mit N<4 nicht im Test");
  }
  TTabHeader header = m_header;
  header.Kind = 'A';
  TTMnX& tables = m_context.tables;
  tables.BeginTextTableList(8, header, m_tests);
  tables.setTabDef(8, "00HHHHTest");
  if (m_marks.empty()) return;

  const int m = static_cast<int>(m_pairCells.size());
  TTabHeader grid = m_header;
  grid.Kind = 'B';
  // One extra row and column hold the cell letters; the marks start at row and column 2, and the
  // diagonal stays empty.
  grid.Rows = static_cast<std::int16_t>(m + 1);
  grid.Cols = static_cast<std::int16_t>(m + 1);
  grid.FixedRows = 1;
  grid.FixedCols = 1;
  grid.ColWidths[0] = 6;
  for (int c = 1; c <= m; ++c) grid.ColWidths[static_cast<std::size_t>(c)] = 4;
  grid.LeftTitle[2] = "Paarweise Vergleiche: " + m_pairMethod;
  grid.Note = m_levels.legend + std::string("  . :nicht durchgeführt"_w);
  tables.BeginTable(9, grid);
  for (int i = 0; i < m; ++i) {
    const std::string letter = Letter(m_pairCells[static_cast<std::size_t>(i)]);
    tables.AddCell(1, i + 2, MarkCell(letter, 0, 0, 0));
    tables.AddCell(i + 2, 1, MarkCell(letter, 0, 0, 0));
    for (int j = 0; j < m; ++j) {
      if (i == j) continue;
      tables.AddCell(i + 2, j + 2,
                     MarkCell(std::string(1, m_marks[static_cast<std::size_t>(i * m + j)]), 0, 0, 0));
    }
  }
  tables.setTabDef(9, "00HHHHPaarw. Vergl.");
}

// The graph file takes the first kGraphStatistics values of each cell's statistics block in
// m_graphValues, together with the trimmed 10-character labels.
bool TPrepKG::writeGraphFile() {
  if (m_cells == 0) return false;
  KGGraphData data;
  data.code = m_context.code;
  data.decimals = m_data;
  data.factorA = m_context.settings.factorA;
  data.factorB = m_context.settings.factorB;
  data.quantileA = m_context.settings.quantileA;
  data.quantileB = m_context.settings.quantileB;
  data.title = m_header.LeftTitle[0];
  data.axisTitle = m_context.code == 12 ? "Klasse:" : m_context.code == 13 ? "Variable:" : "Gruppe:";
  for (int c = 0; c < m_cells; ++c) {
    data.labels.push_back(TrimBlanks(m_labels.substr(static_cast<std::size_t>(c) * 10, 10), 0));
    std::array<double, kGraphStatistics> row{};
    for (int k = 0; k < kGraphStatistics; ++k)
      row[static_cast<std::size_t>(k)] = m_graphValues[static_cast<std::size_t>(c * kStatCount + k)];
    data.statistics.push_back(row);
  }
  return WriteKGGraphFile(m_context.ui, m_context.workFiles[kGraphMatrixFile], data);
}

// The order matters. Order statistics come before whiskers, which need the quartiles and
// completeness, and before the tests, which choose ranks by completeness. The labels and headers
// come before every table, and statisticsTables fills m_graphValues for writeGraphFile. The data
// decimals are the largest of the non-empty cells, at most 9.
void TPrepKG::run() {
  m_cells = m_proc.cellCount();
  m_data = 0;
  for (int c = 0; c < m_cells; ++c)
    if (m_proc.cell(c).n > 0) m_data = std::max(m_data, m_proc.cell(c).decimals);
  m_data = std::min(m_data, 9);
  orderStatistics();
  whiskersAndExtremes();
  rowLabels();
  headerTitles();
  statisticsTables();
  extremeTable();
  TTMnX& tables = m_context.tables;
  tables.setTabDef(1, "00HHHHMittelwert, SD, ..");
  tables.setTabDef(2, "00HHHHMedian, Min, Max , ..");
  tables.setTabDef(3, "00HHHHBox&&Whiskers");
  tables.setTabDef(4, "00HHHHM±f*SD"_w);
  tables.setTabDef(5, "00HHHHM±f*SE"_w);
  tables.setTabDef(6, "00HHHHSumme,VK");
  tables.setTabDef(7, "00HHHHExtremw.");
  testTables();
  // The tool flag is "1" only when the graph file was written.
  tables.setToolFlags(writeGraphFile() ? "1" : "0");
  // The counting file is deleted only after every pass over it is done.
  if (m_proc.m_count) m_proc.m_count->deleteFile();
}

// A fresh TPrepKG for each call, so nothing carries over between results.
void TProcKG::writeTables() {
  TPrepKG prep(*this, m_context);
  prep.run();
}

}  // namespace veltrix
