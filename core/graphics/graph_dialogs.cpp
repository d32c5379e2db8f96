/*
 * Fills the picture model for the two graph dialogs. KGPlotModel turns one row of statistics per
 * group into a point or column range plot, a four-series scatter plot or a box plot; HFPlotModel
 * turns a frequency table, after the chosen transformation, into one series per selected row or
 * column. Both build() methods clear the picture, lay the x axis over the labels with
 * positionAxis, store each series with putSeries in its own block of value cells (0, 100, 200,
 * ...), collect the finite extremes and finish the y axis with valueAxis. normalise() brings the
 * choices back within what the model offers, while build() also clamps the indexes it uses.
 */
#include "core/graphics/graph_dialogs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>

#include "core/base/ui.h"
#include "core/base/win1252.h"
#include "core/graphics/plot.h"
#include "core/stats/number_format.h"

namespace veltrix {

namespace {

// The statistics by their numbers 1..23.
double stat(const std::array<double, kGraphStatistics>& row, int number) {
  // A number outside the range gives NaN, which stored() turns into a missing value and see()
  // leaves out.
  if (number < 1 || number > kGraphStatistics) return std::numeric_limits<double>::quiet_NaN();
  return row[static_cast<std::size_t>(number - 1)];
}

// NaN and infinities are kept in the picture as missing values.
double stored(double v) {
  return std::isfinite(v) ? v : kPicMissing;
}

// Lays out the x axis over n positions 1..n: scale texts for up to 15 of them, numbers beyond.
void positionAxis(PicAxis& axis, const std::vector<std::string>& labels, std::array<double, 4>& world) {
  const int n = static_cast<int>(labels.size());
  // Position i sits at x = i with half a unit of margin on each side, e.g. 3 labels give a world
  // of 0.5 .. 3.5.
  world[0] = 0.5;
  world[1] = n + 0.5;
  axis.scaleFrom = world[0];
  axis.scaleTo = world[1];
  if (n <= kPicScaleTexts) {
    axis.type = kPicAxisText;
    axis.textCount = n;
    for (int i = 0; i < n; ++i)
      axis.texts[static_cast<std::size_t>(i)] =
          labels[static_cast<std::size_t>(i)].substr(0, kPicScaleTextLength);
  } else {
    axis.type = kPicAxisNumeric;
    axis.labelFrom = 1;
    axis.labelTo = n;
    // Above 20 positions only every fifth number is labelled.
    axis.labelDistance = n > 20 ? 5 : 1;
    axis.decimals = 0;
  }
}

// The y axis and world over the values drawn (NaN left out).
void valueAxis(PicAxis& axis, std::array<double, 4>& world, double low, double high, bool fromZero) {
  // Also true when no finite value was seen (low still +infinity, high -infinity) or a bound is
  // NaN, so such a plot gets the range 0 .. 1.
  if (!(low <= high)) {
    low = 0;
    high = 1;
  }
  // Column and bar plots start their scale at 0 or below, so every bar rises from the baseline.
  if (fromZero) low = std::min(low, 0.0);
  const AxisScale s = ComputeAxisScale(low, high);
  world[2] = s.start;
  world[3] = s.end;
  axis.type = kPicAxisNumeric;
  axis.scaleFrom = s.start;
  axis.scaleTo = s.end;
  axis.labelFrom = s.start;
  axis.labelTo = s.end;
  axis.labelDistance = (s.end - s.start) / s.intervals;
  axis.decimals = s.decimals;
}

// The values fill the cells start, start + 1, ... and kPicEnd follows right after the last one.
// The series record is reset before it points at these cells, and seriesCount only grows to cover
// the highest slot used.
void putSeries(TPic& pic, int slot, int start, const std::vector<double>& values, int number, int mode) {
  for (std::size_t i = 0; i < values.size(); ++i)
    pic.setValue(start + static_cast<int>(i), stored(values[i]));
  pic.setValue(start + static_cast<int>(values.size()), kPicEnd);
  PicSeries& s = pic.layout.series[static_cast<std::size_t>(slot)];
  s = PicSeries{};
  s.yStart = start;
  s.yStep = 1;
  s.count = static_cast<int>(values.size());
  s.number = number;
  s.mode = mode;
  pic.layout.seriesCount = std::max(pic.layout.seriesCount, slot + 1);
}

}  // namespace

// E.g. 15 gives "1", 33 gives "4", 42 gives "5", 20 gives "".
std::string GraphCodeOf(int analysisCode) {
  if (analysisCode >= 11 && analysisCode <= 19) return "1";
  if (analysisCode >= 31 && analysisCode <= 34) return "4";
  if (analysisCode == 41 || analysisCode == 42) return "5";
  return "";
}

void TGrafDlg::reset() {
  *this = TGrafDlg{};
}

bool TGrafDlg::checkFiles(Ui& ui) const {
  for (const std::string& name : files) {
    // Empty entries name no file and are not checked.
    if (name.empty()) continue;
    std::error_code ec;
    // With an error_code, exists does not throw; a failed query returns false and is reported as a
    // missing file.
    if (!std::filesystem::exists(name, ec)) {
      ui.error("Fehlender Graphik-File " + name);
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------- statistical parameters

KGPlotModel::KGPlotModel(KGGraphData data) : m_data(std::move(data)) {
  int preselected = -1;
  // A mark '1' offers the type, '2' offers and preselects it; the first '2' wins, otherwise the
  // first offered type is chosen, and -1 when none is offered.
  for (int t = 0; t < kGraphTypes && t < static_cast<int>(m_data.typeMarks.size()); ++t) {
    const char mark = m_data.typeMarks[static_cast<std::size_t>(t)];
    if (mark == '1' || mark == '2') m_types.push_back(t);
    if (mark == '2' && preselected < 0) preselected = t;
  }
  choices.type = preselected >= 0 ? preselected : m_types.empty() ? -1 : m_types.front();
  const std::string fA = FormatDecimals(-4, m_data.factorA);
  const std::string fB = FormatDecimals(-4, m_data.factorB);
  const std::string qA = FormatDecimals(-2, m_data.quantileA) + "%";
  const std::string qB = FormatDecimals(-2, m_data.quantileB) + "%";
  const std::string mean = "Mittelw.";
  std::string pm;
  pm += "±"_w;
  // Each code holds three two-digit statistic numbers: the centre, then either a spread with "00"
  // last ("010200": mean 1 plus or minus statistic 2) or the lower and upper bounds themselves
  // ("010506": statistics 5 and 6). The captions follow in the same order, so one index selects
  // both.
  const std::pair<const char*, std::string> ranges[] = {
      {"010200", mean + pm + "SD"},
      {"010300", mean + pm + "SEM"},
      {"010809", mean + pm + fA + "*SD"},
      {"012021", mean + pm + fA + "*SEM"},
      {"011011", mean + pm + fB + "*SD"},
      {"012223", mean + pm + fB + "*SEM"},
      {"010506", "Mittelw., Min., Max."},
      {"011617", "Mittelw., 1.+3. Quartil"},
      {"011415", "Mittelw., " + qA + " + " + qB},
      {"070506", "Median, Min., Max."},
      {"071617", "Median, 1.+3. Quartil"},
      {"071415", "Median, " + qA + " + " + qB},
  };
  for (const auto& [code, caption] : ranges) {
    m_codes.emplace_back(code);
    m_captions.push_back(caption);
  }
}

const char* KGPlotModel::typeCaption(int type) {
  static const std::string captions[] = {"Punkt / Bereich", std::string("Säule / Bereich"_w),
                                         "Punkte-Diagramm", "Box- und Whisker-Plot"};
  return type >= 0 && type < kGraphTypes ? captions[type].c_str() : "";
}

void KGPlotModel::normalise() {
  if (std::find(m_types.begin(), m_types.end(), choices.type) == m_types.end())
    choices.type = m_types.empty() ? -1 : m_types.front();
  // The list always has 12 codes, so the clamp bounds are valid.
  choices.range = std::clamp(choices.range, 0, static_cast<int>(m_codes.size()) - 1);
  choices.values = std::clamp(choices.values, 0, 1);
}

void KGPlotModel::build(TPic& pic) const {
  pic.clear();
  PicLayout& l = pic.layout;
  const int n = static_cast<int>(m_data.statistics.size());
  l.area = {-15, 15, 85, 85};
  l.titles[0] = m_data.title;
  positionAxis(l.x, m_data.labels, l.world);
  l.x.title = m_data.axisTitle;
  // The extremes start inverted, so the first finite value passed to see() sets both.
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  const auto see = [&](double v) {
    if (std::isfinite(v)) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  };
  // One statistic across all groups, in the order of the labels.
  const auto column = [&](int number) {
    std::vector<double> v;
    for (const auto& row : m_data.statistics) v.push_back(stat(row, number));
    return v;
  };
  l.legendShown = true;
  l.legendPosition = 0;
  switch (choices.type) {
    case 0:
    case 1: {
      // The index is clamped again, so build works on unnormalised choices. "011617" parses to a =
      // 1, b = 16, c = 17.
      const std::string& code = m_codes[static_cast<std::size_t>(std::clamp(choices.range, 0, 11))];
      const int a = std::stoi(code.substr(0, 2)), b = std::stoi(code.substr(2, 2)),
                c = std::stoi(code.substr(4, 2));
      std::vector<double> centre = column(a), lower(static_cast<std::size_t>(n)),
                          upper(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        const auto& row = m_data.statistics[static_cast<std::size_t>(i)];
        const double m = centre[static_cast<std::size_t>(i)];
        // With c == 0, b is a spread around the centre: a mean of 10 and an SD of 2 give 8 and 12.
        lower[static_cast<std::size_t>(i)] = c == 0 ? m - stat(row, b) : stat(row, b);
        upper[static_cast<std::size_t>(i)] = c == 0 ? m + stat(row, b) : stat(row, c);
        see(m);
        see(lower[static_cast<std::size_t>(i)]);
        see(upper[static_cast<std::size_t>(i)]);
      }
      l.kind = choices.type == 0 ? kKindPointRange : kKindColumnRange;
      // Centre, lower and upper bounds go into slots 0, 1 and 2 at cells 0, 100 and 200.
      putSeries(pic, 0, 0, centre, 1, 0);
      putSeries(pic, 1, 100, lower, 1, 1);
      putSeries(pic, 2, 200, upper, 1, 1);
      l.special[0] = choices.connect ? 1 : 0;
      l.titles[1] = m_captions[static_cast<std::size_t>(std::clamp(choices.range, 0, 11))];
      l.legendCount = 1;
      l.legend[0] = l.titles[1].substr(0, kPicLegendLength);
      // Only the column type (1) starts its scale at zero.
      valueAxis(l.y, l.world, low, high, choices.type == 1);
      break;
    }
    case 2: {
      l.kind = kKindScatter;
      // Mean, median, minimum and maximum as four series with their own numbers 1 .. 4 and legend
      // entries.
      const int numbers[4] = {1, 7, 5, 6};
      const char* names[4] = {"Mittelwert", "Median", "Minimum", "Maximum"};
      for (int s = 0; s < 4; ++s) {
        const std::vector<double> v = column(numbers[s]);
        for (double x : v) see(x);
        putSeries(pic, s, 100 * s, v, s + 1, 1);
        l.legend[static_cast<std::size_t>(s)] = names[s];
      }
      l.legendCount = 4;
      l.titles[1] = typeCaption(2);
      valueAxis(l.y, l.world, low, high, false);
      break;
    }
    default: {
      l.kind = kKindBoxWhisker;
      const int numbers[5] = {18, 16, 7, 17, 19};
      for (int s = 0; s < 5; ++s) {
        const std::vector<double> v = column(numbers[s]);
        for (double x : v) see(x);
        // All five series share number 1, so the one legend entry covers the whole box.
        putSeries(pic, s, 100 * s, v, 1, 1);
      }
      l.legendCount = 1;
      l.legend[0] = "Median, Quartile, Whisker";
      if (choices.connect) {
        // "Verbinden" adds a sixth series of medians (statistic 7) or means (statistic 1) as
        // choices.values selects; special[1] records which.
        const std::vector<double> v = column(choices.values == 1 ? 7 : 1);
        for (double x : v) see(x);
        putSeries(pic, 5, 500, v, 2, 0);
        l.special[0] = 1;
        l.special[1] = choices.values;
        l.legendCount = 2;
        l.legend[1] = choices.values == 1 ? "Mediane" : "Mittelwerte";
      }
      l.titles[1] = typeCaption(3);
      valueAxis(l.y, l.world, low, high, false);
      break;
    }
  }
}

// ---------------------------------------------------------------- frequency tables

namespace {

const char* transformationCaption(int code) {
  // The units digit selects the base (0 absolute, 1 column percent, 2 row percent, 3 expected
  // values), the tens digit the cumulation (1 down the rows, 2 along the columns); unlisted codes
  // give "".
  switch (code) {
    case 0:
      return "Abs. Hfgk.";
    case 1:
      return "Sp.-%";
    case 2:
      return "Zl.-%";
    case 11:
      return "Sp.-%, kum.";
    case 22:
      return "Zl.-%, kum.";
    case 10:
      return "Abs. Sp.kum.";
    case 20:
      return "Abs. Zl.kum.";
    case 3:
      return "Erw.-Werte";
    default:
      return "";
  }
}

}  // namespace

HFPlotModel::HFPlotModel(HFGraphData data) : m_data(std::move(data)) {
  // Without any table listed, the absolute frequencies (0) are offered, so table indexes stay
  // valid.
  if (m_data.tables.empty()) m_data.tables.push_back(0);
}

std::vector<std::string> HFPlotModel::tableCaptions() const {
  std::vector<std::string> result;
  for (int t : m_data.tables) result.emplace_back(transformationCaption(t));
  return result;
}

std::vector<std::string> HFPlotModel::offered() const {
  std::vector<std::string> result = choices.byRows ? m_data.rowLabels : m_data.colLabels;
  // "GESAMT" gets index cols, which value() reads as the total column.
  if (!choices.byRows && m_data.totalColumn) result.emplace_back("GESAMT");
  return result;
}

std::string HFPlotModel::selectionCaption() const {
  return "Auswahl (max. " + std::to_string(kMaxSelection) + ") :";
}

bool HFPlotModel::select(int index) {
  // The selection keeps the order of selecting, which becomes the order of the series.
  if (index < 0 || index >= static_cast<int>(offered().size())) return false;
  if (static_cast<int>(choices.selected.size()) >= kMaxSelection) return false;
  if (std::find(choices.selected.begin(), choices.selected.end(), index) != choices.selected.end())
    return false;
  choices.selected.push_back(index);
  return true;
}

void HFPlotModel::deselect(int index) {
  // Removes every occurrence; an index not selected changes nothing.
  std::erase(choices.selected, index);
}

bool HFPlotModel::check(Ui& ui) const {
  if (!choices.selected.empty()) return true;
  ui.error(std::string("Keine Zeilen/Spalten ausgewählt!"_w));
  return false;
}

void HFPlotModel::normalise() {
  choices.table = std::clamp(choices.table, 0, static_cast<int>(m_data.tables.size()) - 1);
  const int n = static_cast<int>(offered().size());
  std::vector<int> kept;
  // After "Darstellung von" changes, the offered list does; indexes now outside it, repeats and
  // entries beyond the sixth are dropped, the rest keep their order.
  for (int i : choices.selected)
    if (i >= 0 && i < n && std::find(kept.begin(), kept.end(), i) == kept.end() &&
        static_cast<int>(kept.size()) < kMaxSelection)
      kept.push_back(i);
  choices.selected = kept;
}

double HFPlotModel::value(int t, int r, int c) const {
  const HFGraphData& d = m_data;
  const int R = d.rows, C = d.cols;
  // Row R holds the column totals and column C the row totals; a total of 0.5 or less (an empty
  // row or column) gives 0 percent.
  const auto percent = [](double v, double total) { return total <= 0.5 ? 0.0 : v * 100 / total; };
  const auto base = [&](int row, int col) {
    const double a = d.at(row, col);
    switch (t % 10) {
      case 1:
        return percent(a, d.at(R, col));
      case 2:
        return d.totalColumn ? percent(a, d.at(row, C)) : 0.0;
      case 3:
        // Row total times column total over the grand total, e.g. 20 * 30 / 100 = 6.
        return d.totalColumn && d.at(R, C) > 0 ? d.at(row, C) * d.at(R, col) / d.at(R, C) : 0.0;
      default:
        return a;
    }
  };
  double v = 0;
  // Cumulation down the rows adds rows 0 .. r of column c.
  if (t / 10 == 1) {
    for (int i = 0; i <= r; ++i) v += base(i, c);
  } else if (t / 10 == 2) {
    // Along the columns the sum stops at the last real column, so c == C (the total column) gets
    // the sum of all columns, not that sum plus the total.
    for (int j = 0; j <= std::min(c, C - 1); ++j) v += base(r, j);
  } else {
    v = base(r, c);
  }
  return v;
}

void HFPlotModel::build(TPic& pic) const {
  pic.clear();
  PicLayout& l = pic.layout;
  // The table index is clamped, so build works on unnormalised choices.
  const int t = m_data.tables[static_cast<std::size_t>(
      std::clamp(choices.table, 0, static_cast<int>(m_data.tables.size()) - 1))];
  const bool cumulative = t / 10 != 0;
  const std::vector<std::string> names = offered();
  // By rows, each selected row is a series over the columns; by columns, each selected column over
  // the rows.
  const std::vector<std::string>& points = choices.byRows ? m_data.colLabels : m_data.rowLabels;
  l.kind = cumulative ? kKindLines : kKindBars;
  l.area = {-15, 15, 85, 85};
  l.titles[0] = std::string("Häufigkeitsverteilung ( "_w) + transformationCaption(t) + " )";
  l.titles[1] = t == 3 ? "Erwartungswerte" : m_data.title;
  positionAxis(l.x, points, l.world);
  l.x.title = choices.byRows ? "" : m_data.rowHeading;
  // Starting both extremes at 0 keeps 0 within the value axis.
  double low = 0, high = 0;
  int slot = 0;
  for (int index : choices.selected) {
    // Entries outside the offered list or beyond kPicSeries are skipped, and slot counts only the
    // series drawn.
    if (index < 0 || index >= static_cast<int>(names.size()) || slot >= kPicSeries) continue;
    std::vector<double> v;
    for (int p = 0; p < static_cast<int>(points.size()); ++p) {
      const double x = choices.byRows ? value(t, index, p) : value(t, p, index);
      low = std::min(low, x);
      high = std::max(high, x);
      v.push_back(x);
    }
    putSeries(pic, slot, 100 * slot, v, slot + 1, 0);
    std::string name = names[static_cast<std::size_t>(index)];
    if (cumulative) name += "-kum.";
    l.legend[static_cast<std::size_t>(slot)] = name.substr(0, kPicLegendLength);
    ++slot;
  }
  l.legendShown = slot > 0;
  l.legendCount = slot;
  l.legendPosition = 1;
  valueAxis(l.y, l.world, low, high, true);
}

}  // namespace veltrix
