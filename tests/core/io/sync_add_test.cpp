/*
 * Checks synchronous addition: TImpO joins each record of another file to the base record with the
 * same key and appends the other file's variables, except its key, after the base structure, and
 * it writes new records for keys that only the other file has. Keys are compared as the strings
 * made by NormalisedKey, so both files must be in strictly ascending key order. The calls run
 * checkBaseFile, setOtherFile and setKeys, then merge. Every refusal, sort error or failed write
 * must leave the base file, its parameter file and the directory as they were.
 */
#include "core/io/sync_add.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/win1252.h"
#include "core/datafile/params.h"
#include "core/datafile/stat_record.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir_test.h"

namespace veltrix {
namespace {

using namespace veltrix::literals;
using test::RecordingUi;

// One variable of a test study: its name, its position counted from 1 and its length.
struct Var {
  std::string name;
  int position;
  int length;
};

// The lines of the records (each record given as its positions 1..), as the statistics file holds them.
std::string FileOf(const std::vector<std::string>& records) {
  // Every line that EncodeRecord returns for a record is ended with CR LF.
  std::string text;
  for (const std::string& r : records)
    for (const std::string& line : EncodeRecord(r)) text += line + "\r\n";
  return text;
}

class SyncAddTest : public test::TempDirTest {
 protected:
  SyncAddTest() : TempDirTest("veltrix-sync-add") {}

  void SetUp() override {
    TempDirTest::SetUp();
    base = path("basis.dt1");
    other = path("zusatz.dt1");
  }

  // Writes the data file, then a parameter file named by swapping the last three characters, so
  // basis.dt1 becomes basis.prm; the data name must therefore end in a three-character extension.
  void makeStudy(const std::string& file, const std::vector<Var>& vars,
                 const std::vector<std::string>& records) {
    writeBytes(file, FileOf(records));
    TParams p(ui);
    p.setFileName(file.substr(0, file.size() - 3) + "prm");
    p.setVariableCount(static_cast<int>(vars.size()));
    for (std::size_t i = 0; i < vars.size(); ++i)
      p.putVariable(static_cast<int>(i) + 1, vars[i].name, vars[i].position, vars[i].length);
    ASSERT_TRUE(p.write());
  }

  // The records of a file, each cut after its last non-blank character.
  std::vector<std::string> recordsOf(const std::string& file) {
    const std::string text = readBytes(file);
    TextLineSource lines(text);
    RecordReader reader(lines);
    RecordBuffer buffer;
    std::vector<std::string> out;
    while (reader.next(buffer)) {
      std::string r(buffer.record());
      // An all-blank record gives npos, and npos + 1 wraps to 0, so the record becomes empty.
      r.erase(r.find_last_not_of(' ') + 1);
      out.push_back(r);
    }
    return out;
  }

  // Adds the other file by the keys' indexes.
  SyncAddResult add(int baseKey, int otherKey, SyncAddOptions options = {}) {
    // Rereads the stored structure into the shared params so that each addition starts from what
    // makeStudy wrote. EXPECT is used rather than ASSERT because the helper returns a value, so
    // merge runs even after a refused step.
    params.setFileName(path("basis.prm"));
    params.read(params.fileName());
    TImpO imp(ui, params, base, options);
    EXPECT_TRUE(imp.checkBaseFile());
    EXPECT_TRUE(imp.setOtherFile(other));
    EXPECT_TRUE(imp.setKeys(baseKey, otherKey));
    return imp.merge();
  }

  std::vector<std::string> strays() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
      const std::string name = entry.path().filename().string();
      // Any name containing $ counts as left behind by the command.
      if (name.find('$') != std::string::npos) names.push_back(name);
    }
    return names;
  }

  RecordingUi ui;
  TParams params{ui};
  std::string base;
  std::string other;
};

