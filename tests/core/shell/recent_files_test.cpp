/*
 * Checks the list of recently used files. WithRecentFile returns a new list with the added name in
 * front, any earlier copy removed and at most nine kept. WriteRecentFiles stores one name per CRLF
 * line, and ReadRecentFiles loads them back.
 */
#include "core/shell/recent_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir_test.h"

namespace veltrix {
namespace {

using Names = std::vector<std::string>;

TEST(RecentFiles, TheNewestComesFirstOnceAndNineAreKept) {
  const Names nine = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  struct Case {
    const char* name;
    Names before;
    std::string added;
    Names after;
  };
  const std::vector<Case> cases = {
      {"into an empty list", {}, "/a.dt1", {"/a.dt1"}},
      {"in front", {"/a.dt1"}, "/b.dt1", {"/b.dt1", "/a.dt1"}},
      {"an earlier mention moves up",
       {"/a.dt1", "/b.dt1", "/c.dt1"},
       "/c.dt1",
       {"/c.dt1", "/a.dt1", "/b.dt1"}},
      {"the tenth drops the oldest", nine, "0", {"0", "1", "2", "3", "4", "5", "6", "7", "8"}},
      {"names differing in case are two files", {"/a.dt1"}, "/A.dt1", {"/A.dt1", "/a.dt1"}},
      {"nothing for no name", {"/a.dt1"}, "", {"/a.dt1"}},
      {"a name with a line break is not kept", {"/a.dt1"}, "/x\ny.dt1", {"/a.dt1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WithRecentFile(c.before, c.added), c.after) << c.name;
}

class RecentFilesFile : public test::TempDirTest {
 protected:
  RecentFilesFile() : TempDirTest("veltrix-recent-files") {}
};

TEST_F(RecentFilesFile, IsWrittenAndReadBack) {
  const std::string file = path("veltrix.mru");
  // A file that does not exist yet reads as an empty list.
  EXPECT_TRUE(ReadRecentFiles(file).empty());
  const Names names = {"/daten/studie.dt1", "/daten/Müller.dt2"};
  ASSERT_TRUE(WriteRecentFiles(file, names));
  // Every name ends in CRLF, the last one too, and "ü" comes back byte for byte.
  EXPECT_EQ(readBytes(file), "/daten/studie.dt1\r\n/daten/Müller.dt2\r\n");
  EXPECT_EQ(ReadRecentFiles(file), names);
  // Written by hand: empty lines and repeats dropped, LF alone accepted, at most nine.
  writeBytes(file, "a\n\r\nb\r\na\nc\nd\ne\nf\ng\nh\ni\nj\nk\n");
  // Trace: "a", an empty CRLF line skipped, "b", a repeated "a" skipped, then "c" to "k". The
  // limit of nine stops after "i", so "j" and "k" are lost.
  EXPECT_EQ(ReadRecentFiles(file), (Names{"a", "b", "c", "d", "e", "f", "g", "h", "i"}));
}

}  // namespace
}  // namespace veltrix
