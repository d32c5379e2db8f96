// A bounded cache in front of the counting work file: the values of a data pass are counted in
// memory per distinct value and handed to the file in ascending order when the cache is full and at
// the end. A file block then fills with many occurrences of few values instead of being merged into
// the file every few hundred records, while the memory stays the same for any number of records.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace veltrix {

class TDatCount;

class CountingCache {
 public:
  // Bytes of values and counts the cache holds by default, and the fewest values it holds. Each time
  // it is full, the file is rewritten once: a larger cache means fewer rewrites of a large file.
  static constexpr std::size_t kDefaultBytes = std::size_t{2} << 20;
  static constexpr std::size_t kMinimumCapacity = 4096;
  // The values a cache of kDefaultBytes holds for n components (8 bytes a value, 4 a count).
  static std::size_t DefaultCapacity(int components);

  // components: the counting file's n (1..32); capacity 0 takes DefaultCapacity(components).
  CountingCache(TDatCount& count, int components, std::size_t capacity = 0);

  // Counts value once in every component whose flag is non-zero. Values the file refuses (NaN, the
  // infinities, magnitudes beyond a six-byte real) go to it at once, so its status says so. False after a
  // file error.
  bool add(std::span<const std::uint8_t> flags, double value);
  // Hands everything held to the file. False after a file error.
  bool flush();

 private:
  TDatCount& m_count;
  int m_n;
  std::size_t m_capacity;
  // Open addressing over the values' bits: slot -> place in m_values + 1 (0 empty), at most half full.
  std::vector<std::uint32_t> m_slots;
  std::uint64_t m_mask = 0;
  int m_shift = 64;
  std::vector<double> m_values;
  std::vector<std::uint32_t> m_counts;  // m_n per value
  std::vector<std::uint32_t> m_order;
  // The values in ascending order with their counts, as the file takes them.
  std::vector<double> m_runValues;
  std::vector<std::uint32_t> m_runCounts;
};

}  // namespace veltrix
