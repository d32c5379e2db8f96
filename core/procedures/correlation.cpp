/*
 * Computes linear correlations between the variables of one selection, capped at
 * kMaxCorrelationVariables, over the records of the chosen group. TProcSC::event drives one pass,
 * and start sizes the collectors. addRecord feeds each group record whose values all read as
 * numbers to three collectors: CrossProducts for means and sums of cross-products, ExtremeRecords
 * for the two smallest and largest records per variable, and PlotSample for an evenly spread
 * sample. finishPass folds the last block into the totals. writeTables then builds the
 * lower-triangular matrix of r with significance marks and writes three work files, which
 * ReadCorrelationFiles checks and loads back.
 */
#include "core/procedures/correlation.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/base/win1252.h"
#include "core/datafile/stat_record.h"
#include "core/datafile/work_files.h"
#include "core/output/table_layout.h"
#include "core/procedures/correlation_files.h"
#include "core/stats/distributions.h"
#include "core/stats/guarded_math.h"
#include "core/stats/significance.h"
#include "core/stats/text_helpers.h"

namespace veltrix {

namespace {

// Block sums and products are folded into the totals every 25 records, so each total grows by
// partial sums of 25 records rather than record by record.
constexpr int kBlockRecords = 25;

// row[w] += a[w] * b for w in [from, to): the arrays never overlap, so the loop runs in vector steps.
void AddScaled(double* __restrict row, const double* __restrict a, double b, std::size_t from,
               std::size_t to) {
  for (std::size_t w = from; w < to; ++w) row[w] += a[w] * b;
}
// Threshold for the product of the two square roots: at or below it, or when the product is not
// finite, no correlation is computed.
constexpr double kNotComputable = 1e-19;

}  // namespace

// The product arrays are k by k, but only the upper triangle is filled: row v from column v on.
CrossProducts::CrossProducts(int k)
    : m_k(k),
      m_reference(static_cast<std::size_t>(k), 0.0),
      m_blockSum(static_cast<std::size_t>(k), 0.0),
      m_totalSum(static_cast<std::size_t>(k), 0.0),
      m_blockProducts(static_cast<std::size_t>(k * k), 0.0),
      m_totalProducts(static_cast<std::size_t>(k * k), 0.0),
      m_before(static_cast<std::size_t>(k), 0.0),
      m_after(static_cast<std::size_t>(k), 0.0) {}

// Moves the block into the totals and restarts the block count. finish calls it once more, so
// every record ends up in the totals.
void CrossProducts::fold() {
  for (std::size_t i = 0; i < m_blockSum.size(); ++i) {
    m_totalSum[i] += m_blockSum[i];
    m_blockSum[i] = 0;
  }
  for (std::size_t i = 0; i < m_blockProducts.size(); ++i) {
    m_totalProducts[i] += m_blockProducts[i];
    m_blockProducts[i] = 0;
  }
  m_block = 0;
}

// Works with deviations from the first record, which keeps the sums small for data far from zero.
// Example for one variable with records 2, 4, 6: the first sets reference 2. The second has d 2,
// before 2, after 1, product 2. The third has d 4, before 3, after 2, product 6. The total of 8 is
// the sum of squared deviations from the mean 4.
void CrossProducts::add(const double* x) {
  if (++m_block > kBlockRecords) {
    fold();
  }
  const std::uint64_t n = m_n;
  ++m_n;
  const auto k = static_cast<std::size_t>(m_k);
  if (n == 0) {
    for (std::size_t v = 0; v < k; ++v) m_reference[v] = x[v];
    return;
  }
  const double dn = static_cast<double>(n);
  // Per variable the deviation from its reference and from the running mean before and after this
  // record; every pair then takes one product.
  double* before = m_before.data();
  double* after = m_after.data();
  for (std::size_t v = 0; v < k; ++v) {
    const double s = m_blockSum[v] + m_totalSum[v];
    const double d = x[v] - m_reference[v];
    before[v] = d - s / dn;
    after[v] = d - (s + d) / (dn + 1);
    m_blockSum[v] += d;
  }
  // Row v takes only columns v to k-1, the upper triangle that sum reads.
  for (std::size_t v = 0; v < k; ++v) AddScaled(m_blockProducts.data() + v * k, after, before[v], v, k);
}

void CrossProducts::finish() {
  fold();
}

// The mean is the reference plus the mean deviation: for 2, 4, 6 that is 2 + 6/3 = 4. With no
// records it is kMissingValue.
double CrossProducts::mean(int v) const {
  const auto i = static_cast<std::size_t>(v);
  if (m_n == 0) return kMissingValue;
  return m_reference[i] + (m_totalSum[i] + m_blockSum[i]) / static_cast<double>(m_n);
}

// Either order of v and w reads the same upper-triangle entry.
double CrossProducts::sum(int v, int w) const {
  if (w < v) std::swap(v, w);
  const auto i = static_cast<std::size_t>(v * m_k + w);
  return m_totalProducts[i] + m_blockProducts[i];
}

// qv and qw are sums of squared deviations and cvw is the cross sum; negative rounding residues
// count as 0. When the denominator is too small or not finite, computable stays false and no p is
// computed. Otherwise r is clamped to [-1, 1] against rounding, and n is capped at INT_MAX for the
// tail probability.
Coefficient CorrelationOf(double qv, double qw, double cvw, std::uint64_t n, int sides) {
  Coefficient c;
  const double q = SafeSqrt(std::max(qv, 0.0)) * SafeSqrt(std::max(qw, 0.0));
  if (!(q > kNotComputable) || !std::isfinite(q) || !std::isfinite(cvw)) {
    c.r = std::isfinite(q) ? q : 0;
    return c;
  }
  c.computable = true;
  c.r = std::clamp(cvw / q, -1.0, 1.0);
  c.p = CorrelationTail(static_cast<int>(std::min<std::uint64_t>(n, INT_MAX)), sides, c.r);
  return c;
}

// The number of records the sample may hold: at most kMaxSampleRecords, and at most
// kMaxSampleValues values in all. A k of 0 counts as 1.
int SampleCapacity(int k) {
  return MinInt(kMaxSampleRecords, kMaxSampleValues / std::max(k, 1));
}

// Room is reserved for twice the capacity, because removed entries stay marked until the next
// compaction.
PlotSample::PlotSample(int k, int capacity) : m_k(k), m_capacity(std::max(capacity, 2)) {
  m_numbers.reserve(2 * static_cast<std::size_t>(m_capacity));
  m_values.reserve(2 * static_cast<std::size_t>(m_capacity) * static_cast<std::size_t>(k));
  m_removed.reserve(2 * static_cast<std::size_t>(m_capacity));
}

void PlotSample::store(const double* x, std::uint64_t recordNumber) {
  // Marked entries take at most as much room again as the live ones.
  if (m_numbers.size() >= 2 * static_cast<std::size_t>(m_capacity)) compact();
  m_numbers.push_back(recordNumber);
  m_values.insert(m_values.end(), x, x + m_k);
  m_removed.push_back(0);
  ++m_live;
}

// Closes the gaps left by removed entries, keeping their order, and resets the place cursor. It is
// const while changing members, so those members are mutable; the live entries themselves stay the
// same.
void PlotSample::compact() const {
  if (m_live == m_numbers.size()) {
    m_cursor = m_cursorPlace = 0;
    return;
  }
  const auto k = static_cast<std::size_t>(m_k);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_numbers.size(); ++i) {
    if (m_removed[i]) continue;
    if (kept != i) {
      m_numbers[kept] = m_numbers[i];
      std::copy_n(m_values.begin() + static_cast<std::ptrdiff_t>(i * k), k,
                  m_values.begin() + static_cast<std::ptrdiff_t>(kept * k));
    }
    ++kept;
  }
  m_numbers.resize(kept);
  m_values.resize(kept * k);
  m_removed.assign(kept, 0);
  m_cursor = m_cursorPlace = 0;
}