TEST(NormalisedKey, NumbersCompareInNumericOrderAndTextsByCode) {
  // Worked by hand from the rule: "." at position 11, 21 characters, negative values as "-" and the
  // ten's complement of the digits.
  EXPECT_EQ(NormalisedKey("-5", false), "-999999995.0000000000");
  EXPECT_EQ(NormalisedKey(" -1 ", false), "-999999999.0000000000");
  EXPECT_EQ(NormalisedKey("0", false), "0000000000.0000000000");
  EXPECT_EQ(NormalisedKey("2.5", false), "0000000002.5000000000");
  EXPECT_EQ(NormalisedKey("+12.25", false), "0000000012.2500000000");
  EXPECT_EQ(NormalisedKey("-0.25", false), "-999999999.7500000000");
  EXPECT_EQ(NormalisedKey("   ", false), std::string(21, ' '));
  EXPECT_EQ(NormalisedKey("-0", false), NormalisedKey("0", false));
  EXPECT_EQ(NormalisedKey("7", false), NormalisedKey("7.0", false));
  // The strings compare by character code: blank (32) sorts before '-' (45), which sorts before
  // the digits, so the empty key comes first and negatives fall below zero. Among the negatives
  // the complement reverses the order, so -5 gives 999999995, below the 999999999 of -1.
  const std::vector<std::string> ascending = {"", "-5", "-1", "-0.25", "0", "2.5", "7", "12.25", "100"};
  for (std::size_t i = 1; i < ascending.size(); ++i)
    EXPECT_LT(NormalisedKey(ascending[i - 1], false), NormalisedKey(ascending[i], false)) << ascending[i];
  // Text keys drop their leading blanks and are padded or cut to 30 characters; 'A' sorts before
  // 'a' by code.
  EXPECT_EQ(NormalisedKey(" abc", true), "abc" + std::string(27, ' '));
  EXPECT_LT(NormalisedKey("ABC", true), NormalisedKey("abc", true));
  EXPECT_EQ(NormalisedKey(std::string(40, 'x'), true), std::string(30, 'x'));
  // Any text: no overrun, a key of its own.
  for (const char* text : {"1,5", "1e3", "abc", "12345678901234567890123", "- 1", "."})
    EXPECT_GE(NormalisedKey(text, false).size(), 21u) << text;
}

// Base KEY at 1 (3), A at 5 (2); additional X at 1 (2), a gap at 3, KEY at 4 (3), a gap at 7, Y at 8 (3).
// F = 7, G = 4, H = 10: X lands at 7, Y at 11.
TEST_F(SyncAddTest, KeysOneTwoFourWithTwoThreeFour) {
  // In the other record x2g  2hy22, X is x2, g fills the gap at 3, KEY2 is   2, h fills the gap at
  // 7 and Y is y22; everything except the key is appended from 7, gaps included.
  makeStudy(base, {{"KEY", 1, 3}, {"A", 5, 2}}, {"  1 a1", "  2 a2", "  4 a4"});
  makeStudy(other, {{"X", 1, 2}, {"KEY2", 4, 3}, {"Y", 8, 3}}, {"x2g  2hy22", "x3g  3hy33", "x4g  4hy44"});
  const std::string oldBase = readBytes(base);
  const SyncAddResult result = add(1, 2);
  ASSERT_EQ(result.outcome, SyncAddResult::Outcome::Done) << (ui.messages.empty() ? "" : ui.messages[0]);
  EXPECT_TRUE(ui.messages.empty());
  // Key 1 has no partner and stays as it is; key 3 exists only in the other file and becomes a new
  // record with A blank; keys 2 and 4 are joined.
  EXPECT_EQ(recordsOf(base),
            (std::vector<std::string>{"  1 a1", "  2 a2x2ghy22", "  3   x3ghy33", "  4 a4x4ghy44"}));
  EXPECT_EQ(result.joined, 2);
  EXPECT_EQ(result.written, 4);
  // The old base file is kept byte for byte as basis.db1.
  EXPECT_EQ(readBytes(path("basis.db1")), oldBase);
  EXPECT_TRUE(strays().empty());
  TParams stored(ui);
  stored.read(path("basis.prm"));
  ASSERT_EQ(stored.variableCount(), 4);
  EXPECT_EQ(stored.getVariable(3).name, "X         ");
  EXPECT_EQ(stored.getVariable(3).position, 7);
  EXPECT_EQ(stored.getVariable(4).name, "Y         ");
  EXPECT_EQ(stored.getVariable(4).position, 11);
  EXPECT_EQ(stored.getVariable(4).length, 3);
  EXPECT_EQ(result.added, (std::vector<std::string>{"X         ", "Y         "}));
}

TEST_F(SyncAddTest, NumericKeysCompareByValue) {
  // -1 meets   -1 and 7.0 meets    7 by value; the other base keys find no partner.
  makeStudy(base, {{"KEY", 1, 4}, {"A", 6, 1}}, {"  -5 a", "  -1 b", "   0 c", " 2.5 d", "   7 e"});
  makeStudy(other, {{"K", 1, 4}, {"B", 5, 1}}, {"-1  x", "7.0 y"});
  const SyncAddResult result = add(1, 1);
  ASSERT_EQ(result.outcome, SyncAddResult::Outcome::Done);
  EXPECT_EQ(recordsOf(base), (std::vector<std::string>{"  -5 a", "  -1 bx", "   0 c", " 2.5 d", "   7 ey"}));
}

