/*
 * Tests CommandDispatcher, which takes a menu choice (handler and code), runs the owner callback
 * registered for it with setOwner, records the code in GlobalState and reports file changes
 * through the setOnChange callback. ScriptedUi counts beeps and checks scripted error boxes and
 * confirmations in order. Unowned commands beep. Commands whose route needs a file refuse when
 * none is selected. Writing commands are refused while another process holds the study lock.
 * Nothing runs while the ui's ready flag is clear.
 */
#include "core/shell/dispatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/base/win1252.h"
#include "core/datafile/file_lock.h"
#include "core/shell/global_state.h"
#include "tests/support/scripted_ui.h"

namespace veltrix {
namespace {

using namespace veltrix::literals;

// Keeps only main-menu items with a nonzero code, so the loops below dispatch nothing but coded
// entries.
std::vector<MenuItem> codedEntries() {
  std::vector<MenuItem> entries;
  for (const MenuItem& item : MainMenuItems())
    if (item.code != 0) entries.push_back(item);
  return entries;
}

TEST(Dispatch, WithoutAnyOwnerEveryCommandBeepsOrAsksForAFile) {
  int fileMessages = 0;
  // Each item gets a fresh ui, state and dispatcher, so the beep count and commandCode start from
  // zero for every entry.
  for (const MenuItem& item : codedEntries()) {
    SCOPED_TRACE(std::to_string(item.code) + " " + win1252ToUtf8(item.caption));
    test::ScriptedUi ui;
    GlobalState state(ui);
    CommandDispatcher dispatcher(state);
    // For a route that needs a file, the error box is scripted before dispatch; that box supplies
    // the single expected beep instead of the unowned-command beep.
    const bool needsFile = RouteOf(item.handler, item.code).needsFile;
    if (needsFile) {
      ui.expectError("Keine Datei ausgewählt"_w);
      ++fileMessages;
    }
    dispatcher.choose(item.handler, item.code);
    EXPECT_EQ(ui.beeps(), 1) << "the error box beeps, an unowned command beeps";
    if (needsFile) {
      EXPECT_EQ(state.commandCode, 0) << "a refused command is not recorded";
    }
  }
  // Hand count of the file-bound entries: data entry, manipulation, sorting, synchronous addition,
  // the two extractions and the structure rebuild (7), the analyses (25), groups, the structure menu
  // (3) and the error levels.
  EXPECT_EQ(fileMessages, 7 + 25 + 1 + 3 + 1);
}

TEST(Dispatch, WithAFileUnownedCommandsOnlyBeep) {
  test::ScriptedUi ui;
  GlobalState state(ui);
  state.currentFile = "/tmp/a.dt1";
  CommandDispatcher dispatcher(state);
  // With a file selected and no owner registered, no error box is scripted, so the total must be
  // exactly one beep per coded entry.
  for (const MenuItem& item : codedEntries()) dispatcher.choose(item.handler, item.code);
  EXPECT_EQ(ui.beeps(), static_cast<int>(codedEntries().size()));
}

TEST(Dispatch, OwnersRunWithTheRecordedCodeAndReportChanges) {
  test::ScriptedUi ui;
  GlobalState state(ui);
  state.currentFile = "/tmp/a.dt1";
  CommandDispatcher dispatcher(state);
  std::vector<std::string> calls;
  dispatcher.setOnChange(
      [&](bool structureEntry) { calls.push_back(structureEntry ? "change+entry" : "change"); });
  // Reads commandCode inside the callback to show that the code is recorded before the owner runs.
  dispatcher.setOwner(CommandOwner::Sorting, [&] {
    calls.push_back("sort " + std::to_string(state.commandCode));
    return true;  // the sorted file replaced the statistics file
  });
  dispatcher.setOwner(CommandOwner::Analysis, [&] {
    calls.push_back("analysis " + std::to_string(state.commandGroup) + "/" +
                    std::to_string(state.commandVariant));
    return true;  // analyses never change the file
  });
  dispatcher.setOwner(CommandOwner::Structure, [&] { return false; });
  dispatcher.setOwner(CommandOwner::PathPreset, [&] { return true; });

  dispatcher.choose(MenuHandler::Datei, 1500);
  dispatcher.choose(MenuHandler::Analyse, 19);
  dispatcher.choose(MenuHandler::Struct, 4060);  // reports no change
  dispatcher.choose(MenuHandler::Datei, 1700);   // the path preset never reports one
  // Traced: 1500 runs Sorting with code 1500, and its true result reports a change with
  // structureEntry set. Code 19 splits into group 1 and variant 9, and Analysis's true result
  // reports nothing. Structure's false reports nothing, and PathPreset's true is ignored. The last
  // choice, 1700, leaves group 170.
  EXPECT_EQ(calls, (std::vector<std::string>{"sort 1500", "change+entry", "analysis 1/9"}));
  EXPECT_EQ(state.commandCode, 1700);
  EXPECT_EQ(state.commandGroup, 170);
  EXPECT_EQ(ui.beeps(), 0);
}

TEST(Dispatch, TheManipulationSaysWhetherTheFileChanged) {
  test::ScriptedUi ui;
  GlobalState state(ui);
  state.currentFile = "/tmp/a.dt1";
  CommandDispatcher dispatcher(state);
  std::vector<std::string> calls;
  dispatcher.setOnChange(
      [&](bool structureEntry) { calls.push_back(structureEntry ? "change+entry" : "change"); });
  bool ran = false;  // a cancelled editor or group choice runs nothing
  dispatcher.setOwner(CommandOwner::Manipulation, [&] {
    calls.push_back("manip " + std::to_string(state.commandCode));
    return ran;
  });
  // The first run returns false, so only the owner's own entry appears; the second run adds the
  // change+entry report.
  dispatcher.choose(MenuHandler::Datei, 1400);
  ran = true;
  dispatcher.choose(MenuHandler::Datei, 1400);
  EXPECT_EQ(calls, (std::vector<std::string>{"manip 1400", "manip 1400", "change+entry"}));
}

TEST(Dispatch, TheSortSaysWhetherTheFileChanged) {
  test::ScriptedUi ui;
  GlobalState state(ui);
  state.currentFile = "/tmp/a.dt1";
  CommandDispatcher dispatcher(state);
  int changes = 0;
  // Weights 10 for a structure-entry report and 1 otherwise, so a final 10 means exactly one
  // report, with structureEntry set.
  dispatcher.setOnChange([&](bool structureEntry) { changes += structureEntry ? 10 : 1; });
  bool sorted = false;  // a cancelled variable choice or sort leaves the file as it was
  dispatcher.setOwner(CommandOwner::Sorting, [&] { return sorted; });
  dispatcher.choose(MenuHandler::Datei, 1500);
  EXPECT_EQ(changes, 0);
  sorted = true;
  dispatcher.choose(MenuHandler::Datei, 1500);
  EXPECT_EQ(changes, 10);
}

TEST(Dispatch, AWriterIsKeptOutWhileAnotherHoldsTheStudy) {
  // The process id in the directory name keeps concurrent test processes from sharing a lock file.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("veltrix-dispatch-lock-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "a.dt1").string();
  std::ofstream(file) << "1x\r\n";
  test::ScriptedUi ui;
  GlobalState state(ui);
  state.currentFile = file;
  CommandDispatcher dispatcher(state);
  std::vector<std::string> calls;
  dispatcher.setOwner(CommandOwner::DataEntry, [&] {
    // While the entry window is open, a second writer finds the study locked by it.
    StudyLock second;
    EXPECT_EQ(second.tryLock(file, "veltrix-batch sort"), StudyLock::Outcome::Busy);
    // The holder record names the dispatcher's own command text and this process, showing the
    // dispatcher took the lock for data entry.
    EXPECT_EQ(second.holder().command, "Veltrix, Dateneingabe");
    EXPECT_EQ(second.holder().processId, static_cast<long>(::getpid()));
    calls.push_back("entry");
    return false;
  });
  dispatcher.setOwner(CommandOwner::Analysis, [&] { return calls.push_back("analysis"), false; });
  dispatcher.setOwner(CommandOwner::Sorting, [&] { return calls.push_back("sort"), true; });

  // Data entry runs and returns false; its lock must be released afterwards, or the batch lock
  // below could not be taken.
  dispatcher.choose(MenuHandler::Datei, 1200);
  {
    StudyLock batch;
    ASSERT_EQ(batch.tryLock(file, "veltrix-batch sort"), StudyLock::Outcome::Locked);
    // The message carries the holder's command and process id; both are this process's here
    // because the batch lock is taken in-process.
    ui.expectError(fileNameForDisplay(file) +
                   std::string(": Datei ist gesperrt, sie wird gerade geändert "_w) +
                   "(veltrix-batch sort, Prozess " + std::to_string(::getpid()) +
                   std::string("). Bitte später noch einmal versuchen."_w));
    dispatcher.choose(MenuHandler::Datei, 1500);  // refused: the sort does not run
    dispatcher.choose(MenuHandler::Analyse, 19);  // a reader runs
  }
  // Leaving the scope destroys batch, which frees the study, so the same sort now runs.
  dispatcher.choose(MenuHandler::Datei, 1500);  // released: it runs
  EXPECT_EQ(calls, (std::vector<std::string>{"entry", "analysis", "sort"}));
  // Confirms the lock error box was actually shown, not merely scripted.
  EXPECT_TRUE(ui.allPlayed());
  std::filesystem::remove_all(dir);
}

TEST(Dispatch, NothingHappensWhileTheReadyFlagIsClear) {
  test::ScriptedUi ui;
  GlobalState state(ui);
  CommandDispatcher dispatcher(state);
  bool ran = false;
  dispatcher.setOwner(CommandOwner::PathPreset, [&] { return ran = true; });
  // A clear ready flag stops dispatch before routing: no owner runs, no file message, no beep, and
  // commandCode stays 0.
  ui.flags().ready = false;
  dispatcher.choose(MenuHandler::Datei, 1700);
  dispatcher.choose(MenuHandler::Datei, 1500);  // no file message either
  EXPECT_FALSE(ran);
  EXPECT_EQ(ui.beeps(), 0);
  EXPECT_EQ(state.commandCode, 0);
}

// No file is selected, yet the path preset runs. The Help handler's code 101 reaches HelpContents,
// so routing depends on the handler as well as the code.
TEST(Dispatch, ThePathPresetNeedsNoFileAndHelpCodesAreTheirOwn) {
  test::ScriptedUi ui;
  GlobalState state(ui);
  CommandDispatcher dispatcher(state);
  std::string ran;
  dispatcher.setOwner(CommandOwner::PathPreset, [&] { return ran += "path ", false; });
  dispatcher.setOwner(CommandOwner::HelpContents, [&] { return ran += "contents ", false; });
  dispatcher.setOwner(CommandOwner::Analysis, [&] { return ran += "analysis ", false; });
  dispatcher.choose(MenuHandler::Datei, 1700);
  dispatcher.choose(MenuHandler::Help, 101);  // not the analysis 101
  EXPECT_EQ(ran, "path contents ");
}

}  // namespace
}  // namespace veltrix
