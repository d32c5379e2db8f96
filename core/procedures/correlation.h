// Linear correlation (analysis code 21): the correlation matrix of the selected numeric variables over
// the complete records of one group, every coefficient tested, and the data the scatter-plot dialog
// draws from: a thinned sample of the records spread over the whole file and the records holding each
// variable's two smallest and two largest values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/analysis_procedure.h"
#include "core/analysis/record_services.h"
#include "core/analysis/selection_slots.h"

namespace veltrix {

inline constexpr int kMaxCorrelationVariables = 30;
inline constexpr int kMaxSampleRecords = 2500;
inline constexpr int kMaxSampleValues = 8200;

// Sums of squares and cross-products of deviations, taken about each variable's first value and
// updated about the running means, folded from blocks of 25 records into the totals.
class CrossProducts {
 public:
  explicit CrossProducts(int k = 0);
  void add(const double* x);
  // Folds the last block; call before reading the sums.
  void finish();
  int size() const { return m_k; }
  std::uint64_t count() const { return m_n; }
  double mean(int v) const;
  // Sum of squared deviations (v == w) or of cross-products about the means.
  double sum(int v, int w) const;

 private:
  void fold();
  int m_k = 0;
  std::uint64_t m_n = 0;
  int m_block = 0;
  std::vector<double> m_reference;
  std::vector<double> m_blockSum, m_totalSum;
  // k * k, the upper triangle with the diagonal used.
  std::vector<double> m_blockProducts, m_totalProducts;
  std::vector<double> m_before, m_after;  // scratch of one record
};

// r of the pair with sums Qv, Qw and Cvw: not computable (nullopt-like: computable false) when
// SafeSqrt(Qv Qw) <= 1e-19; otherwise Cvw / that, clamped to [-1, 1].
struct Coefficient {
  double r = 0;
  double p = -1;  // -1: not computable
  bool computable = false;
};
Coefficient CorrelationOf(double qv, double qw, double cvw, std::uint64_t n, int sides);

// The plot sample: at most capacity records, a systematic subsample that stays spread over the
// whole file. Each record is k values; taken() tells whether the sample had to be thinned.
class PlotSample {
 public:
  PlotSample(int k, int capacity);
  void add(const double* x, std::uint64_t recordNumber);
  int size() const { return static_cast<int>(m_live); }
  bool thinned() const { return m_thinned; }
  // The record numbers of the stored records (1-based, in file order) and their values.
  const std::vector<std::uint64_t>& recordNumbers() const { return compact(), m_numbers; }
  const std::vector<double>& values() const { return compact(), m_values; }

 private:
  void store(const double* x, std::uint64_t recordNumber);
  void removeAt(std::size_t index);
  void halve();
  // Drops the entries marked as removed and puts the cursor back to the front.
  void compact() const;
  int m_k;
  int m_capacity;
  std::uint64_t m_step = 1;
  std::uint64_t m_skip = 0;
  std::uint64_t m_fill = 0;
  std::size_t m_replace = 1;
  bool m_halving = false;
  bool m_thinned = false;
  // Removed entries are only marked; the cursor (a stored position and the place in the sample it
  // stands for) moves forward with the replace position, so a removal costs no shifting.
  mutable std::vector<std::uint64_t> m_numbers;
  mutable std::vector<double> m_values;
  mutable std::vector<char> m_removed;
  mutable std::size_t m_live = 0;
  mutable std::size_t m_cursor = 0;
  mutable std::size_t m_cursorPlace = 0;
};

// The plot sample's capacity for k variables: MinInt(2500, 8200 div k).
int SampleCapacity(int k);

// For each variable, the records with its two smallest and two largest values (strictly smaller or
// greater than a listed one enter), each list sorted.
class ExtremeRecords {
 public:
  explicit ExtremeRecords(int k = 0);
  void add(const double* x);
  // Variable v (0-based): low (false) or high (true) list, 0..2 records of k values.
  const std::vector<std::vector<double>>& list(int v, bool high) const {
    return m_lists[static_cast<std::size_t>(2 * v + (high ? 1 : 0))];
  }

 private:
  int m_k;
  void enter(int v, bool high, const double* x);
  std::vector<std::vector<std::vector<double>>> m_lists;
  // Per list the value a record has to pass to enter: the last listed one when the list is full.
  std::vector<double> m_bars;
};

class TProcSC : public AnalysisProcedure {
 public:
  explicit TProcSC(AnalysisContext& context) : m_context(context) {}

  bool event(int code, const RecordBuffer& record) override;
  bool finishPass() override;
  void cancel() override;
  void writeTables() override;

  const CrossProducts& sums() const { return m_sums; }
  const PlotSample* sample() const { return m_sample.get(); }
  const ExtremeRecords& extremes() const { return m_extremes; }
  // The work files of the scatter plot were written (correlation_files.h).
  bool filesWritten() const { return m_filesWritten; }

 private:
  void start();
  void addRecord(std::string_view record);
  bool writeWorkFiles();

  AnalysisContext& m_context;
  SelectionSlot m_slot1{}, m_slot7{};
  std::unique_ptr<SlotGroups> m_groups;
  int m_k = 0;
  std::vector<SlotVariable> m_variables;
  std::vector<double> m_x;
  CrossProducts m_sums;
  std::unique_ptr<PlotSample> m_sample;
  ExtremeRecords m_extremes;
  std::uint64_t m_read = 0;
  std::uint64_t m_inGroup = 0;
  bool m_filesWritten = false;
};

}  // namespace veltrix
