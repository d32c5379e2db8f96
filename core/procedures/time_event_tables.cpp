// The finishing routine of the time-event analysis (TPrepTE), its work files, and the test at a time
// point (TTMHC) that reads them back.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/analysis/selection_slots.h"
#include "core/base/ui.h"
#include "core/base/win1252.h"
#include "core/datafile/dat_count.h"
#include "core/datafile/work_files.h"
#include "core/directtests/entry_check.h"
#include "core/output/table_layout.h"
#include "core/output/table_manager.h"
#include "core/procedures/time_event.h"
#include "core/stats/number_format.h"
#include "core/stats/text_helpers.h"

namespace veltrix {

namespace {

// TPrepTE turns what TProcTE counted into one seven-column sheet per group. For code 41 it walks
// the value counter's distinct times through KaplanMeierGroup; for code 42 it builds actuarial
// life tables from the per-interval arrays. Both paths feed the same numbers at risk and events to
// TLogRankT for the overall test. With at least two times or intervals it also writes the matrix
// and curve-point work files. TTMHC later checks that matrix, asks for a time point, re-sums
// observed and expected events up to it, and writes the last tested time back so the next dialog
// starts with it.
constexpr std::string_view kTestTitle = "Mantel-Haenszel Chi-Quadrat-Test (Log-Rank-Test)";
constexpr std::string_view kTestTab = "01HHHHTest Gesamt";
constexpr std::string_view kExtraTestTab = "99HHHHZus. Test";
// Times up to T * 1.00001 count as "up to T", so a time equal to T is included.
constexpr double kTimeFactor = 1.00001;
// Counts beyond this are not exact in a double and mark a damaged work file.
constexpr double kLargestCount = 9007199254740992.0;

// Builds a table-manager cell line: a three-wide row, a three-digit column, "~", then the text.
// Row 2, column 5 gives "  2005~" because the row is padded with blanks and the column with zeros.
// Both are taken modulo 1000 so the address stays six characters wide.
std::string cellLine(int row, int column, std::string_view text) {
  char address[16];
  std::snprintf(address, sizeof address, "%3d%03d~", row % 1000, column % 1000);
  return std::string(address) + std::string(text);
}

// Observations still at risk after a time with d events and c censored.
double nextAtRisk(double n, double d, double c) {
  // Events leave first, then the censored, each step clamped at zero. For example n = 10, d = 3, c
  // = 8 gives max(7 - 8, 0) = 0. With no events only the censored are taken off.
  return d > 0 ? std::max(std::max(n - d, 0.0) - c, 0.0) : std::max(n - c, 0.0);
}

// Cuts or pads a name to exactly kTimeEventNameLength (10) characters, so the descriptor's name
// fields stay at offsets 4 and 14.
std::string nameField(std::string_view name) {
  std::string field(name.substr(0, std::min<std::size_t>(name.size(), kTimeEventNameLength)));
  field.resize(kTimeEventNameLength, ' ');
  return field;
}

// Reads a fixed-width name out of the descriptor bytes and turns zero bytes into blanks before
// trimming.
std::string descriptorText(const DescriptorBytes& d, int offset, int length) {
  std::string text(reinterpret_cast<const char*>(d.data()) + offset, static_cast<std::size_t>(length));
  for (char& c : text)
    if (c == '\0') c = ' ';
  return TrimBlanks(text, 0);
}

// The test sheet's header: title, time point, the variables.
TTabHeader testHeader(std::string_view heading, const std::string& timeName, const std::string& censorName) {
  TTabHeader h;
  h.Kind = 'A';
  h.TitleLines = 2;
  h.LeftTitle[0] = std::string(kTestTitle);
  h.LeftTitle[1] = std::string(heading);
  // The right title joins the two variable names with " / " only when a censoring variable was
  // used.
  h.RightTitle[0] = censorName.empty() ? timeName : timeName + " / " + censorName;
  return h;
}

constexpr std::string_view kIncompleteTimes =
    "Nicht alle Zeiten ließen sich zählen; die Tabellen reichen nur bis zur größten gezählten Zeit."_w;
constexpr std::string_view kDamaged =
    "Die Arbeitsdateien der Überlebenszeitanalyse fehlen oder sind beschädigt."_w;

}  // namespace

// Lives for one writeTables call and reads TProcTE's private members as a friend. write() fills
// m_timeName, m_censorName and m_labels before row, putSheets and the work files use them.
// m_produced numbers the sheets in the order they reach the table manager, so the group sheets
// come before the test sheet.
class TPrepTE {
 public:
  explicit TPrepTE(TProcTE& procedure) : p(procedure), c(procedure.m_context) {}
  void write();

