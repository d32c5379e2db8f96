/*
 * Checks the export command TExpO and RetargetGroup. RetargetGroup rewrites the variable positions
 * held in a group record to where the chosen variables land in the new file, and it drops
 * definitions that name an unchosen variable or run past the record. A TExpO is built for one mode
 * and is then given checkFile, a selection or a group, and an output before run. The tests compare
 * the bytes written and the new parameter file, and check refused output names and that a failed
 * write leaves nothing behind.
 */
#include "core/io/export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/datafile/params.h"
#include "core/groups/group_language.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir_test.h"

namespace veltrix {
namespace {

using test::RecordingUi;

// A at 1 (3), B at 5 (2), C at 8 (3), T> at 12 (4).
class ExportTest : public test::TempDirTest {
 protected:
  ExportTest() : TempDirTest("veltrix-export") {}

  // The base SetUp runs first so that the temporary directory exists before s.dt1 is written.
  // Record 3 ends after C, which leaves T> empty.
  void SetUp() override {
    TempDirTest::SetUp();
    params.setFileName(path("s.prm"));
    params.setVariableCount(4);
    params.putVariable(1, "A", 1, 3);
    params.putVariable(2, "B", 5, 2);
    params.putVariable(3, "C", 8, 3);
    params.putVariable(4, "T>", 12, 4);
    writeBytes(path("s.dt1"), "1  1 b1   5 abc\r\n1  2 b2  10 def\r\n1  3 b3   2\r\n");
  }

  // Compiles one definition line against params and sets byte 0 to 1 before returning; a compile
  // error fails the test, but the record is still returned.
  GroupRecord group(const std::string& line) {
    const GroupCompileResult compiled = CompileGroupDefinition(params, {line}, "G", "G");
    EXPECT_TRUE(compiled.ok) << compiled.message;
    GroupRecord record = compiled.record;
    record[0] = 1;
    return record;
  }

  // The order of the indexes decides the order of the entries, and so their new positions.
  std::vector<ExportEntry> entries(const std::vector<int>& indexes) {
    std::vector<ExportEntry> out;
    for (const int i : indexes) {
      const VariableEntry v = params.getVariable(i);
      out.push_back({v.name, v.position, v.typeByte});
    }
    return out;
  }

  std::vector<std::string> leftovers() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m_dir)) {
      const std::string name = e.path().filename().string();
      // The lock file of the output study stays, as every study's does.
      if (name != "s.dt1" && name != "s.prm" && e.path().extension() != ".lck") names.push_back(name);
    }
    return names;
  }

  RecordingUi ui;
  TParams params{ui};
};

TEST_F(ExportTest, GroupsFollowTheirVariablesToTheNewPositions) {
  // B and A chosen in this order: B at 1, A at 3.
  const std::vector<ExportEntry> chosen = entries({2, 1});
  const std::vector<int> positions = {1, 3};
  GroupRecord onA = group("A : 1,-,5");
  // A, chosen second, moves to position 3 as given by the positions list.
  ASSERT_TRUE(RetargetGroup(onA, chosen, positions));
  // Head byte 1 (one variable), then position 3 (little-endian) and type byte 3.
  EXPECT_EQ(onA[47], 1);
  EXPECT_EQ(onA[48], 3);
  EXPECT_EQ(onA[49], 0);
  EXPECT_EQ(onA[50], 3);
  GroupRecord onDsnr = group("*DSNR : 1,-,5");
  const GroupRecord before = onDsnr;
  EXPECT_TRUE(RetargetGroup(onDsnr, chosen, positions));
  EXPECT_EQ(onDsnr, before);
  GroupRecord onC = group("C : 1,-,5");
  // C is not among the chosen variables, so the call fails and byte 47 is zeroed, which empties
  // the definition.
  EXPECT_FALSE(RetargetGroup(onC, chosen, positions));
  EXPECT_EQ(onC[47], 0);
  GroupRecord twoLines = group("A,B : 1");
  EXPECT_TRUE(RetargetGroup(twoLines, chosen, positions));
  EXPECT_EQ(twoLines[48], 3);  // A
  EXPECT_EQ(twoLines[51], 1);  // B
}

TEST_F(ExportTest, DamagedDefinitionsAreDroppedWithoutReadingPastThem) {
  const std::vector<ExportEntry> chosen = entries({1});
  GroupRecord damaged{};
  damaged[0] = 1;
  // Terms of 6 bytes on A without values, one after another to the end: no terminating zero.
  for (int p = 47; p + 6 <= 512; p += 6) {
    damaged[p] = 1;
    damaged[p + 1] = 1;
    damaged[p + 3] = 3;
  }
  damaged[509] = damaged[510] = damaged[511] = 1;  // a term begun in the last three bytes
  // The terms fill 47..508 (p runs up to 503), so only the partial term at 509 follows; the call
  // must fail and empty the definition rather than read beyond byte 511.
  EXPECT_FALSE(RetargetGroup(damaged, chosen, {1}));
  EXPECT_EQ(damaged[47], 0);
  GroupRecord allOnes{};
  allOnes.fill(0xFF);
  EXPECT_FALSE(RetargetGroup(allOnes, chosen, {1}));
  GroupRecord countsPastTheEnd{};
  countsPastTheEnd[0] = 1;
  countsPastTheEnd[47] = 1;
  countsPastTheEnd[48] = 1;
  countsPastTheEnd[50] = 3;
  countsPastTheEnd[51] = 63;  // 63 values of 6 bytes and
  countsPastTheEnd[52] = 60;  // 60 ranges of 12 bytes: beyond the 465 bytes
  // 63 * 6 + 60 * 12 = 1098 bytes, against the 465 bytes from byte 47 to the end.
  EXPECT_FALSE(RetargetGroup(countsPastTheEnd, chosen, {1}));
}

