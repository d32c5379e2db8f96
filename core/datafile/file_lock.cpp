#include "core/datafile/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>

#include "core/base/ui.h"
#include "core/base/win1252.h"
#include "core/datafile/file_names.h"
#include "core/datafile/file_objects.h"

namespace veltrix {

using namespace veltrix::literals;

namespace {

constexpr std::size_t kMaxCommand = 80;
constexpr std::size_t kMaxHolderBytes = 256;

int openRetrying(const std::string& name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(name.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// An open descriptor of a regular file, else -1 (the descriptor is closed).
int keepRegular(int fd) {
  struct stat info {};
  if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool sameInode(int a, int b) {
  struct stat x {};
  struct stat y {};
  return ::fstat(a, &x) == 0 && ::fstat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

LockHolder readHolder(int fd) {
  char bytes[kMaxHolderBytes];
  ssize_t got;
  do {
    got = ::pread(fd, bytes, sizeof bytes, 0);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return {};
  return ParseLockHolder(std::string_view(bytes, static_cast<std::size_t>(got)));
}

void writeHolder(int fd, std::string_view command) {
  std::string text = std::to_string(static_cast<long>(::getpid()));
  text += '\n';
  text += command.substr(0, kMaxCommand);
  text += '\n';
  // Best effort: a lock file that cannot take the text (opened read only) still locks.
  if (::ftruncate(fd, 0) != 0) return;
  if (::pwrite(fd, text.data(), text.size(), 0) < 0) return;
}

}  // namespace

std::string LockFileName(std::string_view statisticsFile) {
  return CompanionFileName(ParameterFileName(statisticsFile), "lck");
}

LockHolder ParseLockHolder(std::string_view text) {
  LockHolder holder;
  const std::size_t firstEnd = text.find('\n');
  if (firstEnd == std::string_view::npos) return holder;
  const std::string_view number = text.substr(0, firstEnd);
  long id = 0;
  bool digits = !number.empty() && number.size() <= 9;
  for (const char c : number) {
    if (c < '0' || c > '9') digits = false;
    if (digits) id = id * 10 + (c - '0');
  }
  if (digits && id > 0) holder.processId = id;
  const std::string_view rest = text.substr(firstEnd + 1);
  for (const char c : rest.substr(0, rest.find('\n'))) {
    if (holder.command.size() >= kMaxCommand) break;
    // Only what can be shown in a message: no control characters from a damaged file.
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) holder.command += c;
  }
  return holder;
}

std::string LockedMessage(const LockHolder& holder) {
  std::string text;
  text += "Datei ist gesperrt, sie wird gerade geändert"_w;
  if (!holder.command.empty() || holder.processId > 0) {
    text += " (";
    text += holder.command;
    if (holder.processId > 0) {
      if (!holder.command.empty()) text += ", ";
      text += "Prozess " + std::to_string(holder.processId);
    }
    text += ')';
  }
  text += ". Bitte später noch einmal versuchen."_w;
  return text;
}

StudyLock& StudyLock::operator=(StudyLock&& other) noexcept {
  if (this != &other) {
    release();
    m_fds = std::move(other.m_fds);
    other.m_fds.clear();
    m_holder = std::move(other.m_holder);
    m_busyFile = std::move(other.m_busyFile);
  }
  return *this;
}

bool StudyLock::lockName(const std::string& statisticsFile, std::string_view command, bool& lockedSomething) {
  const std::string lockFile = LockFileName(statisticsFile);
  bool writable = true;
  int fd = keepRegular(openRetrying(lockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666));
  if (fd < 0) {
    // A lock file that exists but may not be written still locks.
    writable = false;
    fd = keepRegular(openRetrying(lockFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  }
  if (fd < 0) fd = keepRegular(openRetrying(statisticsFile, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd < 0) return true;
  for (const Held& held : m_fds) {
    if (sameInode(fd, held.fd)) {  // two names of one study: locked already
      ::close(fd);
      return true;
    }
  }
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const bool busy = errno == EWOULDBLOCK;
    if (busy) m_holder = readHolder(fd);
    ::close(fd);
    return !busy;
  }
  if (writable) writeHolder(fd, command);
  m_fds.push_back(Held{fd, writable});
  lockedSomething = true;
  return true;
}

StudyLock::Outcome StudyLock::tryLock(std::string_view statisticsFile, std::string_view command) {
  release();
  m_holder = {};
  m_busyFile.clear();
  const std::string name(statisticsFile);
  if (name.empty() || name.find('\0') != std::string::npos) return Outcome::Unlocked;
  std::vector<std::string> names{name};
  struct stat info {};
  if (::lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(name.c_str(), resolved) != nullptr) names.emplace_back(resolved);
  }
  bool lockedSomething = false;
  for (const std::string& each : names) {
    if (!lockName(each, command, lockedSomething)) {
      release();
      m_busyFile = each;
      return Outcome::Busy;
    }
  }
  return lockedSomething ? Outcome::Locked : Outcome::Unlocked;
}

void StudyLock::release() {
  for (const Held& held : m_fds) {
    // The holder's text goes with the lock. Only a lock file opened for writing is emptied, never the
    // statistics file that stands in for a missing one.
    if (held.writable && ::ftruncate(held.fd, 0) != 0) {
      // Nothing lost: a stale text is only shown while someone holds the lock again.
    }
    ::flock(held.fd, LOCK_UN);
    ::close(held.fd);
  }
  m_fds.clear();
}

void RemoveStaleStudyTemporaries(std::string_view statisticsFile) {
  // The temporary names of every writer of a study: data entry's new file ("$$e"), the backup copies
  // ("$$b"), replaced files ("$$$", the parameter file's "pr$") and the sort's work and run files.
  std::vector<std::string> names{std::string(statisticsFile)};
  std::error_code error;
  const auto real = std::filesystem::canonical(std::filesystem::path(statisticsFile), error);
  if (!error && real.string() != names.front()) names.push_back(real.string());
  for (const std::string& name : names)
    RemoveStaleTemporaries(name, {"$$e", "$$b", "$$$", "pr$", "so$", "sr$"});
}

bool TakeStudyLock(Ui& ui, StudyLock& lock, std::string_view statisticsFile, std::string_view command) {
  const StudyLock::Outcome outcome = lock.tryLock(statisticsFile, command);
  // Under the lock no other writer of the study runs: what temporary files stand beside it now were
  // left by a killed one (they can be as large as the data).
  if (outcome == StudyLock::Outcome::Locked) RemoveStaleStudyTemporaries(statisticsFile);
  if (outcome != StudyLock::Outcome::Busy) return true;
  ShowFileError(ui, statisticsFile, LockedMessage(lock.holder()));
  return false;
}

}  // namespace veltrix
