// The files the import and export commands write: a new file that appears under its name only when it
// is complete, and the buffered writing of records and bytes with every write checked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrix {

class RecordBuffer;

// A file written under a unique temporary name beside its target ("<name>.$$$-" + eight characters,
// created exclusively, so nothing found there is followed or overwritten) and renamed over the target
// by commit(), after it has been flushed to the disk; a symbolic link standing under the target's name
// is kept and the file it points to is replaced. Until then the target is as it was; a file that is
// never committed is deleted. Writes are collected in blocks; the first failed write (or the one
// failWriteAt asks for: the write that would take the bytes written past that count, for tests of a
// full disk) makes every later one and the commit fail.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates the temporary file beside target; false (errno set) when that is not possible.
  bool create(const std::string& target, std::int64_t failWriteAt = 0);
  bool write(std::string_view bytes);
  // The record's physical lines, each followed by CR LF.
  bool writeRecord(const RecordBuffer& record);
  // Reads back count bytes at offset of what was written (the header of a dBase table); false when
  // they cannot be read.
  bool readBack(std::int64_t offset, char* bytes, std::size_t count);
  // Overwrites count bytes at offset of what was written.
  bool rewrite(std::int64_t offset, const char* bytes, std::size_t count);
  // Writes what is buffered, flushes the file and renames it over the target; false (errno set) on
  // any failure, the temporary file then deleted.
  bool commit();
  // Flushes and closes the file but keeps it under its temporary name (a work file that another
  // step renames); false on failure, the file then deleted.
  bool finishKeeping();
  // Renames a file kept by finishKeeping over the target; false (errno set) when that fails, the
  // file then deleted.
  bool renameKept();
  // Deletes the temporary file.
  void abandon();

  const std::string& temporaryName() const { return m_temporary; }
  bool failed() const { return m_failed; }
  std::int64_t bytesWritten() const { return m_written + static_cast<std::int64_t>(m_pending.size()); }

 private:
  bool flush();

  int m_fd = -1;
  std::string m_temporary;
  std::string m_target;
  std::string m_pending;
  std::int64_t m_written = 0;
  std::int64_t m_failAt = 0;
  bool m_failed = false;
};

}  // namespace veltrix
