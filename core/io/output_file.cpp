/*
 * Creates an output file under a fresh temporary name beside its target, gathers writes in a
 * memory buffer that is written out in blocks of about a megabyte, and either renames the finished
 * file over the target or deletes it. A failure of any write, or the simulated one that
 * failWriteAt asks for, sets m_failed, which makes every later call fail. readBack and rewrite
 * flush the buffer first, so their offsets count every byte written so far.
 */
#include "core/io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <utility>

#include "core/datafile/file_names.h"
#include "core/datafile/stat_record.h"
#include "core/datafile/write_fully.h"

namespace veltrix {

namespace {

// The buffer is written out once it holds this many bytes; create reserves 8192 bytes more so that
// the append that crosses the limit rarely has to grow the buffer.
constexpr std::size_t kBlock = std::size_t{1} << 20;

// The file a name leads to past symbolic links (the name itself when it leads nowhere that exists).
std::string LinkTarget(const std::string& name) {
  std::error_code error;
  // When the name is no symbolic link, or cannot be examined, the name is used as given.
  if (!std::filesystem::is_symlink(name, error)) return name;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(name, error);
  return error ? name : resolved.string();
}

}  // namespace

OutputFile::~OutputFile() {
  abandon();
}

bool OutputFile::create(const std::string& target, std::int64_t failWriteAt) {
  // Deletes any file an earlier create left behind, so one object can be created again.
  abandon();
  m_target = LinkTarget(target);
  m_failAt = failWriteAt;
  m_written = 0;
  m_failed = false;
  m_pending.clear();
  m_pending.reserve(kBlock + 8192);
  static constexpr char kCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> pick(0, 35);
  const std::string stem = ChangeExtension(m_target, "$$$") + "-";
  // O_EXCL with O_NOFOLLOW makes any existing entry under the name, a link included, fail with
  // EEXIST; that tries a new name, and any other error ends at once.
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::string name = stem;
    for (int i = 0; i < 8; ++i) name += kCharacters[pick(random)];
    int fd;
    do {
      fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      m_fd = fd;
      m_temporary = std::move(name);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

bool OutputFile::write(std::string_view bytes) {
  if (m_failed || m_fd < 0) return false;
  m_pending.append(bytes);
  // The whole buffer is written when it reaches kBlock, so a single flush can write more than
  // kBlock bytes.
  return m_pending.size() < kBlock || flush();
}

bool OutputFile::writeRecord(const RecordBuffer& record) {
  if (m_failed || m_fd < 0) return false;
  record.appendLines(m_pending);
  return m_pending.size() < kBlock || flush();
}

bool OutputFile::flush() {
  if (m_failed || m_fd < 0) return false;
  const char* data = m_pending.data();
  std::size_t length = m_pending.size();
  // Example: failAt 100, 80 bytes already written and 30 pending gives 110 > 100, so this flush
  // fails with ENOSPC and none of the 30 bytes are written.
  if (m_failAt > 0 && m_written + static_cast<std::int64_t>(length) > m_failAt) {
    errno = ENOSPC;
    m_failed = true;
    return false;
  }
  if (!WriteFully(m_fd, data, length, m_written)) {
    m_failed = true;
    return false;
  }
  // The buffer is emptied only after a successful write; after a failure m_failed stops all
  // further calls.
  m_pending.clear();
  return true;
}

bool OutputFile::readBack(std::int64_t offset, char* bytes, std::size_t count) {
  if (!flush()) return false;
  // A short read counts as a failure, like an error.
  const ssize_t got = ::pread(m_fd, bytes, count, offset);
  if (got != static_cast<ssize_t>(count)) {
    m_failed = true;
    return false;
  }
  return true;
}

bool OutputFile::rewrite(std::int64_t offset, const char* bytes, std::size_t count) {
  if (!flush()) return false;
  const ssize_t done = ::pwrite(m_fd, bytes, count, offset);
  if (done != static_cast<ssize_t>(count)) {
    // A short write that sets no error code is reported as a full disk.
    if (done >= 0) errno = ENOSPC;
    m_failed = true;
    return false;
  }
  return true;
}

bool OutputFile::finishKeeping() {
  if (m_fd < 0) return false;
  // The data is on the disk before the close, and so before any rename makes it visible under the
  // target's name.
  const bool ok = flush() && ::fsync(m_fd) == 0;
  const int saved = errno;
  // The descriptor is closed whatever happened; on a failure the temporary file is deleted as
  // well.
  const bool closed = ::close(std::exchange(m_fd, -1)) == 0;
  if (!ok || !closed) {
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
    errno = ok ? errno : saved;
    return false;
  }
  return true;
}

bool OutputFile::commit() {
  return finishKeeping() && renameKept();
}

bool OutputFile::renameKept() {
  if (m_temporary.empty()) return false;
  // m_target has already passed through LinkTarget, so a link under the target's name stays and
  // the file it leads to is replaced.
  if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
    const int saved = errno;
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
    errno = saved;
    return false;
  }
  m_temporary.clear();
  FlushDirectoryOf(m_target);
  return true;
}

void OutputFile::abandon() {
  // Once a commit has cleared m_temporary nothing is deleted, so the destructor's call after a
  // commit does no harm.
  if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
  if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
  m_temporary.clear();
}

}  // namespace veltrix
