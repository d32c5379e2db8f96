// Time-event analysis (analysis codes 41 and 42): the probability of remaining free of an event over
// time, per group, by the Kaplan-Meier method (41) or as an actuarial life table over the intervals of
// a class division (42), with the log-rank test (a Mantel-Haenszel chi-square) of the groups over the
// whole course and, from the table window, at any chosen time point. TProcTE collects during the data
// pass; TPrepTE writes a sheet per group and the test; TLogRankT sums observed and expected events;
// TTMHC repeats the test at a time point from the work files (time_event_files.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/analysis_procedure.h"
#include "core/analysis/record_services.h"
#include "core/procedures/time_event_files.h"

namespace veltrix {

class TDatCount;
class CountingCache;
class TTMng;

// Distinct times at which a censored-only time is a candidate for a Kaplan-Meier point: only when the
// whole store holds fewer.
inline constexpr std::int64_t kCensoredPointTimes = 150;
// Event times of a group from which its Kaplan-Meier points are thinned, and the points a curve holds.
inline constexpr std::int64_t kThinningEventTimes = 400;
inline constexpr int kCurvePointCapacity = 410;

// Whether a time text marks a censored observation (used without a censoring variable): a "+" at the
// start or the end of the trimmed text. The "+" of an exponent ("1.2E+3") marks nothing.
bool CensoredByText(std::string_view timeText);

// ---- Kaplan-Meier, one group

struct KMPoint {
  double time = 0;
  double survival = 1;  // S
  double se = 0;        // S * sqrt((1 - S) / (N - D))
  double atRisk = 0;    // N: under observation at the time, plus the events of skipped times
  double censored = 0;  // since the previous point
  double events = 0;    // D, since the previous point
};

// Walks the distinct times of the store for one group and makes its points. Times with events are
// points, censored-only times too while the store holds fewer than 150 distinct times; a group with
// 400 or more event times is thinned to at most 410 points (the first 59 candidates, then every s-th
// with s = (r - 60) / 280 for the r event times still to come, until r < 399 - points made - 0.5).
class KaplanMeierGroup {
 public:
  // complete: the group's complete records; eventTimes: its distinct times with events; storeTimes:
  // the distinct times of the whole store.
  KaplanMeierGroup(double complete, std::int64_t eventTimes, std::int64_t storeTimes);
  // The next distinct time in ascending order with the group's events d and censored c there.
  void add(double time, double events, double censored);
  const std::vector<KMPoint>& points() const { return m_points; }
  bool thinned() const { return m_thinning; }

 private:
  double m_atRisk;
  double m_survival = 1;
  bool m_censoredPoints;
  bool m_thinning;
  std::int64_t m_remaining;  // event times not yet passed
  int m_candidates = 0;
  double m_step = 1;
  double m_counter = 0;
  double m_sumCensored = 0;
  double m_sumEvents = 0;
  double m_skippedEvents = 0;
  std::vector<KMPoint> m_points;
};

// ---- actuarial life table, one group

struct LifeRow {
  double atRisk = 0;    // n at the start of the interval
  double censored = 0;  // c
  double events = 0;    // d
  double survival = 1;  // S at the start of the interval
  double se = 0;
};
struct LifeTable {
  std::vector<LifeRow> rows;          // up to the first interval that starts with nobody left
  std::vector<double> curveSurvival;  // S at the lower limit of every interval
};
// Per interval: censored[i] and events[i] of the group; complete: its complete records. S and se by
// the actuarial rule (effective number n - c / 2, Greenwood's sum).
LifeTable ActuarialLifeTable(double complete, const std::vector<double>& censored,
                             const std::vector<double>& events);

// The actuarial intervals of a numeric class division with the given boundaries and class labels
// (labels[i] of class i + 1): interval 1 from 0 labelled "         0", then one per boundary above 0.
struct ActuarialInterval {
  double lower = 0;
  std::string label;  // 10 characters
};
std::vector<ActuarialInterval> ActuarialIntervals(const std::vector<double>& boundaries,
                                                  const std::vector<std::string>& labels);

// ---- log-rank test

struct LogRankResult {
  std::array<double, kTimeEventMaxGroups> observed{};
  std::array<double, kTimeEventMaxGroups> expected{};
  int counted = 0;       // groups with E > 0.01
  double chiSquare = 0;  // sum over them of (E - O)^2 / E
  double p = 1;          // with counted - 1 d.f.; meaningful when counted > 1
};

class TLogRankT {
 public:
  explicit TLogRankT(int groups) : m_groups(groups) {}
  // One time (or interval): the numbers at risk and the events of the groups.
  void add(const double* atRisk, const double* events);
  LogRankResult result() const;

 private:
  int m_groups;
  LogRankResult m_sums;
};

// The test sheet: the observed and expected rows per group, the test line when at least two groups
// count, and for the overall test the two hint lines.
std::vector<std::string> LogRankLines(const SignificanceLevels& levels, const LogRankResult& result,
                                      const std::vector<std::string>& groupLabels, bool overall);

// ---- the procedure

class TProcTE : public AnalysisProcedure {
 public:
  explicit TProcTE(AnalysisContext& context);
  ~TProcTE() override;

  bool event(int code, const RecordBuffer& record) override;
  bool finishPass() override;
  void cancel() override;
  void writeTables() override;

  // ---- what the finishing routine reads
  int groups() const { return m_groupCount; }
  double records() const { return m_records; }
  double groupRecords(int g) const { return m_groupRecords[static_cast<std::size_t>(g)]; }
  double complete(int g) const { return m_complete[static_cast<std::size_t>(g)]; }
  bool overlap() const { return m_overlap; }

 private:
  void start();
  void addRecord(std::string_view record);

  AnalysisContext& m_context;
  int m_code = 0;
  SelectionSlot m_slot1{}, m_slot2{}, m_slot3{}, m_slot7{};
  std::unique_ptr<SlotGroups> m_groups;
  bool m_wholeFile = false;  // no group chosen: every record is in group 1
  int m_groupCount = 0;
  bool m_censorVariable = false;
  RecordValues m_time;
  RecordValues m_censor;
  double m_records = 0;
  std::array<double, kTimeEventMaxGroups> m_groupRecords{};
  std::array<double, kTimeEventMaxGroups> m_complete{};
  bool m_overlap = false;
  double m_largest = 0;
  int m_decimals = 0;
  // Code 42.
  std::vector<ActuarialInterval> m_intervals;
  std::vector<double> m_lower;
  std::vector<double> m_censoredIn;  // interval * 6 + group
  std::vector<double> m_eventsIn;
  // Code 41.
  std::unique_ptr<TDatCount> m_store;
  std::unique_ptr<CountingCache> m_cache;
  bool m_storeFailed = false;
  std::array<std::uint8_t, 32> m_flags{};
  friend class TPrepTE;
};

// The test at a time point of the time-event result the tables hold (analysis code 41 or 42): asks
// for the time in the one-value dialog "Log-Rank-Test" (preset with presetText when given, else the
// last time tested), then writes the sheet "99HHHHZus. Test", replacing the last sheet when it already
// is one. False when the result is not a time-event result, the user cancelled, or the work files are
// missing or damaged (a message says so).
bool TTMHC(Ui& ui, TTMng& tables, const std::array<std::string, 5>& workFiles,
           const SignificanceLevels& levels, const std::optional<std::string>& presetText = std::nullopt);

}  // namespace veltrix
