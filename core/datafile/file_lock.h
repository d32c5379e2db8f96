// The write lock of a study: one writer at a time for a statistics file and its parameter file.
//
// Every command that changes the statistics file or the parameter file (structure, create, settings,
// groups and class divisions, data entry, sorting, the manipulation run) holds the lock from before it
// reads what it will change until it has written it. A second writer is refused at once (the lock is
// never waited for) with a message that names the file and what holds it.
//
// The lock is an advisory flock(2) on a lock file beside the parameter file (its name with the
// extension "lck": "studie.lck" for "studie.dt1" and "studie.prm"). A separate file, because sorting
// and the manipulation run replace the statistics file by a rename, which a lock on the statistics
// file's own inode would not survive; and one per parameter file, because the statistics files
// "studie.dt1" and "studie.dt2" share "studie.prm". The lock file is never deleted (deleting it would
// let a second writer lock a new file of the same name). The kernel releases the lock of a process
// that dies, so a killed command leaves no stale lock behind. While held, the lock file holds the
// holder's process id and command name (for the message of a refused writer); it is emptied again
// when the lock is released.
//
// A statistics file reached through a symbolic link is locked under both names, the link's and the
// file's, since its parameter file is found beside the name given while the data are written at the
// link's end. Where no lock file can be created (a read-only directory) the statistics file itself
// is locked; where neither is possible the command goes ahead unlocked and meets the read-only
// directory in its own write.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrix {

class Ui;

// The lock file of a statistics file (the name as given, no link followed).
std::string LockFileName(std::string_view statisticsFile);

// Who holds a lock, as its lock file says.
struct LockHolder {
  long processId = 0;   // 0 when unknown
  std::string command;  // Windows-1252, at most 80 characters, "" when unknown
};

// The holder as the text of a lock file gives it: the process id on the first line, the command on
// the second (control characters dropped, cut to 80 characters). Any bytes are safe; what does not
// read is unknown.
LockHolder ParseLockHolder(std::string_view text);

// The message shown to a refused writer (after "file name: "): "Datei ist gesperrt, sie wird gerade
// geändert (" + command + ", Prozess " + id + "). Bitte später noch einmal versuchen."; the part in
// brackets only names what is known.
std::string LockedMessage(const LockHolder& holder);

class StudyLock {
 public:
  StudyLock() = default;
  ~StudyLock() { release(); }
  StudyLock(const StudyLock&) = delete;
  StudyLock& operator=(const StudyLock&) = delete;
  StudyLock(StudyLock&& other) noexcept : m_fds(std::move(other.m_fds)) { other.m_fds.clear(); }
  StudyLock& operator=(StudyLock&& other) noexcept;

  enum class Outcome {
    Locked,    // held until release
    Busy,      // another writer holds it; holder() says who
    Unlocked,  // no lock file could be created nor the statistics file opened: nothing is held
  };
  // Tries to take the lock for the command named (Windows-1252, shown to a refused writer). Never
  // waits and shows nothing.
  Outcome tryLock(std::string_view statisticsFile, std::string_view command);
  // The holder found by the last tryLock that gave Busy.
  const LockHolder& holder() const { return m_holder; }
  // The file that was found locked (the statistics file's name as passed, or its link's end).
  const std::string& busyFile() const { return m_busyFile; }
  bool held() const { return !m_fds.empty(); }
  void release();

 private:
  // Locks one name; false (with m_holder filled) when it is held by someone else.
  bool lockName(const std::string& statisticsFile, std::string_view command, bool& lockedSomething);

  struct Held {
    int fd = -1;
    bool writable = false;  // a lock file holding the holder's text
  };
  std::vector<Held> m_fds;
  LockHolder m_holder;
  std::string m_busyFile;
};

// Removes the temporary files a killed writer of the study left beside the statistics file (and
// beside the file a link leads to). Only while the study's lock is held.
void RemoveStaleStudyTemporaries(std::string_view statisticsFile);

// Takes the lock for command; a busy lock is reported through the Ui (the statistics file's name +
// ": " + LockedMessage, placement hint 4) and gives false. Unlocked counts as success. Once locked,
// the temporary files a killed writer left are removed (RemoveStaleStudyTemporaries).
bool TakeStudyLock(Ui& ui, StudyLock& lock, std::string_view statisticsFile, std::string_view command);

}  // namespace veltrix
