// Observed values (analysis code 51): every value of one variable in one group with its count,
// percentage and cumulative percentage, and for a numeric variable a Kolmogorov-Smirnov test for
// normality of the values, raw and under nine transformations, with mean and standard deviation
// estimated from the data.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/analysis_procedure.h"
#include "core/analysis/record_services.h"
#include "core/analysis/selection_slots.h"
#include "core/procedures/observed_values_files.h"

namespace veltrix {

inline constexpr int kMaxDistinctNumbers = 1950;
inline constexpr int kMaxDistinctTexts = 990;
inline constexpr int kMaxDistinctLongTexts = 680;  // fields longer than 30 characters
inline constexpr int kObservedTransformations = 10;

struct ObservedNumber {
  double value = 0;
  std::uint32_t count = 0;
};
struct ObservedText {
  std::string text;
  std::uint32_t count = 0;
};

// Running count, mean and sum of squared deviations of the transformed values (updated about the
// running mean, so large offsets with a small spread keep their precision); outside is set when a
// value lay outside the transformation's domain.
struct TransformMoments {
  std::uint32_t n = 0;
  double mean = 0;
  double squares = 0;
  bool outside = false;
  void add(double y);
  // Standard deviation with divisor n - 1 (0 for fewer than two values).
  double sd() const;
};

// The sorted distinct-value lists with their counters. Counts are 32 bits; a value that makes a list
// longer than its capacity drops the largest listed value, whose count goes to dropped.
class DistinctValues {
 public:
  explicit DistinctValues(int capacity = kMaxDistinctNumbers) : m_capacity(capacity) {}
  void add(double value);
  void add(std::string_view text);
  const std::vector<ObservedNumber>& numbers() const { return m_numbers; }
  const std::vector<ObservedText>& texts() const { return m_texts; }
  std::uint64_t dropped() const { return m_dropped; }
  bool overflow() const { return m_overflow; }

 private:
  int m_capacity;
  std::vector<ObservedNumber> m_numbers;
  std::vector<ObservedText> m_texts;
  std::uint64_t m_dropped = 0;
  bool m_overflow = false;
};

// The Kolmogorov-Smirnov distance between the empirical distribution of the listed values (n values
// in all) under transformation code (1 none .. 10) and the normal distribution with mean and sd: the
// largest |F - Phi((T(x) - mean) / sd)| over the distinct values x, F their cumulative share (one
// minus it for the order-reversing "1/x"). Over 200 distinct values only every (distinct / 100)-th
// and the last are taken.
double NormalityDistance(const std::vector<ObservedNumber>& values, std::uint64_t n, int code, double mean,
                         double sd);
// 1: TG at most the 10 % critical value for n values, 2: at most the 5 % value, 3: above both.
int NormalityClass(double tg, std::uint64_t n);

class TProcBW : public AnalysisProcedure {
 public:
  explicit TProcBW(AnalysisContext& context) : m_context(context) {}

  bool event(int code, const RecordBuffer& record) override;
  bool finishPass() override { return true; }
  void cancel() override {}
  void writeTables() override;

  const DistinctValues& values() const { return m_values; }

 private:
  void start();
  void addRecord(std::string_view record);
  void listingTable();
  void testTable();
  bool writeWorkFiles();

  AnalysisContext& m_context;
  SelectionSlot m_slot1{}, m_slot7{};
  std::unique_ptr<SlotGroups> m_groups;
  SlotVariable m_variable{};
  bool m_text = false;
  std::string m_name;
  DistinctValues m_values;
  std::uint64_t m_read = 0;
  std::uint64_t m_inGroup = 0;
  std::uint64_t m_empty = 0;
  std::uint64_t m_notNumeric = 0;
  std::uint64_t m_counted = 0;
  std::array<TransformMoments, kObservedTransformations> m_moments{};
  std::array<StoredTransformation, kObservedTransformations> m_tests{};
  bool m_tested = false;
};

}  // namespace veltrix
