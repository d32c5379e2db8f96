/*
 * Builds the survival tables of a time-to-event analysis from one pass over the data file. TProcTE
 * receives the pass events: start() sets up groups, time and censor slots and, by procedure code,
 * either interval counts (code 42) or a work-file store of per-time counts (code 41). Each record
 * is then sorted into its groups and counted as an event or a censored case. ActuarialLifeTable
 * and ActuarialIntervals turn interval counts into rows, KaplanMeierGroup turns per-time counts
 * into curve points, and TLogRankT with LogRankLines compares the groups.
 */
#include "core/procedures/time_event.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/analysis/counting_cache.h"
#include "core/analysis/selection_slots.h"
#include "core/base/ui.h"
#include "core/base/win1252.h"
#include "core/datafile/dat_count.h"
#include "core/datafile/stat_record.h"
#include "core/stats/distributions.h"
#include "core/stats/guarded_math.h"
#include "core/stats/number_format.h"
#include "core/stats/real48.h"
#include "core/stats/significance.h"
#include "core/stats/text_helpers.h"

namespace veltrix {

namespace {
constexpr double kLargestTime = 1e19;
}  // namespace

// A time is censored when its trimmed text starts or ends with '+', e.g. "+12" or "12+"; blank
// text never is.
bool CensoredByText(std::string_view timeText) {
  const std::string_view t = TrimmedView(timeText);
  return !t.empty() && (t.front() == '+' || t.back() == '+');
}

// ---------------------------------------------------------------- Kaplan-Meier

KaplanMeierGroup::KaplanMeierGroup(double complete, std::int64_t eventTimes, std::int64_t storeTimes)
    : m_atRisk(complete),
      m_censoredPoints(storeTimes < kCensoredPointTimes),
      m_thinning(eventTimes >= kThinningEventTimes),
      m_remaining(eventTimes) {
  // The curve opens with a point at time 0, survival 1 and every complete case at risk.
  m_points.push_back(KMPoint{0, 1, 0, complete, 0, 0});
}

// Must be called in ascending time order. A time with events scales survival by (n - d) / n before
// the censored cases leave the risk set. For example, 10 at risk with 2 events gives 0.8, and 8
// minus the censored remain at risk.
void KaplanMeierGroup::add(double time, double events, double censored) {
  if (events <= 0 && censored <= 0) return;
  const double n = m_atRisk;
  if (events > 0) {
    m_survival = n > 0 ? MaxReal(m_survival * (n - events) / n, 0) : 0;
    m_atRisk = MaxReal(MaxReal(n - events, 0) - censored, 0);
    --m_remaining;
  } else {
    m_atRisk = MaxReal(n - censored, 0);
  }
  m_sumCensored += censored;
  m_sumEvents += events;
  // Censored-only times become points only for groups with few stored times.
  if (events <= 0 && !m_censoredPoints) return;

  // Only event times are candidates while thinning: a group with 400 event times has at least as many
  // distinct times in the store, so censored-only times never are.
  bool point = true;
  if (m_thinning) {
    // The first 59 candidate times are always kept. After that, roughly one candidate in every
    // m_step is kept. For example, 1000 event times leave 941 remaining at the 59th, so m_step =
    // (941 - 60) / 280 ≈ 3.15.
    if (m_candidates < 59) {
      if (++m_candidates == 59) {
        m_step = static_cast<double>(m_remaining - 60) / 280;
        m_counter = 0;
      }
    } else if (static_cast<double>(m_remaining) < (399 - static_cast<double>(m_points.size())) - 0.5) {
      m_thinning = false;
    } else {
      m_counter += 1;
      if (m_counter < m_step)
        point = false;
      else
        m_counter -= m_step;
    }
  }
  // A skipped time keeps its events and censored cases in the running sums, so the next stored
  // point reports them. Its events are also added back to that point's risk count.
  if (!point || m_points.size() >= static_cast<std::size_t>(kCurvePointCapacity)) {
    m_skippedEvents += events;
    return;
  }
  KMPoint p;
  p.time = time;
  p.survival = m_survival;
  p.atRisk = n + m_skippedEvents;
  p.censored = m_sumCensored;
  p.events = m_sumEvents;
  // The standard error is zero when no one is left at risk after the events.
  p.se = p.atRisk - p.events > 0 ? p.survival * SafeSqrt((1 - p.survival) / (p.atRisk - p.events)) : 0;
  m_points.push_back(p);
  m_sumCensored = 0;
  m_sumEvents = 0;
  m_skippedEvents = 0;
}

// ---------------------------------------------------------------- life table

LifeTable ActuarialLifeTable(double complete, const std::vector<double>& censored,
                             const std::vector<double>& events) {
  LifeTable table;
  // The loop covers only as many intervals as both count vectors have.
  double n = complete, s = 1, se = 0, greenwood = 0;
  bool ended = false;
  const std::size_t intervals = std::min(censored.size(), events.size());
  for (std::size_t i = 0; i < intervals; ++i) {
    double d = events[i], c = censored[i];
    if (!ended) {
      // The first interval that starts with nobody at risk gets a zero row, and no rows follow it.
      // curveSurvival still gets one value per interval.
      if (n <= 0) {
        n = 0;
        c = 0;
        d = 0;
        ended = true;
      }
      // A row carries the survival and standard error at the start of its interval.
      table.rows.push_back(LifeRow{n, c, d, s, se});
    } else {
      n = 0;
      c = 0;
      d = 0;
    }
    table.curveSurvival.push_back(s);
    // Censored cases count as half at risk. For example, n = 100, c = 10, d = 19 gives 95
    // effective and q = 0.2, so s is multiplied by 0.8.
    const double effective = n - c / 2;
    const double q = effective > 0 ? d / effective : 1;
    s *= MaxReal(1 - q, 0);
    if (effective - d > 0) greenwood += q / (effective - d);
    se = s * SafeSqrt(greenwood);
    n = n - d - c;
  }
  return table;
}

std::vector<ActuarialInterval> ActuarialIntervals(const std::vector<double>& boundaries,
                                                  const std::vector<std::string>& labels) {
  std::vector<ActuarialInterval> intervals;
  // The first interval always starts at 0. Non-positive boundaries are skipped, and the count
  // includes this first interval.
  intervals.push_back(ActuarialInterval{0, AlignText("0", 10, 1)});
  for (std::size_t i = 0; i < boundaries.size() && intervals.size() < kTimeEventMaxIntervals; ++i) {
    if (!(boundaries[i] > 0)) continue;
    std::string label = i < labels.size() ? ReplaceAll(labels[i], "<=", "  ") : std::string();
    intervals.push_back(
        ActuarialInterval{boundaries[i], label.substr(0, std::min<std::size_t>(label.size(), 10))});
  }
  if (intervals.size() > 1) {
    std::string& last = intervals.back().label;
    // The last interval is open-ended, so its label gets a ">=" prefix and is cut back to 10
    // characters.
    last = AlignText((">=" + TrimBlanks(last, -1)).substr(0, 10), 10, 1);
  }
  return intervals;
}

// ---------------------------------------------------------------- log-rank test

void TLogRankT::add(const double* atRisk, const double* events) {
  // Both arrays hold one value per group at a single time. Expected events are shared out by each
  // group's part of the risk set.
  double n = 0, d = 0;
  for (int g = 0; g < m_groups; ++g) {
    n += atRisk[g];
    d += events[g];
  }
  for (int g = 0; g < m_groups; ++g) {
    const auto i = static_cast<std::size_t>(g);
    m_sums.observed[i] += events[g];
    if (n > 0) m_sums.expected[i] += atRisk[g] * d / n;
  }
}

LogRankResult TLogRankT::result() const {
  LogRankResult r = m_sums;
  r.counted = 0;
  r.chiSquare = 0;
  for (int g = 0; g < m_groups; ++g) {
    const auto i = static_cast<std::size_t>(g);
    // Groups with 0.01 or fewer expected events, or a NaN, are left out of both the statistic and
    // the degrees of freedom.
    if (!(r.expected[i] > 0.01)) continue;
    ++r.counted;
    const double diff = r.expected[i] - r.observed[i];
    r.chiSquare += diff * diff / r.expected[i];
  }
  // With fewer than two counted groups there is no test, and p stays 1.
  r.p = r.counted > 1 ? ChiSquareTail(r.chiSquare, r.counted - 1) : 1;
  return r;
}

std::vector<std::string> LogRankLines(const SignificanceLevels& levels, const LogRankResult& result,
                                      const std::vector<std::string>& groupLabels, bool overall) {
  std::vector<std::string> lines;
  lines.push_back(std::string(10, ' ') + AlignText("beobachtet", 12, 1) + AlignText("erwartet", 12, 1));
  // Only groups that have both a label and sums are printed. Observed counts have no decimals and
  // expected counts have three.
  for (std::size_t g = 0; g < groupLabels.size() && g < result.observed.size(); ++g)
    lines.push_back(AlignText(groupLabels[g], 10, -1) + FormatInWidth(0, 12, result.observed[g]) +
                    FormatInWidth(3, 12, result.expected[g]));
  lines.emplace_back();
  if (result.counted > 1)
    lines.push_back(TestLine(levels, "Testgröße : "_w, result.counted - 1, 0, -result.p, result.chiSquare));
  if (overall) {
    lines.emplace_back();
    lines.emplace_back(" Weitere Tests zu Zwischenzeitpunkten rufen Sie bitte");
    lines.emplace_back(" über den Menuepunkt \"Ausgabe/Test\" oder den Test-Button (T) ab!"_w);
  }
  return lines;
}

// ---------------------------------------------------------------- data pass

TProcTE::TProcTE(AnalysisContext& context) : m_context(context) {}

TProcTE::~TProcTE() = default;

// Every other event code is ignored, and the pass is never stopped from here.
bool TProcTE::event(int code, const RecordBuffer& record) {
  if (code == kEventStart) start();
  if (code == kEventRecord || code == kEventLastRecord) addRecord(record.text());
  return true;
}

void TProcTE::start() {
  const TParams& params = m_context.params;
  m_code = m_context.code;
  m_slot1 = params.selectionSlot(kVariableBox1);
  m_slot2 = params.selectionSlot(kClassBox1);
  m_slot3 = params.selectionSlot(kVariableBox2);
  m_slot7 = params.selectionSlot(kGroupBox1);
  m_groups = std::make_unique<SlotGroups>(params, m_slot7);
  // With no grouping, the whole file is treated as a single group.
  m_groupCount = std::min(m_groups->count(), kTimeEventMaxGroups);
  m_wholeFile = m_groupCount == 0;
  if (m_wholeFile) m_groupCount = 1;
  m_censorVariable = SlotInUse(m_slot3) && SlotCount(m_slot3) > 0;

  if (m_code == 42) {
    std::vector<double> boundaries;
    std::vector<std::string> labels;
    if (SlotInUse(m_slot2)) {
      const ClassDivisionRecord division = SlotClassDivision(m_slot2);
      // The low five bits of the second entry give the class count, and only divisions whose upper
      // bits are zero supply boundaries. These are six-byte reals starting at offset 2.
      const int count = std::min(division[1] & 31, kMaxClassValues);
      if ((division[1] >> 5) == 0) {
        for (int k = 0; k < count; ++k)
          boundaries.push_back(readReal48(division.data() + 2 + 6 * static_cast<std::size_t>(k)));
        labels = ClassLabels(division, SlotClassNumber(m_slot2));
      }
    }
    m_intervals = ActuarialIntervals(boundaries, labels);
    m_lower.clear();
    for (const ActuarialInterval& interval : m_intervals) m_lower.push_back(interval.lower);
    m_censoredIn.assign(m_intervals.size() * kTimeEventMaxGroups, 0);
    m_eventsIn.assign(m_intervals.size() * kTimeEventMaxGroups, 0);
  }
  if (m_code == 41) {
    // Each group has two count components in the store: censored at 2g and events at 2g + 1.
    const int components = 2 * m_groupCount;
    m_store = std::make_unique<TDatCount>(m_context.ui);
    if (m_store->openNew(m_context.workFiles[kTimeEventStoreFile], components))
      m_cache = std::make_unique<CountingCache>(*m_store, components);
    else
      m_storeFailed = true;
  }
}

void TProcTE::addRecord(std::string_view record) {
  m_records += 1;
  // groups[31] holds how many groups the record belongs to, and the entries from index 0 hold
  // 1-based group numbers.
  GroupList groups{};
  if (m_wholeFile) {
    groups[0] = 1;
    groups[31] = 1;
  } else {
    groups = m_groups->of(record);
  }
  const int inGroups = groups[31];
  if (inGroups == 0) return;
  // A record in more than one group makes the groups overlap, and tests are then disabled.
  if (inGroups >= 2) {
    m_overlap = true;
    m_context.testsAllowed = false;
  }
  const auto groupAt = [&groups](int i) { return static_cast<int>(groups[static_cast<std::size_t>(i)]) - 1; };
  // Group record counts include records whose time or censor value is later found missing.
  for (int i = 0; i < inGroups; ++i)
    if (const int g = groupAt(i); g >= 0 && g < m_groupCount)
      m_groupRecords[static_cast<std::size_t>(g)] += 1;

  FieldValues(record, m_slot1, m_time);
  const FieldValue30& time = m_time.fields[0];
  if (time.status < 0) return;
  // Times are kept as six-byte reals; from 1E19 on a time reads as missing, as a negative one does,
  // so that no sum or interval bound of the tables runs past the range of the work files.
  const double t = Real48::fromDouble(time.value).toDouble();
  if (!(t >= 0) || t >= kLargestTime) return;
  bool isEvent = true;
  if (m_censorVariable) {
    FieldValues(record, m_slot3, m_censor);
    const FieldValue30& censor = m_censor.fields[0];
    if (censor.status < 0) return;
    // A present censor value of zero marks a censored case; any other value marks an event.
    isEvent = censor.value != 0;
  } else {
    isEvent = !CensoredByText(time.text);
  }
  m_largest = std::max(m_largest, t);
  m_decimals = std::max<int>(m_decimals, time.status);

  std::size_t interval = 0;
  if (m_code == 42)
    while (interval + 1 < m_lower.size() && m_lower[interval + 1] <= t) ++interval;
  m_flags.fill(0);
  for (int i = 0; i < inGroups; ++i) {
    const int g = groupAt(i);
    if (g < 0 || g >= m_groupCount) continue;
    const auto gi = static_cast<std::size_t>(g);
    m_complete[gi] += 1;
    if (m_code == 42) {
      std::vector<double>& counts = isEvent ? m_eventsIn : m_censoredIn;
      counts[interval * kTimeEventMaxGroups + gi] += 1;
    }
    m_flags[2 * gi + (isEvent ? 1 : 0)] = 1;
  }
  if (m_code == 41 && m_cache && !m_cache->add(m_flags, t)) m_storeFailed = true;
}

bool TProcTE::finishPass() {
  if (m_code != 41) return true;
  // The cache is flushed and released before the store is finished, because the cache writes into
  // it. finish() runs even after a failure, and the file is deleted if anything failed.
  bool ok = !m_storeFailed && m_cache && m_cache->flush();
  m_cache.reset();
  ok = m_store && m_store->finish() && ok;
  if (!ok && m_store) m_store->deleteFile();
  return ok;
}

void TProcTE::cancel() {
  // The cache is dropped before the store file it writes into is deleted.
  m_cache.reset();
  if (m_store) m_store->deleteFile();
  m_store.reset();
}

}  // namespace veltrix