// index is a place among the live entries, counted from 0. The cursor remembers the last place
// reached, so removals at rising places, as add makes them, walk forward without rescanning. A
// lower place first compacts and starts again from 0.
void PlotSample::removeAt(std::size_t index) {
  if (index < m_cursorPlace) compact();
  // Forward to the live entry at that place; the entries behind a removed one move up a place.
  for (;; ++m_cursor) {
    if (m_cursor >= m_numbers.size()) return;
    if (!m_removed[m_cursor]) {
      if (m_cursorPlace == index) break;
      ++m_cursorPlace;
    }
  }
  m_removed[m_cursor] = 1;
  --m_live;
}

// Every second entry goes and the step doubles: the sample keeps its even spread.
void PlotSample::halve() {
  compact();
  std::size_t kept = 0;
  // Entries 0, 2, 4 and so on remain, so 5 entries leave 3.
  for (std::size_t i = 0; i < m_numbers.size(); i += 2, ++kept) {
    m_numbers[kept] = m_numbers[i];
    std::copy_n(m_values.begin() + static_cast<std::ptrdiff_t>(i) * m_k, m_k,
                m_values.begin() + static_cast<std::ptrdiff_t>(kept) * m_k);
  }
  m_numbers.resize(kept);
  m_values.resize(kept * static_cast<std::size_t>(m_k));
  m_removed.assign(kept, 0);
  m_live = kept;
  m_step *= 2;
  m_skip = 0;
}

