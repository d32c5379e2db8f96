// The commands with their dialogs: the synchronous addition (two key lists, the file selection and the
// progress box of a large file) and the group extraction (group list, output file refused and asked
// again).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/win1252.h"
#include "core/datafile/params.h"
#include "core/datafile/stat_record.h"
#include "core/groups/group_language.h"
#include "core/io/export.h"
#include "core/io/sync_add.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir_test.h"

namespace veltrix {
namespace {

using namespace veltrix::literals;
using test::ScriptedUi;

// Fixture whose helper writes the parameter file of a study into the temporary directory.
class DialogPathsTest : public test::TempDirTest {
 protected:
  DialogPathsTest() : TempDirTest("veltrix-io-dialogs") {}

  // Lays the variables end to end from position 1, each starting where the last one ended: {KEY,
  // 3}, {A, 2} gives KEY at 1 and A at 4. ASSERT_TRUE in this void helper only leaves the helper,
  // so the calling test goes on after a failed write.
  void makeParams(TParams& p, const std::string& name, const std::vector<std::pair<std::string, int>>& vars) {
    p.setFileName(path(name));
    p.setVariableCount(static_cast<int>(vars.size()));
    int position = 1;
    for (std::size_t i = 0; i < vars.size(); ++i) {
      p.putVariable(static_cast<int>(i) + 1, vars[i].first, position, vars[i].second);
      position += vars[i].second;
    }
    ASSERT_TRUE(p.write());
  }
};

TEST_F(DialogPathsTest, AdditionAsksForBothKeysAndTheFileAndShowsProgress) {
  ScriptedUi ui;
  TParams base(ui);
  TParams other(ui);
  makeParams(base, "b.prm", {{"KEY", 3}, {"A", 2}});
  makeParams(other, "z.prm", {{"X", 1}, {"K", 3}});
  std::string records;
  std::string others;
  // 120 lines per file, each 8 bytes with CR LF and the key right-aligned in three characters (7
  // becomes "  7"): 960 bytes per file.
  for (int k = 1; k <= 120; ++k) {
    std::string key = std::to_string(k);
    key.insert(0, 3 - key.size(), ' ');
    records += "1" + key + "ab\r\n";
    others += "1x" + key + "\r\n";
  }
  writeBytes(path("b.dt1"), records);
  writeBytes(path("z.dt1"), others);
  std::string caption;
  caption += "KVT-Datei synchron hinzufügen"_w;
  // The script follows the order in which the command asks: the base key list is answered with
  // entry 0, the file dialog with z.dt1, then that file's key list with entry 1.
  ui.expectList(caption, 0)
      .expectFile("Synchron hinzuzufügende KVT-Datei (*.dt*) auswählen"_w, path("z.dt1"))
      .expectList(caption, 1);
  SyncAddOptions options;
  options.progressBytes = 100;  // the file has 960 bytes
  TImpO imp(ui, base, path("b.dt1"), options);
  const SyncAddResult result = imp.AddFileSynchronously();
  ASSERT_EQ(result.outcome, SyncAddResult::Outcome::Done);
  EXPECT_TRUE(ui.allPlayed());
  EXPECT_EQ(ui.lastList().label, "Ordnungsbegriff in Zusatzdatei " + fileNameForDisplay(path("z.dt1")));
  EXPECT_EQ(result.joined, 120);
  // The count every 50 records: 50 and 100.
  EXPECT_EQ(ui.cancelValues(), (std::vector<double>{50, 100}));
  EXPECT_EQ(ui.events().front(), "cancel open: " + caption);
  // K is the key and is not added, so only X joins; KEY and A fill 1..5, which puts X at 6.
  EXPECT_EQ(base.variableCount(), 3);
  EXPECT_EQ(base.getVariable(3).position, 6);
}

TEST_F(DialogPathsTest, GroupExtractionRefusesTheCurrentFileAndAsksAgain) {
  ScriptedUi ui;
  TParams params(ui);
  makeParams(params, "s.prm", {{"A", 3}, {"B", 2}});
  const GroupCompileResult compiled = CompileGroupDefinition(params, {"A : 2,-,3"}, "Mitte", "M");
  ASSERT_TRUE(compiled.ok);
  GroupRecord group = compiled.record;
  group[0] = 1;
  params.putGroup(1, group);
  writeBytes(path("s.dt1"), "1  1ab\r\n1  2cd\r\n1  3ef\r\n1  4gh\r\n");
  std::string title;
  title += "Gruppe extrahieren - Ausgabedatei auswählen oder neu vorgeben (neuer Dateiname)"_w;
  // The group list is answered with 1; the current file offered as output is refused with the
  // error, and the same file dialog comes back once more for g.dt1.
  ui.expectList("Gruppe extrahieren", 1)
      .expectFile(title, path("s.dt1"))
      .expectError("Ausgabe-Datei = aktuelle Datei unzulässig !"_w)
      .expectFile(title, path("g.dt1"));
  TExpO exp(ui, params, path("s.dt1"), ExportMode::Group);
  const ExportResult result = exp.ExportFile([](TExpO&) { return std::optional<std::vector<int>>(); });
  ASSERT_EQ(result.outcome, ExportResult::Outcome::Done);
  EXPECT_TRUE(ui.allPlayed());
  // Only the records whose A lies in 2..3 are copied, their lines unchanged.
  EXPECT_EQ(readBytes(path("g.dt1")), "1  2cd\r\n1  3ef\r\n");
  EXPECT_EQ(ui.lastList().label, "Gruppe für Extraktion auswählen :"_w);
  EXPECT_EQ(ui.lastList().helpNumber, 17500);
}

}  // namespace
}  // namespace veltrix