 private:
  struct Sheet {
    std::vector<std::string> cells;
    int rows = 0;
  };
  void row(Sheet& sheet, std::string_view time, double n, double censored, double events, double survival,
           double se, bool full);
  void putSheets(std::vector<Sheet>& sheets);
  bool kaplanMeier(std::vector<Sheet>& sheets, LogRankResult& test, std::vector<std::vector<KMPoint>>& curves,
                   std::int64_t& times);
  void lifeTables(std::vector<Sheet>& sheets, LogRankResult& test, std::vector<std::vector<double>>& curves);
  bool writeWorkFiles(std::int64_t times, const std::vector<std::vector<KMPoint>>& kmCurves,
                      const std::vector<std::vector<double>>& lifeCurves);

  TProcTE& p;
  AnalysisContext& c;
  std::string m_timeName, m_censorName;
  std::vector<std::string> m_labels;
  int m_produced = 0;
};

void TPrepTE::row(Sheet& sheet, std::string_view time, double n, double censored, double events,
                  double survival, double se, bool full) {
  // Data rows start at address row 2 because row 1 holds the column headings that putSheets
  // writes. The first call raises rows to 1 and addresses row 2.
  const int r = ++sheet.rows + 1;
  sheet.cells.push_back(cellLine(r, 1, time));
  sheet.cells.push_back(cellLine(r, 2, FormatDecimals(0, n) + "    "));
  // The censored cell is left empty when nothing was censored.
  if (censored != 0) sheet.cells.push_back(cellLine(r, 3, FormatDecimals(0, censored) + "* "));
  // A row that is not full shows only the time, the number at risk and the censored. Kaplan-Meier
  // uses such rows for censored-only points after the first.
  if (!full) return;
  sheet.cells.push_back(cellLine(r, 4, FormatDecimals(0, events) + "    "));
  sheet.cells.push_back(cellLine(r, 5, FormatDecimals(3, 1 - survival)));
  sheet.cells.push_back(cellLine(r, 6, FormatDecimals(3, survival) + " "));
  sheet.cells.push_back(cellLine(r, 7, FormatDecimals(3, se)));
}

void TPrepTE::putSheets(std::vector<Sheet>& sheets) {
  TTMng& tables = c.tables;
  for (std::size_t g = 0; g < sheets.size(); ++g) {
    TTabHeader h;
    h.Kind = 'B';
    h.TitleLines = m_censorName.empty() ? 1 : 2;
    h.LeftTitle[0] = "Zeit = " + m_timeName;
    if (!m_censorName.empty()) h.LeftTitle[1] = "zens.= " + m_censorName;
    h.RightTitle[0] = m_labels[g];
    if (p.m_overlap) h.Note = "Gruppenüberschneidung"_w;
    // Rows counts the heading row plus the data rows, capped at the int16 maximum.
    h.Rows = static_cast<std::int16_t>(std::min(sheets[g].rows + 1, 32767));
    h.Cols = 7;
    h.FixedRows = 1;
    const std::int16_t widths[7] = {10, 11, 7, 11, 7, 8, 7};
    std::copy(std::begin(widths), std::end(widths), h.ColWidths.begin());
    ++m_produced;
    tables.BeginTable(m_produced, h);
    tables.AddLine("001001~" + m_timeName);
    tables.AddLine("001002~Unter Beob.");
    tables.AddLine("001003~Zens.");
    tables.AddLine("001004~Ereignisse");
    tables.AddLine("001005~p(E) ");
    tables.AddLine("001006~p(not E)");
    tables.AddLine("001007~se  ");
    for (const std::string& cell : sheets[g].cells) tables.AddLine(cell);
    tables.setTabDef(m_produced, "01HHHH" + m_labels[g]);
  }
}

bool TPrepTE::kaplanMeier(std::vector<Sheet>& sheets, LogRankResult& test,
                          std::vector<std::vector<KMPoint>>& curves, std::int64_t& times) {
  const int groups = p.m_groupCount;
  TDatCount& store = *p.m_store;
  const DatCountHeader header = store.openForReading(c.workFiles[kTimeEventStoreFile]);
  // The counter must hold exactly two components per group (censored, events) and must be
  // complete. Otherwise write() reports the work files as damaged and produces no sheets.
  if (!header.complete || header.n != 2 * groups) return false;
  times = header.distinctValues;
  // More distinct times than the counting file holds (the largest are dropped), or a count that
  // saturated: the tables are written, but not as if they were complete.
  if (header.status != 0) c.ui.error(kIncompleteTimes);
  std::vector<KaplanMeierGroup> km;
  std::array<double, kTimeEventMaxGroups> atRisk{}, events{};
  for (int g = 0; g < groups; ++g) {
    const auto gi = static_cast<std::size_t>(g);
    // Each group's thinning depends on its own number of distinct event times, header.distinct[2g
    // + 1], and on the store's total number of distinct times.
    km.emplace_back(p.m_complete[gi], header.distinct[2 * gi + 1], times);
    atRisk[gi] = p.m_complete[gi];
  }
  TLogRankT logRank(groups);
  // KaplanMeierGroup::add expects the times in ascending order, one call per distinct time. An
  // entry with ordinal 0 ends the walk.
  for (DatCountEntry e = store.next(); e.ordinal != 0; e = store.next()) {
    for (int g = 0; g < groups; ++g) {
      const auto gi = static_cast<std::size_t>(g);
      const double d = e.counts[2 * gi + 1], cens = e.counts[2 * gi];
      events[gi] = d;
      km[gi].add(e.value, d, cens);
    }
    // The log-rank test sees the numbers at risk before this time's events and censorings are
    // removed. The update below then carries them on to the next time.
    logRank.add(atRisk.data(), events.data());
    for (int g = 0; g < groups; ++g) {
      const auto gi = static_cast<std::size_t>(g);
      atRisk[gi] = nextAtRisk(atRisk[gi], events[gi], e.counts[2 * gi]);
    }
  }
  store.close();
  test = logRank.result();
  for (int g = 0; g < groups; ++g) {
    const auto gi = static_cast<std::size_t>(g);
    const std::vector<KMPoint>& points = km[gi].points();
    for (std::size_t i = 0; i < points.size(); ++i) {
      const KMPoint& k = points[i];
      // The first point and every point with events get full rows. Censored-only points show only
      // the number at risk and the censored.
      row(sheets[gi], AlignText(FormatDecimals(p.m_decimals, k.time), 10, 1), k.atRisk, k.censored, k.events,
          k.survival, k.se, i == 0 || k.events > 0);
    }
    curves.push_back(points);
  }
  return true;
}

void TPrepTE::lifeTables(std::vector<Sheet>& sheets, LogRankResult& test,
                         std::vector<std::vector<double>>& curves) {
  const int groups = p.m_groupCount;
  const std::size_t intervals = p.m_intervals.size();
  TLogRankT logRank(groups);
  std::vector<LifeTable> tables;
  for (int g = 0; g < groups; ++g) {
    std::vector<double> censored, events;
    for (std::size_t i = 0; i < intervals; ++i) {
      // The per-interval arrays are laid out as interval * 6 + group, so group g's column is
      // gathered with stride kTimeEventMaxGroups.
      censored.push_back(p.m_censoredIn[i * kTimeEventMaxGroups + static_cast<std::size_t>(g)]);
      events.push_back(p.m_eventsIn[i * kTimeEventMaxGroups + static_cast<std::size_t>(g)]);
    }
    tables.push_back(ActuarialLifeTable(p.m_complete[static_cast<std::size_t>(g)], censored, events));
  }
  for (std::size_t i = 0; i < intervals; ++i) {
    std::array<double, kTimeEventMaxGroups> atRisk{}, events{};
    for (int g = 0; g < groups; ++g) {
      const auto gi = static_cast<std::size_t>(g);
      // A group whose table stopped early, because nobody was left at an interval's start, adds
      // zero at risk and zero events to the remaining intervals.
      if (i < tables[gi].rows.size()) {
        atRisk[gi] = tables[gi].rows[i].atRisk;
        events[gi] = tables[gi].rows[i].events;
      }
    }
    logRank.add(atRisk.data(), events.data());
  }
  test = logRank.result();
  for (int g = 0; g < groups; ++g) {
    const auto gi = static_cast<std::size_t>(g);
    for (std::size_t i = 0; i < tables[gi].rows.size(); ++i) {
      const LifeRow& r = tables[gi].rows[i];
      row(sheets[gi], p.m_intervals[i].label, r.atRisk, r.censored, r.events, r.survival, r.se, true);
    }
    curves.push_back(tables[gi].curveSurvival);
  }
}

bool TPrepTE::writeWorkFiles(std::int64_t times, const std::vector<std::vector<KMPoint>>& kmCurves,
                             const std::vector<std::vector<double>>& lifeCurves) {
  const int groups = p.m_groupCount;
  TMatWkFS matrix(c.ui);
  matrix.clear();
  // Code 41 keeps only row 0, because its per-time counts stay in the value counter file. There
  // are at least 12 columns so row 0 can hold the complete counts at 6..11 even with few groups; G
  // = 2 gives max(5, 12) = 12.
  const int rows = p.m_code == 42 ? static_cast<int>(p.m_intervals.size()) + 1 : 1;
  matrix.setSize(rows, std::max(2 * groups + 1, kTeComplete + kTimeEventMaxGroups));
  TMatWkF& m = matrix.matrix();
  m.setValue(0, kTeCode, p.m_code);
  m.setValue(0, kTeGroups, groups);
  m.setValue(0, kTeTimes,
             p.m_code == 42 ? static_cast<double>(p.m_intervals.size()) : static_cast<double>(times));
  m.setValue(0, kTeDecimals, p.m_decimals);
  m.setValue(0, kTeLargestTime, p.m_largest);
  // -1 tells TTMHC that no time point has been tested yet, so its dialog opens without a preset.
  m.setValue(0, kTeLastTestTime, -1);
  for (int g = 0; g < groups; ++g) m.setValue(0, kTeComplete + g, p.m_complete[static_cast<std::size_t>(g)]);
  if (p.m_code == 42) {
    for (std::size_t i = 0; i < p.m_intervals.size(); ++i) {
      const int r = static_cast<int>(i) + 1;
      m.setValue(r, 0, p.m_intervals[i].lower);
      for (int g = 0; g < groups; ++g) {
        m.setValue(r, 2 * g + 1, p.m_censoredIn[i * kTimeEventMaxGroups + static_cast<std::size_t>(g)]);
        m.setValue(r, 2 * g + 2, p.m_eventsIn[i * kTimeEventMaxGroups + static_cast<std::size_t>(g)]);
      }
    }
  }
  const std::string tag(p.m_code == 42 ? kTimeEventTag42 : kTimeEventTag41);
  // The descriptor is the 4-byte tag followed by two 10-character name fields, matching the
  // offsets that readStored reads back.
  const std::string names = tag + nameField(m_timeName) + nameField(m_censorName);
  if (!matrix.write(c.workFiles[kTimeEventMatrixFile], names, p.m_slot1, p.m_slot7)) return false;

  TMCDStore curve(c.ui);
  if (!curve.open(c.workFiles[kTimeEventCurveFile], kTimeEventCurveValues)) return false;
  for (int g = 0; g < groups; ++g) {
    const auto gi = static_cast<std::size_t>(g);
    if (p.m_code == 41) {
      for (const KMPoint& k : kmCurves[gi])
        curve.add(std::array<double, 3>{double(g + 1), k.time, k.survival});
    } else {
      // For code 42 each group writes one point per entry of curveSurvival, placed at the lower
      // limit of the matching interval.
      for (std::size_t i = 0; i < lifeCurves[gi].size(); ++i)
        curve.add(std::array<double, 3>{double(g + 1), p.m_intervals[i].lower, lifeCurves[gi][i]});
    }
  }
  return curve.finish();
}

void TPrepTE::write() {
  const int groups = p.m_groupCount;
  // The variable names and group labels are set before any sheet is built. Without a group
  // variable the single group is labelled GESAMT.
  m_timeName = TrimBlanks(SlotLabel(p.m_slot1, 1), 0);
  m_censorName = p.m_censorVariable ? TrimBlanks(SlotLabel(p.m_slot3, 1), 0) : std::string();
  for (int g = 0; g < groups; ++g)
    m_labels.push_back(p.m_wholeFile ? std::string("GESAMT") : TrimBlanks(SlotLabel(p.m_slot7, g + 1), 0));
  std::vector<Sheet> sheets(static_cast<std::size_t>(groups));
  LogRankResult test;
  std::vector<std::vector<KMPoint>> kmCurves;
  std::vector<std::vector<double>> lifeCurves;
  std::int64_t times = 0;
  bool enough = false;
  if (p.m_code == 41) {
    // A missing store, or one that fails the checks in kaplanMeier, ends the routine with a
    // message and no sheets.
    if (!p.m_store || !kaplanMeier(sheets, test, kmCurves, times)) {
      c.ui.error(kDamaged);
      return;
    }
    // A single time gives neither a test nor work files: enough gates the test, the tool flags and
    // writeWorkFiles.
    enough = times >= 2;
  } else {
    lifeTables(sheets, test, lifeCurves);
    enough = p.m_intervals.size() >= 2;
  }
  putSheets(sheets);

  // The overall test needs at least two groups from a group variable, with no overlap. For code 42
  // every group must also have at least 3 complete records.
  bool testPossible = groups >= 2 && !p.m_wholeFile && !p.m_overlap && enough;
  if (p.m_code == 42)
    for (int g = 0; g < groups; ++g)
      testPossible = testPossible && p.m_complete[static_cast<std::size_t>(g)] >= 3;
  if (testPossible) {
    const std::string heading = "Zeitpunkt: " + FormatSignificant(p.m_largest) + " (Gesamtverlauf)";
    ++m_produced;
    c.tables.BeginTextTableList(m_produced, testHeader(heading, m_timeName, m_censorName),
                                LogRankLines(c.significance, test, m_labels, true));
    c.tables.setTabDef(m_produced, kTestTab);
  }
  // Tool flags are empty with fewer than two times or intervals, "1 1" when the overall test was
  // possible, and "1" otherwise. They are cleared again if the work files cannot be written.
  c.tables.setToolFlags(!enough ? "" : testPossible ? "1 1" : "1");
  if (enough && !writeWorkFiles(times, kmCurves, lifeCurves)) c.tables.setToolFlags("");
  // The code-41 value counter is kept only when the overall test was written, since TTMHC reads it
  // back in that case.
  if (p.m_code == 41 && !(testPossible && enough)) p.m_store->deleteFile();
}

void TProcTE::writeTables() {
  TPrepTE(*this).write();
}

// ---------------------------------------------------------------- test at a time point

namespace {

// What TTMHC needs from the matrix file. readStored fills it, and its contents are used only when
// readStored returns true.
struct StoredResult {
  int code = 0;
  int groups = 0;
  int intervals = 0;
  double lastTime = -1;
  std::array<double, kTimeEventMaxGroups> complete{};
  std::string timeName, censorName;
  std::vector<std::string> labels;
};

bool countOk(double v) {
  return std::isfinite(v) && v >= 0 && v <= kLargestCount;
}

// The matrix file checked as far as the test reads it.
bool readStored(TMatWkFS& matrix, const std::string& name, int code, StoredResult& out) {
  const WorkMatrixRead read = matrix.read(name);
  if (!read.complete) return false;
  // The first four descriptor bytes must be the tag of the analysis code the tables hold, so a
  // matrix left by the other code is rejected.
  const std::string tag(reinterpret_cast<const char*>(read.descriptor.data()), 4);
  if (tag != (code == 42 ? kTimeEventTag42 : kTimeEventTag41)) return false;
  const TMatWkF& m = matrix.matrix();
  const WorkMatrixSize size = matrix.size();
  if (size.rows < 1 || m.value(0, kTeCode) != code) return false;
  const double groups = m.value(0, kTeGroups), intervals = m.value(0, kTeTimes);
  // The group count must be a whole number from 1 to 6 before it bounds any column or array index.
  if (!(groups >= 1 && groups <= kTimeEventMaxGroups && groups == std::floor(groups))) return false;
  out.code = code;
  out.groups = static_cast<int>(groups);
  if (size.columns < 2 * out.groups + 1) return false;
  if (code == 42) {
    if (!(intervals >= 1 && intervals <= kTimeEventMaxIntervals && intervals == std::floor(intervals)))
      return false;
    out.intervals = static_cast<int>(intervals);
    if (size.rows < out.intervals + 1) return false;
    double lower = 0;
    for (int i = 1; i <= out.intervals; ++i) {
      const double l = m.value(i, 0);
      // Lower limits must be finite, start at 0 and never decrease. Every stored censored and
      // event count must also pass countOk.
      if (!std::isfinite(l) || l < lower || (i == 1 && l != 0)) return false;
      lower = l;
      for (int col = 1; col <= 2 * out.groups; ++col)
        if (!countOk(m.value(i, col))) return false;
    }
  }
  for (int g = 0; g < out.groups; ++g) {
    const double n = m.value(0, kTeComplete + g);
    if (!countOk(n)) return false;
    out.complete[static_cast<std::size_t>(g)] = n;
  }
  const double last = m.value(0, kTeLastTestTime);
  // A non-finite last time is treated as never tested, which leaves the dialog without a preset.
  out.lastTime = std::isfinite(last) ? last : -1;
  out.timeName = descriptorText(read.descriptor, kTimeEventTimeNameOffset, kTimeEventNameLength);
  out.censorName = descriptorText(read.descriptor, kTimeEventCensorNameOffset, kTimeEventNameLength);
  SelectionSlot groupSlot{};
  const SlotBytes slotB = matrix.slotB();
  std::copy(slotB.begin(), slotB.end(), groupSlot.begin());
  // Group labels come from the group slot stored in the matrix file, not from the current
  // selection.
  for (int g = 0; g < out.groups; ++g) out.labels.push_back(TrimBlanks(SlotLabel(groupSlot, g + 1), 0));
  return true;
}

// O and E up to the time limit from the stored intervals (code 42).
bool intervalSums(const TMatWkF& m, const StoredResult& r, double limit, TLogRankT& logRank) {
  // Intervals are summed in order while their lower limit is at most the limit. A group drops out
  // once its count at an interval's start is 0 or below. Example: complete 10 and interval 1 with
  // 2 events and 3 censored leave 5 at risk at interval 2.
  std::array<double, kTimeEventMaxGroups> atRisk = r.complete;
  std::array<bool, kTimeEventMaxGroups> ended{};
  for (int i = 1; i <= r.intervals && m.value(i, 0) <= limit; ++i) {
    std::array<double, kTimeEventMaxGroups> at{}, events{};
    for (int g = 0; g < r.groups; ++g) {
      const auto gi = static_cast<std::size_t>(g);
      if (ended[gi]) continue;
      if (atRisk[gi] <= 0) {
        ended[gi] = true;
        continue;
      }
      at[gi] = atRisk[gi];
      events[gi] = m.value(i, 2 * g + 2);
      atRisk[gi] -= events[gi] + m.value(i, 2 * g + 1);
    }
    logRank.add(at.data(), events.data());
  }
  return true;
}

// O and E up to the time limit from the stored distinct times (code 41).
bool storeSums(Ui& ui, const std::string& name, const StoredResult& r, double limit, TLogRankT& logRank) {
  TDatCount store(ui);
  const DatCountHeader header = store.openForReading(name);
  if (!header.complete || header.n != 2 * r.groups) return false;
  std::array<double, kTimeEventMaxGroups> atRisk = r.complete, events{};
  double previous = -1;
  // The walk stops at the first time above the limit, so only times up to the limit are summed.
  for (DatCountEntry e = store.next(); e.ordinal != 0 && e.value <= limit; e = store.next()) {
    // Times must rise strictly; a repeated or falling time makes TTMHC report the files as
    // damaged.
    if (!(e.value > previous)) return false;  // not ascending: damaged
    previous = e.value;
    for (int g = 0; g < r.groups; ++g)
      events[static_cast<std::size_t>(g)] = e.counts[2 * static_cast<std::size_t>(g) + 1];
    logRank.add(atRisk.data(), events.data());
    for (int g = 0; g < r.groups; ++g) {
      const auto gi = static_cast<std::size_t>(g);
      atRisk[gi] = nextAtRisk(atRisk[gi], events[gi], e.counts[2 * gi]);
    }
  }
  return true;
}

}  // namespace

bool TTMHC(Ui& ui, TTMng& tables, const std::array<std::string, 5>& workFiles,
           const SignificanceLevels& levels, const std::optional<std::string>& presetText) {
  const int code = tables.AnalysisCode;
  // Only codes 41 and 42 leave these work files; for any other code TTMHC returns false without a
  // message.
  if (code != 41 && code != 42) return false;
  TMatWkFS matrix(ui);
  StoredResult stored;
  if (!readStored(matrix, workFiles[kTimeEventMatrixFile], code, stored)) {
    ui.error(kDamaged);
    return false;
  }

  CheckedValueDialog dialog(ui, ValueLayout::OneValue, 1, 1, {CellRule{}});
  dialog.caption = "Log-Rank-Test";
  dialog.prompt = "Gewünschten Testzeitpunkt eingeben"_w;
  dialog.rowLabels = {"Zeitpunkt"};
  // The help number follows from the code: 411 for code 41 and 421 for code 42.
  dialog.helpNumber = code * 10 + 1;
  if (presetText)
    dialog.setText(0, 0, *presetText);
  else if (stored.lastTime >= 0)
    dialog.setText(0, 0, FormatSignificant(stored.lastTime));
  if (!ui.valueDialog(dialog)) return false;
  const double t = dialog.value(0, 0);
  // The limit lies slightly above t, so a stored time equal to t still counts despite rounding; t
  // = 100 gives 100.001.
  const double limit = t * kTimeFactor;

  TLogRankT logRank(stored.groups);
  const bool summed = code == 42 ? intervalSums(matrix.matrix(), stored, limit, logRank)
                                 : storeSums(ui, workFiles[kTimeEventStoreFile], stored, limit, logRank);
  if (!summed) {
    ui.error(kDamaged);
    return false;
  }
  // Counts the sheets in use by their non-empty tab definitions. The new sheet goes after them, or
  // replaces the last one when its first six characters match kExtraTestTab, so repeated tests
  // reuse one sheet.
  int sheets = 0;
  while (sheets < kTableCount && !tables.tabDef(sheets + 1).empty()) ++sheets;
  int n = sheets + 1;
  if (sheets > 0 && tables.tabDef(sheets).starts_with(kExtraTestTab.substr(0, 6))) n = sheets;
  n = std::min(n, kTableCount);
  const std::string heading = "Zeitpunkt :" + FormatSignificant(t);
  tables.BeginTextTableList(n, testHeader(heading, stored.timeName, stored.censorName),
                            LogRankLines(levels, logRank.result(), stored.labels, false));
  tables.setTabDef(n, kExtraTestTab);
  // FirstTab is set to n - 1, so it points at the new sheet counting from zero.
  tables.FirstTab = static_cast<std::int16_t>(n - 1);

  // The time is the preset of the next test.
  matrix.matrix().setValue(0, kTeLastTestTime, t);
  // The matrix is written back with the descriptor it was read with; only row 0, column
  // kTeLastTestTime has changed.
  DescriptorBytes descriptor = matrix.descriptor();
  matrix.write(workFiles[kTimeEventMatrixFile], descriptor);
  return true;
}

}  // namespace veltrix