// Only every m_step-th record is considered; m_skip counts the records since the last one taken.
// While the store has room, each considered record is stored. Once it is full, the store is either
// halved, or an older entry is replaced, or, after enough replacements, the step grows by one.
void PlotSample::add(const double* x, std::uint64_t recordNumber) {
  if (++m_skip < m_step) return;
  const auto capacity = static_cast<std::size_t>(m_capacity);
  if (m_live < capacity) {
    store(x, recordNumber);
    m_skip = 0;
    ++m_fill;
    return;
  }
  // From here on the sample no longer holds every record; writeWorkFiles passes this flag to the
  // matrix file.
  m_thinned = true;
  if (m_halving) {
    halve();
    return;
  }
  // Between two increases of the step about one of every s stored entries is dropped while every
  // s-th new record is taken.
  m_fill += m_step;
  if (m_fill > capacity) {
    m_fill = 0;
    ++m_step;
    m_replace = 1;
    compact();
    if (m_step > capacity) {
      // The stored entries now lie about s records apart: from here on the store is halved and the
      // step doubled whenever it is full.
      m_halving = true;
      halve();
    }
    return;
  }
  // Example with step 2: replace starts at 1, so place 0 goes first. replace then becomes 2, and
  // since the entries behind moved up, place 1 is the entry stored third. Every second stored
  // entry is dropped this way.
  removeAt(std::min(m_replace, capacity) - 1);
  store(x, recordNumber);
  m_skip = 0;
  m_replace += static_cast<std::size_t>(m_step) - 1;
}

// Each variable has two lists, the smallest at 2v and the largest at 2v+1. The bars start at plus
// and minus infinity, so the first records always enter.
ExtremeRecords::ExtremeRecords(int k) : m_k(k), m_lists(static_cast<std::size_t>(2 * k)) {
  for (int v = 0; v < k; ++v) {
    m_bars.push_back(std::numeric_limits<double>::infinity());
    m_bars.push_back(-std::numeric_limits<double>::infinity());
  }
}

void ExtremeRecords::add(const double* x) {
  // Most records enter no list: per variable one comparison with the value a record has to pass to
  // enter its list of smallest and one for its list of largest values.
  for (int v = 0; v < m_k; ++v) {
    const auto low = static_cast<std::size_t>(2 * v);
    // The comparisons are strict: a value equal to the bar does not enter.
    if (x[v] < m_bars[low]) enter(v, false, x);
    if (x[v] > m_bars[low + 1]) enter(v, true, x);
  }
}

// Each list keeps at most two whole records, most extreme first. A full list drops its last
// record, which the new one beats since it passed the bar. The new record goes after any with an
// equal value. Once the list holds two records, the bar becomes the value of the second.
void ExtremeRecords::enter(int v, bool high, const double* x) {
  const auto index = static_cast<std::size_t>(2 * v + (high ? 1 : 0));
  const auto beyond = [high](double a, double b) { return high ? a > b : a < b; };
  auto& list = m_lists[index];
  if (list.size() >= 2) list.pop_back();
  auto at = list.begin();
  while (at != list.end() && !beyond(x[v], (*at)[static_cast<std::size_t>(v)])) ++at;
  list.insert(at, std::vector<double>(x, x + m_k));
  if (list.size() >= 2) m_bars[index] = list.back()[static_cast<std::size_t>(v)];
}