TEST_F(ExportTest, VariableExtractionPacksFromPositionOne) {
  params.putGroup(1, group("C : 1,-,5"));
  params.putGroup(2, group("A : 2"));
  TExpO exp(ui, params, path("s.dt1"), ExportMode::Variables);
  ASSERT_TRUE(exp.checkFile());
  exp.setSelection({3, 1, 3, 4});  // C twice: taken once
  ASSERT_EQ(exp.selection().size(), 3u);
  ASSERT_TRUE(exp.setOutput(path("n.dt1"), true));
  const ExportResult result = exp.run();
  ASSERT_EQ(result.outcome, ExportResult::Outcome::Done);
  // C, A and T> are packed at 1, 4 and 7 in the chosen order; the third record has no T> value.
  EXPECT_EQ(readBytes(path("n.dt1")), "1  5  1abc\r\n1 10  2def\r\n1  2  3\r\n");
  TParams created(ui);
  created.read(path("n.prm"));
  ASSERT_EQ(created.variableCount(), 3);
  EXPECT_EQ(created.getVariable(2).name, "A         ");
  EXPECT_EQ(created.getVariable(2).position, 4);
  EXPECT_EQ(created.getVariable(3).typeByte, 128 + 4);
  EXPECT_EQ(created.getVariable(3).position, 7);
  // The groups are retargeted too: group 1 on C now reads position 1, and group 2 on A reads
  // position 4.
  EXPECT_EQ(created.getGroup(1)[48], 1);  // C now at 1
  EXPECT_EQ(created.getGroup(2)[48], 4);  // A now at 4
  EXPECT_TRUE(result.undefinedGroups.empty());
}

TEST_F(ExportTest, GroupExtractionWritesTheMembersUnchanged) {
  params.putGroup(1, group("C : 1,-,5"));
  // Group 1 keeps the records whose C lies in 1..5 (5 and 2, not 10); group 0 copies every record.
  for (const auto& [g, expected] : std::vector<std::pair<int, std::string>>{
           {1, "1  1 b1   5 abc\r\n1  3 b3   2\r\n"},
           {0, "1  1 b1   5 abc\r\n1  2 b2  10 def\r\n1  3 b3   2\r\n"}}) {
    TExpO exp(ui, params, path("s.dt1"), ExportMode::Group);
    ASSERT_TRUE(exp.checkFile());
    ASSERT_TRUE(exp.setGroup(g));
    ASSERT_TRUE(exp.setOutput(path("g.dt1"), false));
    ASSERT_EQ(exp.run().outcome, ExportResult::Outcome::Done);
    EXPECT_EQ(readBytes(path("g.dt1")), expected) << g;
    EXPECT_FALSE(std::filesystem::exists(path("g.prm")));
  }
  TExpO undefined(ui, params, path("s.dt1"), ExportMode::Group);
  // No group is stored at 9, so it cannot be chosen.
  EXPECT_FALSE(undefined.setGroup(9));
}

TEST_F(ExportTest, AFailedExportLeavesNoOutput) {
  for (const ExportMode mode :
       {ExportMode::Group, ExportMode::Variables, ExportMode::DBase, ExportMode::Dif}) {
    ExportOptions options;
    // Writing fails at 20 in each mode; exactly one message must follow, and no output file may
    // remain.
    options.failWriteAt = 20;
    TExpO exp(ui, params, path("s.dt1"), mode, options);
    exp.setSelection({1, 2, 3, 4});
    ASSERT_TRUE(exp.setOutput(path("out.dt1"), false));
    ui.messages.clear();
    EXPECT_EQ(exp.run().outcome, ExportResult::Outcome::Failed) << static_cast<int>(mode);
    EXPECT_EQ(ui.messages.size(), 1u);
    // gtest streams the message only on failure, so front() is reached only when the list is not
    // empty.
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
  }
}

TEST_F(ExportTest, RefusedOutputs) {
  TExpO group(ui, params, path("s.dt1"), ExportMode::Group);
  EXPECT_FALSE(group.setOutput(path("s.dt1"), false));
  EXPECT_EQ(ui.messages.back(), "error: Ausgabe-Datei = aktuelle Datei unzul\xe4ssig !");
  TExpO vars(ui, params, path("s.dt1"), ExportMode::Variables);
  EXPECT_FALSE(vars.setOutput(path("s.dt2"), false));
  EXPECT_EQ(ui.messages.back(), "error: Dateien vom Typ s.dt* sind nicht erlaubt!");
  // Another name whose parameter file is the current one: a link to it.
  ASSERT_TRUE(params.write());
  // t.prm resolves to s.prm, so variables mode treats t.dt1 like another s.dt* file, while group
  // mode, which writes no parameter file in these tests, accepts it.
  std::filesystem::create_symlink(path("s.prm"), path("t.prm"));
  EXPECT_FALSE(vars.setOutput(path("t.dt1"), false));
  EXPECT_EQ(ui.messages.back(), "error: Dateien vom Typ s.dt* sind nicht erlaubt!");
  EXPECT_TRUE(group.setOutput(path("t.dt1"), false));
}

}  // namespace
}  // namespace veltrix
