/*
 * Tests how a statistics file is locked for writing. LockFileName finds the lock file: the
 * parameter file's name with a .lck ending. StudyLock::tryLock either takes the lock and writes
 * the holder into the lock file, or reports Busy and reads back who holds it. ParseLockHolder
 * reads that text, LockedMessage turns a holder into the refusal text, and TakeStudyLock shows
 * that text through the UI. The tests also cover a holder killed without releasing, files reached
 * through symbolic links, and a link planted at the lock file's name.
 */
#include "core/datafile/file_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/base/win1252.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir_test.h"

namespace veltrix {
namespace {

using namespace veltrix::literals;

class FileLockTest : public test::TempDirTest {
 protected:
  FileLockTest() : TempDirTest("veltrix-file-lock") {}
};

TEST_F(FileLockTest, TheLockFileBelongsToTheParameterFile) {
  struct Case {
    const char* statisticsFile;
    const char* lockFile;
  };
  // The extension is replaced by one in matching case, .dt1 and .dt2 of one study share a lock,
  // and a dot in the directory name ("d.x") is not taken for the extension.
  for (const Case& c : {Case{"studie.dt1", "studie.lck"}, Case{"studie.dt2", "studie.lck"},
                        Case{"STUDIE.DT1", "STUDIE.LCK"}, Case{"d.x/a.Dt3", "d.x/a.lck"}}) {
    EXPECT_EQ(LockFileName(path(c.statisticsFile)), path(c.lockFile)) << c.statisticsFile;
  }
  // A parameter file that differs only in case is the one found, and so is its lock.
  writeBytes(path("ALT.PRM"), "");
  // Once ALT.PRM exists, its spelling wins over the asked name's, so alt.dt1 maps to ALT.LCK.
  EXPECT_EQ(LockFileName(path("alt.dt1")), path("ALT.LCK"));
}

TEST_F(FileLockTest, ASecondWriterIsRefusedAndLearnsWhoHoldsTheLock) {
  const std::string file = path("studie.dt1");
  writeBytes(file, "1x\r\n");
  StudyLock first;
  ASSERT_EQ(first.tryLock(file, "veltrix-batch sort"), StudyLock::Outcome::Locked);
  // The lock file text is the process id, a line end, the command and another line end.
  EXPECT_EQ(readBytes(path("studie.lck")), std::to_string(::getpid()) + "\nveltrix-batch sort\n");

  // The same study through its second statistics file (they share the parameter file) is locked too.
  for (const char* name : {"studie.dt1", "studie.dt2"}) {
    // A fresh StudyLock for each name; a Busy result still fills holder() from the lock file,
    // while held() stays false.
    StudyLock second;
    EXPECT_EQ(second.tryLock(path(name), "veltrix-batch enter"), StudyLock::Outcome::Busy) << name;
    EXPECT_EQ(second.holder().command, "veltrix-batch sort");
    EXPECT_EQ(second.holder().processId, static_cast<long>(::getpid()));
    EXPECT_FALSE(second.held());
  }
  StudyLock other;
  EXPECT_EQ(other.tryLock(path("andere.dt1"), "x"), StudyLock::Outcome::Locked) << "another study is free";

  test::ScriptedUi ui;
  // TakeStudyLock turns a Busy outcome into this error, built from the file's display name and
  // LockedMessage, and returns false; allPlayed confirms the scripted error was shown.
  ui.expectError(fileNameForDisplay(file) + std::string(": Datei ist gesperrt, sie wird gerade geändert "_w) +
                 "(veltrix-batch sort, Prozess " + std::to_string(::getpid()) +
                 std::string("). Bitte später noch einmal versuchen."_w));
  StudyLock refused;
  EXPECT_FALSE(TakeStudyLock(ui, refused, file, "veltrix-batch delete"));
  EXPECT_TRUE(ui.allPlayed());

  // Releasing empties the holder's text but keeps the file, so a later tryLock in the same process
  // succeeds.
  first.release();
  EXPECT_EQ(readBytes(path("studie.lck")), "") << "the holder's text goes with the lock";
  EXPECT_TRUE(std::filesystem::exists(path("studie.lck"))) << "the lock file is never deleted";
  StudyLock after;
  EXPECT_EQ(after.tryLock(file, "veltrix-batch enter"), StudyLock::Outcome::Locked);
}

TEST_F(FileLockTest, TheMessageNamesWhatIsKnownOfTheHolder) {
  struct Case {
    LockHolder holder;
    std::string_view message;
  };
  // An empty command is left out, and so is a process id of 0; with neither, the parentheses go
  // too.
  const Case cases[] = {
      {{4711, "veltrix-batch sort"},
       "Datei ist gesperrt, sie wird gerade geändert (veltrix-batch sort, Prozess 4711). "
       "Bitte später noch einmal versuchen."_w},
      {{0, "Veltrix, Dateneingabe"},
       "Datei ist gesperrt, sie wird gerade geändert (Veltrix, Dateneingabe). "
       "Bitte später noch einmal versuchen."_w},
      {{12, ""},
       "Datei ist gesperrt, sie wird gerade geändert (Prozess 12). Bitte später noch einmal versuchen."_w},
      {{0, ""}, "Datei ist gesperrt, sie wird gerade geändert. Bitte später noch einmal versuchen."_w},
  };
  for (const Case& c : cases) EXPECT_EQ(LockedMessage(c.holder), c.message);
}

TEST(LockHolderText, WhatDoesNotReadIsUnknown) {
  struct Case {
    std::string_view text;
    long processId;
    std::string_view command;
  };
  // A process id counts only when it is all digits followed by a line end, and ten digits are too
  // many. The command needs no line end, loses its control characters and is cut to 80 characters.
  const Case cases[] = {
      {"4711\nveltrix-batch sort\n", 4711, "veltrix-batch sort"},
      {"4711\nveltrix-batch sort", 4711, "veltrix-batch sort"},  // no line end after the command
      {"", 0, ""},
      {"4711", 0, ""},      // no line end: nothing is known
      {"-5\nx\n", 0, "x"},  // no process id
      {"12a\nx\n", 0, "x"},
      {"1234567890\nx\n", 0, "x"},     // more digits than a process id has
      {"7\nA\x01\tB\x7f\n", 7, "AB"},  // control characters dropped
      {"7\n\nrest\n", 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const LockHolder holder = ParseLockHolder(c.text);
    EXPECT_EQ(holder.processId, c.processId);
    EXPECT_EQ(holder.command, c.command);
  }
  EXPECT_EQ(ParseLockHolder("1\n" + std::string(200, 'x')).command, std::string(80, 'x'));
}

TEST_F(FileLockTest, AKilledHolderLeavesNoLockBehind) {
  const std::string file = path("studie.dt1");
  writeBytes(file, "1x\r\n");
  // The pipe makes the parent wait until the child answers; the child writes 'L' only if it got
  // the lock.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    StudyLock lock;
    const bool locked = lock.tryLock(file, "veltrix-batch manip") == StudyLock::Outcome::Locked;
    const char answer = locked ? 'L' : '-';
    // _exit leaves the child without running the parent's exit handlers; a failed write ends it
    // with status 2.
    if (::write(ready[1], &answer, 1) != 1) ::_exit(2);
    ::pause();  // killed while holding the lock, without releasing it
    ::_exit(0);
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'L');
  {
    StudyLock second;
    EXPECT_EQ(second.tryLock(file, "x"), StudyLock::Outcome::Busy);
    EXPECT_EQ(second.holder().command, "veltrix-batch manip");
    EXPECT_EQ(second.holder().processId, static_cast<long>(child));
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(ready[0]);
  ::close(ready[1]);
  StudyLock after;
  EXPECT_EQ(after.tryLock(file, "veltrix-batch sort"), StudyLock::Outcome::Locked);
  EXPECT_EQ(readBytes(path("studie.lck")), std::to_string(::getpid()) + "\nveltrix-batch sort\n");
}

// A lock taken through link.dt1 also covers the target and link.dt2, whose parameter file sits
// beside the link; after release, the target's lock blocks the link in turn.
TEST_F(FileLockTest, AFileReachedThroughALinkIsLockedUnderBothNames) {
  std::filesystem::create_directories(path("real"));
  const std::string target = path("real/daten.dt1");
  writeBytes(target, "1x\r\n");
  std::filesystem::create_symlink(target, path("link.dt1"));
  StudyLock throughLink;
  ASSERT_EQ(throughLink.tryLock(path("link.dt1"), "a"), StudyLock::Outcome::Locked);
  StudyLock direct;
  EXPECT_EQ(direct.tryLock(target, "b"), StudyLock::Outcome::Busy)
      << "the data are written at the link's end";
  StudyLock sameLinkStudy;
  EXPECT_EQ(sameLinkStudy.tryLock(path("link.dt2"), "c"), StudyLock::Outcome::Busy)
      << "the parameter file beside the link";
  throughLink.release();
  EXPECT_EQ(direct.tryLock(target, "b"), StudyLock::Outcome::Locked);
  EXPECT_EQ(throughLink.tryLock(path("link.dt1"), "a"), StudyLock::Outcome::Busy);
}

TEST_F(FileLockTest, APlantedLinkAtTheLockNameIsNeverWrittenThrough) {
  const std::string file = path("studie.dt1");
  writeBytes(file, "1x\r\n");
  writeBytes(path("victim.txt"), "keep me");
  // A symlink planted at the lock's name must not be written through: the statistics file itself
  // serves as the lock, and release leaves both files' contents as they were.
  std::filesystem::create_symlink(path("victim.txt"), path("studie.lck"));
  StudyLock lock;
  // The statistics file itself stands in for the lock file.
  EXPECT_EQ(lock.tryLock(file, "veltrix-batch sort"), StudyLock::Outcome::Locked);
  StudyLock second;
  EXPECT_EQ(second.tryLock(file, "x"), StudyLock::Outcome::Busy);
  lock.release();
  EXPECT_EQ(readBytes(path("victim.txt")), "keep me");
  EXPECT_EQ(readBytes(file), "1x\r\n") << "the statistics file is never emptied";
}

}  // namespace
}  // namespace veltrix
