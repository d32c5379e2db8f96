// RecordIndex: where each record of a statistics file begins, found in one pass over the file, so that
// any record can be read on its own without reading the ones before it. A viewer that shows a file of a
// million records keeps only this index (eight bytes a record) and reads the few records on screen.
//
// Records are found by the rule of the record reader: lines split at LF (a CR before it dropped), empty
// lines skipped, a Ctrl-Z as the very last byte ignored; a line whose number character is not greater
// than the previous line's starts the next record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/datafile/stat_record.h"

namespace veltrix {

class RecordIndex {
 public:
  RecordIndex() = default;
  ~RecordIndex();
  RecordIndex(const RecordIndex&) = delete;
  RecordIndex& operator=(const RecordIndex&) = delete;

  // Opens the file (regular files only) and indexes it. False, with an empty index, when it cannot be
  // read; the reason is in error().
  bool open(const std::string& fileName);
  void close();
  bool isOpen() const { return m_fd >= 0; }
  const std::string& error() const { return m_error; }

  std::int64_t recordCount() const { return static_cast<std::int64_t>(m_offsets.size()); }
  // Byte offset of record index (0-based) in the file.
  std::uint64_t offsetOf(std::int64_t index) const { return m_offsets[static_cast<std::size_t>(index)]; }
  // Bytes the index itself holds.
  std::size_t indexBytes() const { return m_offsets.capacity() * sizeof(std::uint64_t); }

  // Reads record index (0-based) into buffer, with its running record number index + 1. False when the
  // index is outside the file or the file could not be read.
  bool read(std::int64_t index, RecordBuffer& buffer) const;

  // Reads every record in order, sequentially; visit gets the 0-based index and the record and returns
  // false to stop. False when the file could not be read.
  bool forEach(const std::function<bool(std::int64_t, const RecordBuffer&)>& visit) const;

  // Whether the file on disk is no longer the one indexed: another file under the name (a sort or a
  // manipulation renames a new file over it), another size or another modification time.
  bool isStale() const;

  // The longest span of bytes read for one record; lines beyond it are not part of the record.
  static constexpr std::uint64_t kMaxRecordBytes = 4u << 20;

 private:
  bool scan();

  std::string m_fileName;
  std::string m_error;
  int m_fd = -1;
  std::uint64_t m_size = 0;
  std::uint64_t m_device = 0;
  std::uint64_t m_inode = 0;
  std::int64_t m_modifiedNs = 0;
  std::vector<std::uint64_t> m_offsets;
};

}  // namespace veltrix
