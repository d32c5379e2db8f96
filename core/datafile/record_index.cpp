/*
 * Builds and uses a table of byte offsets at which the records of a numbered-line text file begin.
 * open() saves the file's identity (device, inode, size, modification time) and calls scan(),
 * which reads the file in 1 MiB chunks and pushes a record's start offset wherever the line-number
 * rule of RecordReader begins a new record. read() and forEach() cut the byte span between two
 * consecutive offsets and give it to a TextLineSource and a RecordReader, so a record is parsed
 * without reading any earlier one. isStale() compares the saved identity with a fresh stat of the
 * name.
 */
#include "core/datafile/record_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace veltrix {
namespace {

// Step of the scan (1 MiB), and the smallest window forEach reads at once; a record span longer
// than this is read in one piece.
constexpr std::size_t kChunk = 1u << 20;

std::int64_t ModifiedNs(const struct stat& info) {
  // Whole nanoseconds as one integer, so a change within the same second still shows up as a
  // different value.
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// Reads length bytes at offset into out; false on an error. A shorter file gives fewer bytes.
bool ReadAt(int fd, std::uint64_t offset, std::size_t length, std::string& out) {
  out.resize(length);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = ::pread(fd, out.data() + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      // An interrupted read is retried at the same position.
      if (errno == EINTR) continue;
      return false;
    }
    // End of file: the result is shortened to what was read, and this still counts as success.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  out.resize(done);
  return true;
}

}  // namespace

RecordIndex::~RecordIndex() {
  close();
}

// m_fileName and m_error are kept, so error() still explains a failed open and isStale() reports a
// closed index that has a name as stale.
void RecordIndex::close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_size = 0;
  m_offsets.clear();
  // Releases the vector's memory as well, which indexBytes() reports through capacity().
  m_offsets.shrink_to_fit();
}

bool RecordIndex::open(const std::string& fileName) {
  // Any earlier index is dropped first, so a failed open leaves an empty index.
  close();
  m_fileName = fileName;
  m_error.clear();
  m_fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (m_fd < 0) {
    m_error = std::strerror(errno);
    return false;
  }
  struct stat info {};
  // Only regular files are indexed; the size taken here bounds the scan and the last record's
  // span.
  if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    m_error = "keine Datei";
    close();
    return false;
  }
  // The identity is saved for isStale(); the size also ends the scan and gives the end of the last
  // record.
  m_size = static_cast<std::uint64_t>(info.st_size);
  m_device = static_cast<std::uint64_t>(info.st_dev);
  m_inode = static_cast<std::uint64_t>(info.st_ino);
  m_modifiedNs = ModifiedNs(info);
  if (!scan()) {
    m_error = std::strerror(errno);
    close();
    return false;
  }
  return true;
}

bool RecordIndex::scan() {
  std::string chunk;
  bool atLineStart = true;
  bool pendingCr = false;  // a line began with CR: empty if LF follows
  std::uint64_t crOffset = 0;
  int previousLine = kMaxLines + 1;  // the first line starts a record
  // Called with the offset and first byte of each non-empty line. It pushes the offset when the
  // line number does not exceed the previous one; for example, number characters 1, 2, 3, 1 push
  // the offsets of the first and fourth lines.
  const auto lineBegins = [&](std::uint64_t offset, char numberCharacter) {
    // A Ctrl-Z as the very last byte is the end mark, not a line.
    if (offset + 1 == m_size && numberCharacter == '\x1a') return;
    const int line = LineNumberOf(numberCharacter);
    if (line <= previousLine) m_offsets.push_back(offset);
    previousLine = line;
  };
  // A line can straddle two chunks, so atLineStart, pendingCr and crOffset carry over into the
  // next chunk.
  for (std::uint64_t base = 0; base < m_size; base += kChunk) {
    if (!ReadAt(m_fd, base, static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, m_size - base)), chunk))
      return false;
    // The file shrank after fstat; the scan stops at what could be read.
    if (chunk.empty()) break;
    const char* data = chunk.data();
    const std::size_t n = chunk.size();
    std::size_t i = 0;
    while (i < n) {
      // A CR began a line, perhaps at the end of the previous chunk; the byte after it decides
      // whether the line is empty.
      if (pendingCr) {
        pendingCr = false;
        if (data[i] == '\n') {  // "\r\n": an empty line
          ++i;
          continue;
        }
        if (data[i] == '\x1a' && base + i + 1 == m_size) break;  // "\r" before the end mark: empty
        lineBegins(crOffset, '\r');
        atLineStart = false;
      }
      if (atLineStart) {
        const char c = data[i];
        if (c == '\n') {
          ++i;
          continue;
        }
        if (c == '\r') {
          pendingCr = true;
          crOffset = base + i;
          ++i;
          continue;
        }
        lineBegins(base + i, c);
        atLineStart = false;
      }
      // Skips the rest of the line. Without an LF in this chunk, the line goes on into the next
      // chunk and atLineStart stays false.
      const void* end = std::memchr(data + i, '\n', n - i);
      if (!end) {
        i = n;
        break;
      }
      i = static_cast<std::size_t>(static_cast<const char*>(end) - data) + 1;
      atLineStart = true;
    }
  }
  // A lone CR at the very end is an empty line (the CR before a missing LF is dropped).
  return true;
}