// Writes a k+1 by k+1 matrix: the k by k sums of cross-products, and the means in row k. Column k
// holds the record count in row 0, the thinned flag in row 1 and k itself in row k, which
// ReadCorrelationFiles checks. The sample follows, then the extremes, with the low lists of all
// variables before the high lists. Any failing write returns false.
bool TProcSC::writeWorkFiles() {
  TMatWkFS matrix(m_context.ui);
  matrix.clear();
  matrix.setSize(m_k + 1, m_k + 1);
  TMatWkF& m = matrix.matrix();
  bool fits = true;
  for (int v = 0; v < m_k; ++v) {
    for (int w = 0; w < m_k; ++w) fits = m.setValue(v, w, m_sums.sum(v, w)) && fits;
    fits = m.setValue(m_k, v, m_sums.mean(v)) && fits;
  }
  fits = m.setValue(0, m_k, static_cast<double>(m_sums.count())) && fits;
  m.setValue(1, m_k, m_sample->thinned() ? 1 : 0);
  m.setValue(m_k, m_k, m_k);
  // Sums beyond the six-byte range leave no files: the scatter plot is then not offered.
  if (!fits) return false;
  if (!matrix.write(m_context.workFiles[kCorrelationMatrixFile], kCorrelationTag, m_slot1, m_slot7))
    return false;
  TMCDStore sample(m_context.ui);
  if (!sample.open(m_context.workFiles[kCorrelationSampleFile], m_k)) return false;
  const std::vector<double>& values = m_sample->values();
  for (std::size_t i = 0; i + static_cast<std::size_t>(m_k) <= values.size();
       i += static_cast<std::size_t>(m_k))
    sample.add(std::span<const double>(values.data() + i, static_cast<std::size_t>(m_k)));
  if (!sample.finish()) return false;
  TMCDStore extremes(m_context.ui);
  if (!extremes.open(m_context.workFiles[kCorrelationExtremesFile], m_k)) return false;
  for (const bool high : {false, true})
    for (int v = 0; v < m_k; ++v)
      for (const std::vector<double>& record : m_extremes.list(v, high)) extremes.add(record);
  return extremes.finish();
}

namespace {

// Reads one case file into out. It fails when the header is incomplete, has another k or holds
// more than most cases, when any value is not finite, or when the number of cases read differs
// from the header's count.
bool ReadCases(Ui& ui, const std::string& name, int k, std::int32_t most,
               std::vector<std::vector<double>>& out) {
  TMCDRead reader(ui);
  const MCDHeader header = reader.open(name);
  if (!header.complete || header.k != k || header.cases > most) return false;
  std::array<double, kMCDMaxValues> values{};
  while (reader.next(values) > 0) {
    for (int v = 0; v < k; ++v)
      if (!std::isfinite(values[static_cast<std::size_t>(v)])) return false;
    out.emplace_back(values.begin(), values.begin() + k);
  }
  reader.close();
  return static_cast<std::int32_t>(out.size()) == header.cases;
}

}  // namespace

// Each check mirrors what writeWorkFiles writes. It requires the tag, a square matrix with k from
// 2 to kMaxCorrelationVariables and k in its corner, and a whole count in 0..4294967295. The flag
// must be 0 or 1, the sums finite and symmetric with a non-negative diagonal, and the means
// finite. The sample may hold at most SampleCapacity(k) cases and the extremes at most 4k records,
// two lists of two per variable. Any failure gives no result.
std::optional<StoredCorrelation> ReadCorrelationFiles(Ui& ui, const std::string& matrixFile,
                                                      const std::string& sampleFile,
                                                      const std::string& extremesFile) {
  TMatWkFS matrix(ui);
  const WorkMatrixRead read = matrix.read(matrixFile);
  if (!read.complete) return std::nullopt;
  if (std::memcmp(read.descriptor.data(), kCorrelationTag.data(), kCorrelationTag.size()) != 0)
    return std::nullopt;
  const WorkMatrixSize size = matrix.size();
  const int k = size.rows - 1;
  if (k < 2 || k > kMaxCorrelationVariables || size.columns != size.rows) return std::nullopt;
  const TMatWkF& m = matrix.matrix();
  if (m.value(k, k) != k) return std::nullopt;
  StoredCorrelation stored;
  stored.k = k;
  stored.n = m.value(0, k);
  const double flag = m.value(1, k);
  if (!WholeNumberIn(stored.n, 0, 4294967295.0) || (flag != 0 && flag != 1)) return std::nullopt;
  stored.thinned = flag == 1;
  for (int v = 0; v < k; ++v) {
    for (int w = 0; w < k; ++w) {
      const double x = m.value(v, w);
      if (!std::isfinite(x) || (v == w && x < 0) || x != m.value(w, v)) return std::nullopt;
      stored.sums.push_back(x);
    }
    const double mean = m.value(k, v);
    if (!std::isfinite(mean)) return std::nullopt;
    stored.means.push_back(mean);
  }
  if (!ReadCases(ui, sampleFile, k, SampleCapacity(k), stored.sample)) return std::nullopt;
  if (!ReadCases(ui, extremesFile, k, 4 * k, stored.extremes)) return std::nullopt;
  return stored;
}

// kEventLastRecord also carries a record to count; the result is always true.
bool TProcSC::event(int code, const RecordBuffer& record) {
  if (code == kEventStart) start();
  if (code == kEventRecord || code == kEventLastRecord) addRecord(record.text());
  return true;
}