TEST_F(SyncAddTest, TextKeysDifferInCase) {
  // The other key, abc padded to 5 wide, matches abc but not ABC.
  makeStudy(base, {{"K>", 1, 3}, {"A", 4, 1}}, {"ABC1", "abc2"});
  makeStudy(other, {{"K>", 1, 5}, {"B", 6, 1}}, {"abc  x"});
  const SyncAddResult result = add(1, 1);
  ASSERT_EQ(result.outcome, SyncAddResult::Outcome::Done);
  EXPECT_EQ(recordsOf(base), (std::vector<std::string>{"ABC1", "abc2x"}));
  // The duplicate name K> of the additional file is the key and is not added; B is.
  EXPECT_EQ(result.added, (std::vector<std::string>{"B         "}));
}

TEST_F(SyncAddTest, OnlyAdditionalRecordGetsItsKeyRightAlignedOrLeftAligned) {
  // Numeric: the rightmost characters of the longer additional key; text: the leftmost.
  makeStudy(base, {{"KEY", 1, 2}, {"A", 3, 1}}, {" 1a"});
  makeStudy(other, {{"K", 1, 4}, {"B", 5, 2}}, {"   5bb"});
  ASSERT_EQ(add(1, 1).outcome, SyncAddResult::Outcome::Done);
  EXPECT_EQ(recordsOf(base), (std::vector<std::string>{" 1a", " 5 bb"}));
}

TEST_F(SyncAddTest, AdditionalKeyThatDoesNotFitStopsLikeASortError) {
  makeStudy(base, {{"KEY", 1, 2}, {"A", 3, 1}}, {" 1a"});
  // Here the rightmost two characters would be 23, which cuts off the 1, so the addition stops
  // before anything is written.
  makeStudy(other, {{"K", 1, 4}, {"B", 5, 2}}, {" 123bb"});
  const std::string before = readBytes(base);
  const std::string paramsBefore = readBytes(path("basis.prm"));
  EXPECT_EQ(add(1, 1).outcome, SyncAddResult::Outcome::SortError);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0],
            "error: Ordnungsbegriff \" 123\" der Importdatei passt nicht in das Feld der Basisdatei!");
  EXPECT_EQ(readBytes(base), before);
  EXPECT_EQ(readBytes(path("basis.prm")), paramsBefore);
  EXPECT_TRUE(strays().empty());
}

TEST_F(SyncAddTest, SortErrorsLeaveEverythingAsItWas) {
  struct Case {
    std::vector<std::string> base, other;
    const char* message;
  };
  // Keys must rise strictly: a repeated base key, a falling key in the other file and a repeated
  // key in the other file each stop with the error for their own file.
  const std::vector<Case> cases = {
      {{"1a", "1b"}, {"1x"}, "error: Sortierfolgefehler in Basisdatei!"},
      {{"1a", "2b"}, {"2x", "1y"}, "error: Sortierfolgefehler in Importdatei!"},
      {{"1a", "2b"}, {"2x", "2y"}, "error: Sortierfolgefehler in Importdatei!"},
  };
  for (const Case& c : cases) {
    makeStudy(base, {{"KEY", 1, 1}, {"A", 2, 1}}, c.base);
    makeStudy(other, {{"K", 1, 1}, {"B", 2, 1}}, c.other);
    const std::string before = readBytes(base);
    ui.messages.clear();
    EXPECT_EQ(add(1, 1).outcome, SyncAddResult::Outcome::SortError);
    EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(readBytes(base), before);
    // basis.db1 is not created when the addition stops.
    EXPECT_FALSE(std::filesystem::exists(path("basis.db1")));
    EXPECT_TRUE(strays().empty());
  }
}

TEST_F(SyncAddTest, StructureEndingAt7800LeavesTwentyOnePositions) {
  // Z> ends at 7800; P and Q fit in 7801..7818, but R's nine characters would go past 7821. R is
  // therefore left out of the structure, while its first three characters, rrr, still end the
  // record at 7821.
  std::string baseRecord = "  1" + std::string(7737, ' ') + std::string(60, 'z');  // Z> at 7741..7800
  std::string otherRecord = "  1" + std::string(9, 'p') + std::string(9, 'q') + std::string(9, 'r');
  makeStudy(base, {{"KEY", 1, 3}, {"Z>", 7741, 60}}, {baseRecord});
  makeStudy(other, {{"K", 1, 3}, {"P", 4, 9}, {"Q", 13, 9}, {"R", 22, 9}}, {otherRecord});
  const SyncAddResult result = add(1, 1);
  ASSERT_EQ(result.outcome, SyncAddResult::Outcome::Done);
  EXPECT_EQ(result.added, (std::vector<std::string>{"P         ", "Q         "}));
  EXPECT_EQ(result.leftOut, (std::vector<std::string>{"R         "}));
  const std::vector<std::string> records = recordsOf(base);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], baseRecord + std::string(9, 'p') + std::string(9, 'q') + "rrr");
  EXPECT_EQ(records[0].size(), 7821u);
}

