// The records the statistics-file reader finds in a text, and the first line it would not take whole:
// the references the editing and sorting tests compare files with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/datafile/stat_record.h"

namespace veltrix::test {

// Each record as its 7821 positions.
inline std::vector<std::string> ReaderRecords(std::string_view bytes) {
  TextLineSource source(bytes);
  RecordReader reader(source);
  RecordBuffer buffer;
  std::vector<std::string> records;
  while (reader.next(buffer)) records.emplace_back(buffer.record());
  return records;
}

// The first line (1-based, 0: none) that the reader would cut or join, from its rules: lines end at
// LF; a CR right before the LF (or at the very end, before an end mark there) is part of the line
// end; a line may hold 80 characters, another CR and a number character above code 147 (line 99) do
// not fit.
inline std::int64_t FirstUnfitLine(std::string_view bytes) {
  if (!bytes.empty() && bytes.back() == 26) bytes.remove_suffix(1);
  for (std::int64_t number = 1;; ++number) {
    const std::size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\r') != std::string_view::npos || line.size() > 80 ||
        (!line.empty() && static_cast<unsigned char>(line[0]) > 147))
      return number;
    if (lf == std::string_view::npos) return 0;
    bytes.remove_prefix(lf + 1);
  }
}

}  // namespace veltrix::test