// Resets every collector for a new pass. Variables beyond kMaxCorrelationVariables are cut off,
// and an unused variable slot gives k 0, so records are then only counted.
void TProcSC::start() {
  const TParams& params = m_context.params;
  m_slot1 = params.selectionSlot(kVariableBox1);
  m_slot7 = params.selectionSlot(kGroupBox1);
  m_groups = std::make_unique<SlotGroups>(params, m_slot7);
  m_k = SlotInUse(m_slot1) ? std::min(SlotCount(m_slot1), kMaxCorrelationVariables) : 0;
  m_x.assign(static_cast<std::size_t>(m_k), 0.0);
  m_variables = SlotVariables(m_slot1);
  m_variables.resize(static_cast<std::size_t>(m_k));
  m_sums = CrossProducts(m_k);
  m_sample = std::make_unique<PlotSample>(m_k, SampleCapacity(m_k));
  m_extremes = ExtremeRecords(m_k);
  m_read = m_inGroup = 0;
}

// m_read counts every record and m_inGroup those of the group. Only records whose k values all
// read as numbers reach the collectors, and m_read serves as the sample's record number.
void TProcSC::addRecord(std::string_view record) {
  ++m_read;
  if (m_k == 0 || m_groups->of(record)[31] == 0) return;
  ++m_inGroup;
  if (!NumericFieldValues(record, m_variables, m_x.data())) return;
  m_sums.add(m_x.data());
  m_extremes.add(m_x.data());
  m_sample->add(m_x.data(), m_read);
}

bool TProcSC::finishPass() {
  m_sums.finish();
  return true;
}

// Frees the sample and empties the extreme-record lists.
void TProcSC::cancel() {
  m_sample.reset();
  m_extremes = ExtremeRecords();
}

void TProcSC::writeTables() {
  TTMnX& tables = m_context.tables;
  const std::uint64_t n = m_sums.count();
  TTabHeader h;
  h.TitleLines = 2;
  std::string title = "Lineare Korrelation (" +
                      CountText(static_cast<std::int32_t>(std::min<std::uint64_t>(n, INT32_MAX)), 0, 1, 0);
  // A count below the group's record count means some group records were not complete, which the
  // title then states.
  if (n < m_inGroup) title += ", " + std::string("nur \"komplette\" Fälle"_w);
  h.LeftTitle[0] = title + ")";
  h.LeftTitle[1] = RatioText(static_cast<double>(m_inGroup), static_cast<double>(m_read));
  h.RightTitle[0] = std::string("für Gruppe: "_w) + TrimBlanks(SlotGroupName(m_slot7, 1), 0);
  // With 3 or fewer complete records, only a text table is shown and no work files are written.
  if (n <= 3) {
    h.Kind = 'A';
    tables.BeginTextTableLines(1, h, std::string("Weniger als 4 Fälle mit kompletten Angaben"_w),
                               "Keine Auswertung!", "");
    tables.setTabDef(1, "00HHHHKorr.-Matrix");
    return;
  }
  LowerMatrixTable matrix;
  matrix.size = m_k;
  // Starting every entry at 1.0 gives the diagonal r = 1 and p = 1. Only pairs with v < w are
  // computed, and each is written to both (v, w) and (w, v).
  matrix.values.assign(static_cast<std::size_t>(m_k * m_k), 1.0);
  matrix.pValues.assign(static_cast<std::size_t>(m_k * m_k), 1.0);
  matrix.labels.names = SlotLabels(m_slot1);
  bool anyNotComputable = false;
  for (int v = 0; v < m_k; ++v)
    for (int w = v + 1; w < m_k; ++w) {
      const Coefficient c = CorrelationOf(m_sums.sum(v, v), m_sums.sum(w, w), m_sums.sum(v, w), n,
                                          m_context.significance.sides);
      if (!c.computable) anyNotComputable = true;
      for (const auto& [i, j] : {std::pair{v, w}, std::pair{w, v}}) {
        matrix.values[static_cast<std::size_t>(i * m_k + j)] = c.r;
        matrix.pValues[static_cast<std::size_t>(i * m_k + j)] = c.p;
      }
    }
  if (anyNotComputable) h.Note = "      ! r nicht berechenbar";
  h.Kind = 'B';
  tables.PutLowerMatrix(1, h, matrix, m_context.significance);
  tables.setTabDef(1, "00HHHHKorr.-Matrix");
  // Remembers whether all three work files were written.
  m_filesWritten = writeWorkFiles();
}

}  // namespace veltrix
