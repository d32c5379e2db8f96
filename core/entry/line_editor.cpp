/*
 * Keeps a text file open on a POSIX descriptor for line-wise reading and in-place editing. Lines
 * are read forwards and backwards through a cached window of whole blocks. The text between the
 * record start and the position can be replaced with new text. The file ends with one end mark
 * byte that m_dataLength does not count. Edits that keep the length are written where they stand;
 * any other edit builds a replacement file, and its descriptor takes the old one's place. Each I/O
 * failure closes the descriptor, reports once and sets m_failed, after which reads give false or 0
 * until the next open.
 */
#include "core/entry/line_editor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/base/ui.h"
#include "core/datafile/file_names.h"
#include "core/datafile/file_objects.h"

namespace veltrix {

namespace {

// Message shown for any failed read, write, truncation or sync.
constexpr std::string_view kIoError = "IO-Err";

}  // namespace

TRndTxtMng::TRndTxtMng(Ui& ui) : m_ui(ui) {}

TRndTxtMng::~TRndTxtMng() {
  // Closing also trims and syncs the file, so a failure here still shows its message.
  close();
}

bool TRndTxtMng::open(const std::string& name) {
  // Reopening closes the previous file first; m_windowStart -1 marks that no window is cached.
  close();
  m_name = name;
  m_failed = false;
  m_dataLength = 0;
  m_endMarkMissing = false;
  m_position = m_recordStart = m_mark = 0;
  m_windowStart = -1;
  m_windowLength = 0;
  m_lineBuffer.clear();
  m_lineLength = m_lineStart = 0;

  // Closes any descriptor it got and shows the open error; m_fd stays -1.
  const auto refuse = [this](int fd) {
    if (fd >= 0) ::close(fd);
    ShowFileError(m_ui, m_name, CannotOpenMessage());
    return false;
  };
  // A name that is empty, or that holds a NUL byte c_str would cut short, is refused without
  // trying to open.
  if (name.empty() || name.find('\0') != std::string::npos) return refuse(-1);
  // Non-blocking, so that a named pipe does not hold up the open; taken back for the regular file.
  int fd = -1;
  do {
    fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return refuse(-1);
  struct stat info {};
  const int flags = ::fcntl(fd, F_GETFL);
  // Only regular files are kept. O_NONBLOCK is then cleared, so reads and writes block as usual.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return refuse(fd);
  // A file that its owner made read-only stays unchanged, also for a user the system lets write.
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return refuse(fd);
  m_fd = fd;

  const std::int64_t size = info.st_size;
  char last = 0;
  // Only the last byte is read. A failed read has already been reported by ioError.
  if (size > 0 && !readAt(size - 1, &last, 1)) return false;
  // A missing end mark is written with the first change, so that merely opening changes nothing.
  m_endMarkMissing = size == 0 || last != kEndMark;
  // A 101-byte file ending in the mark has 100 data bytes; without the mark all 101 count. An
  // empty file counts as lacking the mark.
  m_dataLength = m_endMarkMissing ? size : size - 1;
  m_window.resize(static_cast<std::size_t>(m_windowBytes));
  return true;
}

void TRndTxtMng::close() {
  if (m_fd < 0) return;
  // The file ends right after its end mark, whatever else may have grown it meanwhile; a file never
  // changed keeps the length it had.
  struct stat info {};
  bool ok = ::fstat(m_fd, &info) == 0;
  // With 100 data bytes in a file that has grown to 120, the file is cut back to 101. Nothing is
  // cut while the mark is still missing.
  if (ok && !m_endMarkMissing && info.st_size != m_dataLength + 1) ok = cutAt(m_dataLength + 1);
  // A failed cut went through ioError, which already closed the descriptor.
  if (m_fd < 0) return;  // the cut failed and was reported
  if (ok && ::fdatasync(m_fd) != 0) ok = false;
  if (!ok) {
    ioError();
    return;
  }
  ::close(m_fd);
  m_fd = -1;
  m_windowStart = -1;
}

void TRndTxtMng::setBufferSizes(std::int64_t windowBlocks, std::int64_t moveChunk) {
  // The window is a whole number of blocks, at least one, and the move chunk is at least one byte.
  // The cached window is dropped because its size changed.
  m_windowBytes = kBlockSize * std::max<std::int64_t>(windowBlocks, 1);
  m_moveChunk = std::max<std::int64_t>(moveChunk, 1);
  m_window.resize(static_cast<std::size_t>(m_windowBytes));
  m_windowStart = -1;
}

void TRndTxtMng::seek(std::int64_t position) {
  // Positions stay within the data, so the end mark is never read as text.
  m_position = std::clamp<std::int64_t>(position, 0, m_dataLength);
}

void TRndTxtMng::setRecordStart(std::int64_t position) {
  m_recordStart = std::clamp<std::int64_t>(position, 0, m_dataLength);
}

// ---------------------------------------------------------------- transfers

bool TRndTxtMng::injectedFault() {
  // A hook that reports true makes the transfer fail with EIO, as a real error would.
  if (m_faultHook && m_faultHook()) {
    errno = EIO;
    return true;
  }
  return false;
}

void TRndTxtMng::ioError() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_windowStart = -1;
  // Only the first failure after an open shows a message.
  if (!m_failed) ShowFileError(m_ui, m_name, kIoError);
  m_failed = true;
}

bool TRndTxtMng::readAt(std::int64_t offset, char* buffer, std::int64_t count) {
  if (m_fd < 0) return false;
  if (injectedFault()) return ioError(), false;
  while (count > 0) {
    // Partial reads continue from where they stopped; a read broken by a signal is retried.
    const ssize_t got = ::pread(m_fd, buffer, static_cast<std::size_t>(count), offset);
    if (got < 0 && errno == EINTR) continue;
    // Fewer bytes than the file held when it was measured: it was cut behind our back.
    if (got <= 0) return ioError(), false;
    buffer += got;
    offset += got;
    count -= got;
  }
  return true;
}

bool TRndTxtMng::writeAt(std::int64_t offset, const char* buffer, std::int64_t count) {
  if (m_fd < 0) return false;
  if (injectedFault()) return ioError(), false;
  while (count > 0) {
    const ssize_t put = ::pwrite(m_fd, buffer, static_cast<std::size_t>(count), offset);
    if (put < 0 && errno == EINTR) continue;
    // Writing zero bytes counts as a failure, so the loop cannot spin.
    if (put <= 0) return ioError(), false;
    buffer += put;
    offset += put;
    count -= put;
  }
  return true;
}

bool TRndTxtMng::cutAt(std::int64_t length) {
  if (m_fd < 0) return false;
  if (injectedFault()) return ioError(), false;
  int result = 0;
  do {
    result = ::ftruncate(m_fd, length);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return ioError(), false;
  return true;
}

bool TRndTxtMng::copyRange(int to, std::int64_t from, std::int64_t count) {
  if (injectedFault()) return false;
  // Appends at the target's current end. Passing explicit offsets leaves both descriptors' file
  // positions where they were.
  auto out = static_cast<off_t>(::lseek(to, 0, SEEK_END));
  if (out < 0) return false;
  auto in = static_cast<off_t>(from);
  while (count > 0) {
    const auto piece = static_cast<std::size_t>(std::min(count, m_moveChunk));
    ssize_t done = ::copy_file_range(m_fd, &in, to, &out, piece, 0);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
      // No copy inside the kernel between these files: through the buffer.
      if (m_moveBuffer.size() < piece) m_moveBuffer.resize(piece);
      done = ::pread(m_fd, m_moveBuffer.data(), piece, in);
      if (done < 0 && errno == EINTR) continue;
      if (done > 0 && ::pwrite(to, m_moveBuffer.data(), static_cast<std::size_t>(done), out) != done)
        return false;
      if (done > 0) {
        in += done;
        out += done;
      }
    }
    // Fewer bytes than the file held when it was measured: it was cut behind our back.
    if (done <= 0) {
      // Zero bytes with no error gets EIO, so callers still find an errno set.
      if (done == 0) errno = EIO;
      return false;
    }
    count -= done;
  }
  return true;
}

// The new file holds the bytes before start, the text, the data from end on, then the end mark.
// With 100 data bytes, start 10, end 20 and 5 bytes of text, it has 10 + 5 + 80 + 1 = 96 bytes.
bool TRndTxtMng::rewrite(std::int64_t start, std::int64_t end, std::string_view text) {
  ReplacementFile file;
  const auto fail = [&] {
    AbandonReplacement(file);
    ioError();
    return false;
  };
  if (injectedFault() || !BeginReplacement(m_name, "$$e", file)) return fail();
  std::string tail(text);
  if (!copyRange(file.fd, 0, start) || !writeAllTo(file.fd, tail)) return fail();
  tail.assign(1, kEndMark);
  if (!copyRange(file.fd, end, m_dataLength - end) || !writeAllTo(file.fd, tail)) return fail();
  if (injectedFault() || !CommitReplacement(file)) return fail();
  ::close(m_fd);
  // After the commit, later reads go through the replacement file's descriptor.
  m_fd = file.fd;
  m_endMarkMissing = false;
  return true;
}

bool TRndTxtMng::writeAllTo(int fd, std::string_view bytes) {
  // copyRange moves no file offset: the bytes go behind what it copied.
  if (injectedFault() || ::lseek(fd, 0, SEEK_END) < 0) return false;
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// ---------------------------------------------------------------- reading

bool TRndTxtMng::load(std::int64_t offset) {
  if (m_fd < 0) return false;
  // The cached window already holds the offset.
  if (m_windowStart >= 0 && offset >= m_windowStart && offset < m_windowStart + m_windowLength) return true;
  // Windows start at multiples of the window size: with 4096 bytes, offset 5000 loads from 4096.
  // An offset at or beyond the data end gives no length and false.
  const std::int64_t start = offset - offset % m_windowBytes;
  const std::int64_t length = std::min(m_windowBytes, m_dataLength - start);
  // Dropped before the read, so a failed read leaves no stale window.
  m_windowStart = -1;
  if (length <= 0 || !readAt(start, m_window.data(), length)) return false;
  m_windowStart = start;
  m_windowLength = length;
  return true;
}

unsigned char TRndTxtMng::byteAt(std::int64_t offset) {
  // Offsets outside the data, or a failed read, give 0.
  if (offset < 0 || offset >= m_dataLength || !load(offset)) return 0;
  return static_cast<unsigned char>(m_window[static_cast<std::size_t>(offset - m_windowStart)]);
}

std::int64_t TRndTxtMng::readLineAt(std::int64_t start) {
  m_lineBuffer.clear();
  m_lineStart = start;
  std::int64_t offset = start;
  std::int64_t end = m_dataLength;
  while (offset < m_dataLength) {
    if (!load(offset)) return m_dataLength;
    const char* window = m_window.data();
    const std::int64_t inWindow = offset - m_windowStart;
    const std::int64_t available = m_windowLength - inWindow;
    const void* lf = std::memchr(window + inWindow, '\n', static_cast<std::size_t>(available));
    const std::int64_t take = lf != nullptr ? static_cast<const char*>(lf) - (window + inWindow) : available;
    // The buffer stops at kLineBufferSize. The rest of the line is skipped but still counted in
    // m_lineLength.
    const std::size_t room = kLineBufferSize - m_lineBuffer.size();
    m_lineBuffer.append(window + inWindow, static_cast<std::size_t>(std::min<std::int64_t>(take, room)));
    offset += take;
    if (lf != nullptr) {
      end = offset;
      break;
    }
  }
  m_lineLength = end - start;
  // One CR before the line end is part of the line end.
  if (m_lineLength > 0 && byteAt(end - 1) == '\r') {
    --m_lineLength;
    if (static_cast<std::int64_t>(m_lineBuffer.size()) > m_lineLength)
      m_lineBuffer.resize(static_cast<std::size_t>(m_lineLength));
  }
  // The next line starts after the LF. A last line without LF returns the data length.
  return end < m_dataLength ? end + 1 : end;
}

std::int64_t TRndTxtMng::lastLineFeedBefore(std::int64_t end) {
  std::int64_t offset = end;
  while (offset > 0) {
    if (!load(offset - 1)) return -1;
    const char* window = m_window.data();
    const std::int64_t count = offset - m_windowStart;
    // Searches from the window start up to the offset; without a LF the search goes on in the
    // previous window. A result of -1 makes the line start at 0.
    const void* lf = ::memrchr(window, '\n', static_cast<std::size_t>(count));
    if (lf != nullptr) return m_windowStart + (static_cast<const char*>(lf) - window);
    offset = m_windowStart;
  }
  return -1;
}

bool TRndTxtMng::nextLine(std::string& line) {
  line.clear();
  if (m_fd < 0 || m_position >= m_dataLength) return false;
  const std::int64_t next = readLineAt(m_position);
  if (m_fd < 0) return false;
  m_position = next;
  line.assign(m_lineBuffer, 0, std::min(kMaxLine, m_lineBuffer.size()));
  return true;
}

bool TRndTxtMng::previousLine(std::string& line) {
  line.clear();
  if (m_fd < 0 || m_position <= 0) return false;
  std::int64_t end = m_position;
  // The position usually sits just after a LF. In "ab\ncd\n" at 6, end becomes 5, the LF found is
  // at 2, and "cd" is read from 3.
  if (byteAt(end - 1) == '\n') --end;
  const std::int64_t start = lastLineFeedBefore(end) + 1;
  readLineAt(start);
  if (m_fd < 0) return false;
  m_position = start;
  line.assign(m_lineBuffer, 0, std::min(kMaxLine, m_lineBuffer.size()));
  return true;
}

// ---------------------------------------------------------------- editing

bool TRndTxtMng::replaceFromRecordStart(std::string_view text) {
  if (m_fd < 0) return false;
  const std::int64_t start = std::min(m_recordStart, m_position);
  const std::int64_t end = std::max(m_recordStart, m_position);
  const std::int64_t length = static_cast<std::int64_t>(text.size());
  // With start 10, end 20 and 4 bytes of text, shift is -6.
  const std::int64_t shift = length - (end - start);
  const std::int64_t newLength = m_dataLength + shift;
  m_windowStart = -1;

  // A missing end mark always goes through rewrite, which adds the mark.
  if (shift == 0 && !m_endMarkMissing) {
    // The file keeps its length: the text is written where the old one stood.
    if (!writeAt(start, text.data(), length)) return false;
  } else if (!rewrite(start, end, text)) {
    // Anything that moves the rest of the file goes to a new file that replaces the old one in one
    // rename, so that an interruption leaves the old file whole.
    return false;
  }

  m_dataLength = newLength;
  // A mark behind the span moves with it, a mark inside the span goes to its start, and a mark
  // before it stays.
  if (m_mark >= end)
    m_mark += shift;
  else if (m_mark > start)
    m_mark = start;
  m_recordStart = start;
  // The new text then spans from the record start to the position, so a second call replaces it
  // again.
  m_position = start + length;
  return true;
}

bool TRndTxtMng::insertAtEnd(std::string_view text) {
  if (m_fd < 0) return false;
  // An empty span at the data end: the text goes in just before the end mark.
  m_recordStart = m_dataLength;
  m_position = m_dataLength;
  return replaceFromRecordStart(text);
}

}  // namespace veltrix