TEST_F(SyncAddTest, RefusalsChangeNothing) {
  // T> and K differ in data type, so the key pair 2 and 1 is refused.
  makeStudy(base, {{"KEY", 1, 1}, {"T>", 2, 1}}, {"1a"});
  makeStudy(other, {{"K", 1, 1}, {"B", 2, 1}}, {"1x"});
  params.setFileName(path("basis.prm"));
  params.read(params.fileName());
  {
    TImpO imp(ui, params, base);
    ASSERT_TRUE(imp.setOtherFile(other));
    EXPECT_FALSE(imp.setKeys(2, 1));
    EXPECT_EQ(ui.messages.back(),
              std::string("error: ") + std::string("Ordungsbegriffe müssen vom gleichen Datentyp sein!"_w));
  }
  // The symlink, the hard link with its .dt2 name and the ./ path all name the base file, and each
  // one is refused as the other file.
  ASSERT_EQ(::symlink(base.c_str(), path("link.dt1").c_str()), 0);
  ASSERT_EQ(::link(base.c_str(), path("hard.dt2").c_str()), 0);
  for (const std::string& self : {base, path("link.dt1"), path("hard.dt2"), path("./basis.dt1")}) {
    TImpO imp(ui, params, base);
    EXPECT_FALSE(imp.setOtherFile(self)) << self;
    EXPECT_EQ(ui.messages.back(), "error: Import-Datei = aktuelle Datei unzulässig!"_w);
  }
  // A study that holds only its key has nothing to add.
  makeStudy(path("eine.dt1"), {{"K", 1, 1}}, {"1"});
  TImpO imp(ui, params, base);
  EXPECT_FALSE(imp.setOtherFile(path("eine.dt1")));
  EXPECT_EQ(ui.messages.back(), "error: Nicht genügend Variablen!"_w);
  // An empty base file fails the first check.
  writeBytes(base, "");
  TImpO empty(ui, params, base);
  EXPECT_FALSE(empty.checkBaseFile());
  EXPECT_EQ(ui.messages.back(), "error: Datei ist leer (oder nicht vorhanden)");
}

TEST_F(SyncAddTest, FailedWriteLeavesBothFilesAsTheyWere) {
  std::vector<std::string> records;
  // 200 records with keys 1 to 200, right-aligned in three characters; both files share them, so
  // every record joins until the injected failure at failWriteAt = 100.
  for (int k = 1; k <= 200; ++k)
    records.push_back(std::string(3 - std::to_string(k).size(), ' ') + std::to_string(k) + "a");
  makeStudy(base, {{"KEY", 1, 3}, {"A", 4, 1}}, records);
  makeStudy(other, {{"K", 1, 3}, {"B", 4, 1}}, records);
  const std::string before = readBytes(base);
  const std::string paramsBefore = readBytes(path("basis.prm"));
  SyncAddOptions options;
  options.failWriteAt = 100;
  const SyncAddResult result = add(1, 1, options);
  EXPECT_EQ(result.outcome, SyncAddResult::Outcome::Failed);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_NE(ui.messages.back().find("Schreibfehler!"), std::string::npos);
  EXPECT_EQ(readBytes(base), before);
  EXPECT_EQ(readBytes(path("basis.prm")), paramsBefore);
  // The structure in memory keeps its two variables after the failure.
  EXPECT_EQ(params.variableCount(), 2);
  EXPECT_TRUE(strays().empty());
}

TEST_F(SyncAddTest, DuplicateNamesAreMadeUnique) {
  makeStudy(base, {{"KEY", 1, 1}, {"A", 2, 1}}, {"1a"});
  makeStudy(other, {{"K", 1, 1}, {"A", 2, 1}}, {"1x"});
  const SyncAddResult result = add(1, 1);
  ASSERT_EQ(result.outcome, SyncAddResult::Outcome::Done);
  // The other file's A clashes with the base A and becomes A_1, padded to ten like every stored
  // name, and no message is shown.
  EXPECT_EQ(result.added, (std::vector<std::string>{"A_1       "}));
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace veltrix
