/*
 * Checks the record-line rules at three levels. CheckRecordLine judges the text of one line.
 * FindUnfitLine scans a file and returns the number and fault of the first unfit line, or a read
 * failure. CheckLinesBeforeRewrite shows such a fault to the user interface and refuses. The file
 * tests share the fixture's temporary directory and rewrite one file for each case.
 */
#include "core/datafile/line_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/win1252.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir_test.h"

namespace veltrix {
namespace {

using namespace veltrix::literals;

// Gives each file test its own temporary directory with the prefix below; path() and writeBytes()
// come from TempDirTest.
class LineCheckTest : public test::TempDirTest {
 protected:
  LineCheckTest() : TempDirTest("veltrix-line-check") {}
};

// The faults by hand from the reader's rules: 80 characters (number character and 79) are read
// whole, one more is cut; a CR ends a line only right before its LF; number characters go up to
// code 147 (line 99).
TEST(LineCheck, OneLineIsJudgedByTheReadersRules) {
  struct Case {
    std::string line;
    LineFault fault;
  };
  // The last case is built with the length constructor so that the NUL byte is kept; a plain
  // literal would stop at it. An empty line has no fault.
  const std::vector<Case> cases = {
      {"", LineFault::None},
      {"1" + std::string(79, 'x'), LineFault::None},
      {"1" + std::string(80, 'x'), LineFault::TooLong},
      {"1abc\rdef", LineFault::CarriageReturn},
      {"\r", LineFault::CarriageReturn},
      {"\x93 line 99", LineFault::None},
      {"\x94 line 100", LineFault::LineNumberTooHigh},
      {"\xff", LineFault::LineNumberTooHigh},
      {" below 1 counts as line 1", LineFault::None},
      {std::string("1\0\x1a", 3), LineFault::None},
  };
  for (const Case& c : cases) {
    // The trace prints the line, so a failing case shows which input it was.
    SCOPED_TRACE(c.line);
    EXPECT_EQ(CheckRecordLine(c.line), c.fault);
  }
}

TEST_F(LineCheckTest, AFileIsScannedLineByLineAcrossItsReadBlocks) {
  // The scan reads 1 MiB at a time: lines that straddle that boundary are judged whole.
  const std::size_t block = std::size_t{1} << 20;
  // Each newline is an empty line, so the next line starts 10 bytes before the 1 MiB boundary and
  // an 81-character line crosses it.
  const std::string filler(block - 10, '\n');  // lines 1 .. block - 10, all empty
  // After N newline bytes, the next line is number N + 1.
  const auto lineAfterFiller = static_cast<std::int64_t>(filler.size()) + 1;
  struct Case {
    std::string what;
    std::string bytes;
    std::int64_t line;
    LineFault fault;
  };
  const std::vector<Case> cases = {
      {"fit lines with CR LF and an end mark", "1a\r\n2b\r\n\x1a", 0, LineFault::None},
      {"LF only, no end mark", "1a\n2b", 0, LineFault::None},
      {"CR before the end mark", "1a\r\n2b\r\x1a", 0, LineFault::None},
      {"CR-only line ends", "1a\r1b\r", 1, LineFault::CarriageReturn},
      {"an end mark inside counts as text", "1a\n1" + std::string(79, 'x') + "\x1a\n", 2, LineFault::TooLong},
      {"line 3 too long", "1a\r\n\r\n1" + std::string(80, 'y') + "\r\n", 3, LineFault::TooLong},
      {"a long line across the block boundary", filler + "1" + std::string(80, 'z') + "\r\n", lineAfterFiller,
       LineFault::TooLong},
      {"a fit line across the block boundary", filler + "1" + std::string(79, 'z') + "\r\n1b", 0,
       LineFault::None},
      {"CR LF split by the block boundary", std::string(block - 1, '\n') + "\r\n1a\r\n", 0, LineFault::None},
      {"a line number above 99 at the end", "1a\r\n\x94", 2, LineFault::LineNumberTooHigh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case writes its bytes under the same name before it is scanned.
    const std::string name = path("s.dt1");
    writeBytes(name, c.bytes);
    const UnfitLine unfit = FindUnfitLine(name);
    EXPECT_FALSE(unfit.readFailed);
    EXPECT_EQ(unfit.line, c.line);
    EXPECT_EQ(unfit.fault, c.fault);
  }
  // A file that cannot be read is reported through readFailed, not as a fault.
  EXPECT_TRUE(FindUnfitLine(path("missing.dt1")).readFailed);
}

TEST_F(LineCheckTest, AnUnfitLineIsReportedWithTheFileName) {
  const std::string name = path("s.dt1");
  writeBytes(name, "1a\r1b\r");
  test::RecordingUi ui;
  // The line that ends in CR only is refused, with one message that starts with "error: " and the
  // file name.
  EXPECT_FALSE(CheckLinesBeforeRewrite(ui, name));
  EXPECT_EQ(ui.messages,
            std::vector<std::string>{"error: " + name + ": " +
                                     std::string("Zeile 1 enthält ein CR ohne LF (Zeilenende nur CR?) "
                                                 "und würde mit der nächsten verbunden; die Datei "
                                                 "bleibt unverändert."_w)});
  writeBytes(name, "1a\r\n");
  // Clearing limits the check below to the messages of the second call.
  ui.messages.clear();
  EXPECT_TRUE(CheckLinesBeforeRewrite(ui, name));
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace veltrix