bool RecordIndex::read(std::int64_t index, RecordBuffer& buffer) const {
  if (m_fd < 0 || index < 0 || index >= recordCount()) return false;
  const std::uint64_t begin = offsetOf(index);
  // The record ends at the next record's offset, or at the file size for the last one. The span is
  // capped at kMaxRecordBytes.
  const std::uint64_t end = index + 1 < recordCount() ? offsetOf(index + 1) : m_size;
  std::string bytes;
  if (!ReadAt(m_fd, begin, static_cast<std::size_t>(std::min(end - begin, kMaxRecordBytes)), bytes))
    return false;
  // A fresh reader sees only this span, so it yields exactly this record numbered 1; the number is
  // then set again from index.
  TextLineSource source(bytes);
  RecordReader reader(source);
  buffer.clear();
  if (!reader.next(buffer)) return false;
  buffer.setRecordNumber(index + 1);
  return true;
}

bool RecordIndex::forEach(const std::function<bool(std::int64_t, const RecordBuffer&)>& visit) const {
  if (m_fd < 0) return false;
  RecordBuffer buffer;
  std::string window;  // bytes from windowStart on
  std::uint64_t windowStart = 0;
  for (std::int64_t index = 0; index < recordCount(); ++index) {
    const std::uint64_t begin = offsetOf(index);
    const std::uint64_t end = index + 1 < recordCount() ? offsetOf(index + 1) : m_size;
    const std::uint64_t length = std::min(end - begin, kMaxRecordBytes);
    // The window is reused while the record lies wholly inside it. Otherwise it is refilled from
    // this record with at least kChunk bytes, so the records that follow usually come from the
    // same read.
    if (begin < windowStart || begin + length > windowStart + window.size()) {
      windowStart = begin;
      if (!ReadAt(m_fd, begin, static_cast<std::size_t>(std::max<std::uint64_t>(length, kChunk)), window))
        return false;
    }
    TextLineSource source(std::string_view(window).substr(static_cast<std::size_t>(begin - windowStart),
                                                          static_cast<std::size_t>(length)));
    RecordReader reader(source);
    buffer.clear();
    // A span that yields no record is skipped, and the walk goes on with the next index.
    if (!reader.next(buffer)) continue;
    buffer.setRecordNumber(index + 1);
    if (!visit(index, buffer)) break;
  }
  return true;
}

bool RecordIndex::isStale() const {
  if (m_fd < 0) return !m_fileName.empty();
  struct stat info {};
  // A name that can no longer be stat'ed counts as stale.
  if (::stat(m_fileName.c_str(), &info) != 0) return true;
  return static_cast<std::uint64_t>(info.st_dev) != m_device ||
         static_cast<std::uint64_t>(info.st_ino) != m_inode ||
         static_cast<std::uint64_t>(info.st_size) != m_size || ModifiedNs(info) != m_modifiedNs;
}

}  // namespace veltrix
