/*
 * Exercises the record-entry window model against a small study file written into a temporary
 * directory, with a scripted user interface that plays the answers to each confirmation, value or
 * list dialog and records the events shown. Each test builds the raw record lines byte for byte,
 * drives the model through open, field moves, edits, record moves, undo, cancel, delete, print and
 * close, and then compares the bytes the model left in the statistics file and in its backup. An
 * optional entry-check file adds value checks to some fields. Every model must be opened before
 * use and closed at the end, and close only succeeds once no pending field or record is refused or
 * unsaved.
 */
#include "core/entry/input_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/win1252.h"
#include "core/datafile/params.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir_test.h"

namespace veltrix {
namespace {

using namespace veltrix::literals;
using test::ScriptedUi;

// One physical line as the statistics file holds it: the line-number character (48 + k), the data
// without trailing blanks, CR LF.
std::string Line(int k, std::string data) {
  while (!data.empty() && data.back() == ' ') data.pop_back();
  // The character 48 + k is the digit k, so Line(1, "  1  ") gives "1  1\r\n": trailing blanks go,
  // inner blanks stay.
  return std::string(1, static_cast<char>(48 + k)) + data + "\r\n";
}

// Line 1 of a record of the study below: NR (1..3), GEWICHT (4..7), ANZAHL (8..12), DATUM (13..22),
// GESCHL> (23); BEMERK> (80..99) is on line 2.
std::string Record(const std::string& nr, const std::string& gewicht, const std::string& anzahl,
                   const std::string& datum, const std::string& geschl) {
  // The widths 3, 4, 5, 10 and 1 add up to 23 characters, the end of GESCHL>; each piece must
  // already have its field's width or later fields slip.
  return Line(1, nr + gewicht + anzahl + datum + geschl);
}

const std::string kRecord1 = Record("  1", "  70", "    3", "01.02.2000", "M");
const std::string kRecord2 = Record("  2", "  81", "   12", "15.06.2000", "W");
// Blank ANZAHL and DATUM stay in the line because GESCHL> "M" follows them, so nothing of the
// blanks is trailing.
const std::string kRecord3 = Record("  3", "  65", "     ", "          ", "M");
// Expected after the last record whenever the model has written the file; tests where nothing is
// saved expect the file without it.
constexpr char kEndMark = '\x1a';

// An entry of the entry-check file: position (16 bits, little-endian), type byte, kind, 20 bytes.
std::string CheckEntry(int position, int typeByte, char kind, const std::string& text) {
  std::string entry;
  entry += static_cast<char>(position & 0xff);
  entry += static_cast<char>((position >> 8) & 0xff);
  entry += static_cast<char>(typeByte);
  entry += kind;
  entry += text;
  // Pads or truncates to 4 header bytes plus 20 text bytes; the date entry's text is exactly two
  // 10-character dates.
  entry.resize(24, ' ');
  return entry;
}

// Each test gets its own temporary directory, so files written by one test never reach another.
class InputModelTest : public test::TempDirTest {
 protected:
  InputModelTest() : TempDirTest("veltrix-input-model") {}

  void SetUp() override {
    TempDirTest::SetUp();
    statFile = path("studie.dt1");
    backupFile = path("studie.db1");
    // Arguments are index, name, start position and width; the starts and widths match the slices
    // that Record concatenates.
    params.putVariable(1, "NR", 1, 3);
    params.putVariable(2, "GEWICHT", 4, 4);
    params.putVariable(3, "ANZAHL", 8, 5);
    params.putVariable(4, "DATUM", 13, 10);
    params.putVariable(5, "GESCHL>", 23, 1);
    params.putVariable(6, "BEMERK>", 80, 20);
    // FieldMovesFollowTheGrid lowers the count to 5 afterwards, so the model reads the count
    // rather than the highest index put.
    params.setVariableCount(6);
  }

  // ANZAHL whole numbers; DATUM a date of the year 2000; GESCHL "M" or "W".
  void writeChecks() {
    std::string bytes;
    const int units = 3 * 6;
    bytes += static_cast<char>(units);
    bytes += '\0';
    bytes += std::string(128, '\0');
    // Entries sit at the start positions of ANZAHL (8), DATUM (13) and GESCHL> (23); the other
    // variables get no check.
    bytes += CheckEntry(8, 5, 'G', "");
    bytes += CheckEntry(13, 10, 'A', "01.01.200031.12.2000");
    bytes += CheckEntry(23, 0x81, ' ', "M;W");
    writeBytes(EntryCheckFileName(statFile), bytes);
  }

  std::string file() const { return readBytes(statFile); }

  // Counts the progress boxes opened with the given text, to prove that an operation shown in such
  // a box ran, and how often.
  int progressBoxes(std::string_view text) const {
    int count = 0;
    for (const std::string& event : ui.events())
      if (event.starts_with("progress open: ") && event.find(text) != std::string::npos) ++count;
    return count;
  }

  // Declared before params because params is constructed with a reference to ui; swapping the two
  // would hand params an unconstructed object.
  ScriptedUi ui;
  TParams params{ui};
  std::string statFile;
  std::string backupFile;
};

TEST_F(InputModelTest, AStructureWithoutVariablesOpensNoWindow) {
  writeBytes(statFile, kRecord1);
  TParams empty(ui);
  // The scripted ui expects exactly this message; the model must report it and refuse to open.
  ui.expectInformation("Keine Eingabevariablen !");
  InputModel model(empty, ui, statFile, backupFile);
  EXPECT_FALSE(model.open());
  EXPECT_FALSE(model.isOpen());
}

TEST_F(InputModelTest, OpensOnRecordOneWithTheGridOfLabelsAndValues) {
  writeBytes(statFile, kRecord1 + kRecord2 + kRecord3);
  InputModel model(params, ui, statFile, backupFile);
  ASSERT_TRUE(model.open());
  EXPECT_EQ(model.recordNumber(), 1);
  EXPECT_FALSE(model.isNewRecord());
  EXPECT_EQ(model.columns(), 3);
  EXPECT_EQ(model.fieldCount(), 6);
  EXPECT_EQ(model.fieldRows(), 2);
  // Labels carry a leading blank, while values come back trimmed: "  70" reads as "70".
  EXPECT_EQ(model.label(0), " NR");
  EXPECT_EQ(model.label(4), " GESCHL>");
  EXPECT_EQ(model.value(1), "70");
  EXPECT_EQ(model.value(3), "01.02.2000");
  EXPECT_EQ(model.value(5), "");
  EXPECT_EQ(model.currentField(), 0);
  EXPECT_EQ(model.editText(), "1");
  // Variables fill the rows left to right: field 4 is row 2 (row 0 is the heading), variable column 1.
  EXPECT_EQ(model.labelCell(4), (EntryCell{2, 2}));
  // With 3 columns field 4 lies in row 4 / 3 + 1 = 2 and variable column 4 % 3 = 1, whose label
  // cell is column 2 * 1 = 2 and value cell column 3.
  EXPECT_EQ(model.valueCell(4), (EntryCell{2, 3}));
  EXPECT_EQ(model.fieldAt({2, 3}), 4);
  EXPECT_EQ(model.fieldAt({2, 2}), -1);  // a label
  EXPECT_EQ(model.fieldAt({0, 1}), -1);  // the heading row
  EXPECT_EQ(model.fieldAt({3, 1}), -1);  // below the grid
  model.setColumns(2);
  EXPECT_EQ(model.fieldRows(), 3);
  // With 2 columns field 4 moves to row 4 / 2 + 1 = 3 and variable column 0, value cell column 1.
  EXPECT_EQ(model.valueCell(4), (EntryCell{3, 1}));
  model.setColumns(0);
  // Column counts are clamped to 1..3: 0 becomes 1 and 7 becomes 3.
  EXPECT_EQ(model.columns(), 1);
  model.setColumns(7);
  EXPECT_EQ(model.columns(), 3);
  EXPECT_TRUE(model.close());
  // Only moving and looking: close writes nothing.
  EXPECT_FALSE(model.fileChanged());
}

// The field moves over a grid of 5 fields in 2 columns, whose last row holds only field 4:
//   row 1: 0 1    row 2: 2 3    row 3: 4
// Expected fields worked out by hand from the rules of the keys.
TEST_F(InputModelTest, FieldMovesFollowTheGrid) {
  writeBytes(statFile, kRecord1 + kRecord2);
  // Five fields in 2 columns leave the last row with field 4 alone, which gives the edge cases of
  // the vertical moves.
  params.setVariableCount(5);
  enum class Key { Next, Previous, Home, End, Up, Down, PageUp1, PageUp2, PageDown1, PageDown2 };
  struct Case {
    int from;
    Key key;
    int to;
  };
  // Up in the top row stays put but still counts as a move; Down from 3 lands on 4, the only field
  // of the short last row; PageDown2 from 1 would reach row 3, column 1, which is empty, so it
  // ends on 4.
  const std::vector<Case> cases = {
      {2, Key::Next, 3},      {2, Key::Previous, 1},  {3, Key::Home, 0},    {0, Key::End, 4},
      {1, Key::Up, 1},        {3, Key::Up, 1},        {4, Key::Up, 2},      {2, Key::Down, 4},
      {3, Key::Down, 4},      {4, Key::Down, 4},      {0, Key::Down, 2},    {1, Key::PageDown1, 3},
      {1, Key::PageDown2, 4}, {0, Key::PageDown2, 4}, {4, Key::PageUp2, 0}, {3, Key::PageUp1, 1},
      {3, Key::PageUp2, 1},   {4, Key::PageDown2, 4},
  };
  InputModel model(params, ui, statFile, backupFile);
  ASSERT_TRUE(model.open());
  model.setColumns(2);
  for (const Case& c : cases) {
    // Every case starts from a chosen field, so the cases do not depend on each other's order.
    ASSERT_TRUE(model.selectField(c.from));
    bool moved = false;
    switch (c.key) {
      case Key::Next:
        moved = model.nextField();
        break;
      case Key::Previous:
        moved = model.previousField();
        break;
      case Key::Home:
        moved = model.firstField();
        break;
      case Key::End:
        moved = model.lastField();
        break;
      case Key::Up:
        moved = model.fieldUp();
        break;
      case Key::Down:
        moved = model.fieldDown();
        break;
      case Key::PageUp1:
        moved = model.pageUp(1);
        break;
      case Key::PageUp2:
        moved = model.pageUp(2);
        break;
      case Key::PageDown1:
        moved = model.pageDown(1);
        break;
      case Key::PageDown2:
        moved = model.pageDown(2);
        break;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(model.currentField(), c.to) << "from " << c.from << " key " << static_cast<int>(c.key);
    // No move of the grid alone may change the record.
    EXPECT_EQ(model.recordNumber(), 1);
    // Landing on a field loads its stored value as the edit text.
    EXPECT_EQ(model.editText(), model.value(c.to));
  }
  // Clicks: only value cells of fields can be chosen.
  EXPECT_TRUE(model.selectCell({2, 3}));
  EXPECT_EQ(model.currentField(), 3);
  EXPECT_FALSE(model.selectCell({2, 2}));
  EXPECT_FALSE(model.selectCell({0, 1}));
  // Row 3, column 3 would be the value cell of field 5, which does not exist.
  EXPECT_FALSE(model.selectCell({3, 3}));
  EXPECT_EQ(model.currentField(), 3);

  // Past the last field the next record, before the first the previous one.
  ASSERT_TRUE(model.lastField());
  // Leaving the last field moves to field 0 of the next record.
  EXPECT_TRUE(model.nextField());
  EXPECT_EQ(model.recordNumber(), 2);
  EXPECT_EQ(model.currentField(), 0);
  EXPECT_EQ(model.editText(), "2");
  EXPECT_TRUE(model.previousField());
  EXPECT_EQ(model.recordNumber(), 1);
  EXPECT_EQ(model.currentField(), 4);
  ASSERT_TRUE(model.firstField());
  // There is no record before record 1: the move still succeeds and stays on field 0.
  EXPECT_TRUE(model.previousField());  // before record 1 there is none
  EXPECT_EQ(model.recordNumber(), 1);
  EXPECT_EQ(model.currentField(), 0);
  EXPECT_TRUE(model.close());
  EXPECT_FALSE(model.fileChanged());
  // No save took place, so no backup copy was made.
  EXPECT_FALSE(std::filesystem::exists(backupFile));
}

TEST_F(InputModelTest, ADecimalCommaIsStoredAsAPointRightAligned) {
  writeBytes(statFile, kRecord1 + kRecord2);
  InputModel model(params, ui, statFile, backupFile);
  ASSERT_TRUE(model.open());
  ASSERT_TRUE(model.selectField(1));
  model.setEditText("3,5");
  ASSERT_TRUE(model.nextField());
  // GEWICHT is 4 wide, so "3,5" becomes "3.5" padded on the left to " 3.5".
  EXPECT_EQ(model.record().field(4, 4), " 3.5");
  EXPECT_TRUE(model.recordModified());
  EXPECT_EQ(model.currentField(), 2);
  // The file only counts as changed once a record move saves the modified record.
  ASSERT_TRUE(model.stepRecords(1));
  EXPECT_EQ(model.recordNumber(), 2);
  EXPECT_TRUE(model.fileChanged());
  EXPECT_TRUE(model.close());
  EXPECT_EQ(file(), Record("  1", " 3.5", "    3", "01.02.2000", "M") + kRecord2 + kEndMark);
  // The backup holds the file as it was when the window opened.
  EXPECT_EQ(readBytes(backupFile).substr(0, kRecord1.size() + kRecord2.size()), kRecord1 + kRecord2);
}

TEST_F(InputModelTest, AFailedCheckAsksForACorrection) {
  writeChecks();
  writeBytes(statFile, kRecord1 + kRecord2);
  InputModel model(params, ui, statFile, backupFile);
  ASSERT_TRUE(model.open());
  ASSERT_TRUE(model.selectField(2));
  // Yes: the value is refused, the cursor and the typed text stay.
  model.setEditText("12.5");
  // Answering Yes to "Korrektur ?" refuses the value, so nextField fails and nothing moves.
  ui.expectConfirm("nicht ganzzahlig\rKorrektur ?", true);
  EXPECT_FALSE(model.nextField());
  EXPECT_EQ(model.currentField(), 2);
  EXPECT_EQ(model.editText(), "12.5");
  EXPECT_EQ(model.record().field(8, 5), "    3");
  EXPECT_FALSE(model.recordModified());
  // No: the value is taken as entered.
  ui.expectConfirm("nicht ganzzahlig\rKorrektur ?", false);
  EXPECT_TRUE(model.nextField());
  EXPECT_EQ(model.currentField(), 3);
  // Taken as entered, right-aligned to the 5-character width of ANZAHL.
  EXPECT_EQ(model.record().field(8, 5), " 12.5");
  EXPECT_TRUE(model.recordModified());
  // The same text as the field holds is not checked again.
  ASSERT_TRUE(model.selectField(2));
  // Trimmed, " 12.5 " equals the stored value, so no check and no question follow; allPlayed
  // proves no scripted answer was left over.
  model.setEditText(" 12.5 ");
  EXPECT_TRUE(model.nextField());
  ASSERT_TRUE(ui.allPlayed());
  // A text field with its list of allowed texts.
  ASSERT_TRUE(model.selectField(4));
  // "W" is in the list "M;W" of the check entry, so it passes without a question.
  model.setEditText("W");
  EXPECT_TRUE(model.nextField());
  EXPECT_EQ(model.record().field(23, 1), "W");
  EXPECT_TRUE(model.close());
  EXPECT_EQ(file(), Record("  1", "  70", " 12.5", "01.02.2000", "W") + kRecord2 + kEndMark);
}

TEST_F(InputModelTest, BlankingEveryFieldDeletesTheRecordAndTheNextMovesUp) {
  writeBytes(statFile, kRecord1 + kRecord2 + kRecord3);
  InputModel model(params, ui, statFile, backupFile);
  ASSERT_TRUE(model.open());
  ASSERT_TRUE(model.goToRecord(2));
  for (int i = 0; i < model.fieldCount(); ++i) {
    ASSERT_TRUE(model.selectField(i));
    model.setEditText("");
  }
  // Leaving the last field saves the record; with every field blank the save deletes it instead,
  // shown in one progress box.
  ASSERT_TRUE(model.nextField());  // past the last field: the record is saved, and goes
  // Texts with an umlaut go through the _w literal, as every such expected text in these tests
  // does.
  EXPECT_EQ(progressBoxes("Satz wird gelöscht"_w), 1);
  // The record that followed now has number 2 and is the one shown.
  EXPECT_EQ(model.recordNumber(), 2);
  EXPECT_EQ(model.value(0), "3");
  EXPECT_TRUE(model.stepRecords(1));
  // After the deletion two records remain, so one step from record 2 reaches the new record 3.
  EXPECT_TRUE(model.isNewRecord());
  EXPECT_EQ(model.recordNumber(), 3);
  EXPECT_EQ(model.lastRecord(), 2);
  EXPECT_TRUE(model.close());
  EXPECT_TRUE(model.fileChanged());
  EXPECT_EQ(file(), kRecord1 + kRecord3 + kEndMark);
}

TEST_F(InputModelTest, ARecordGrowingToTwoLinesShiftsTheRestOfTheFile) {
  writeBytes(statFile, kRecord1 + kRecord2 + kRecord3);
  InputModel model(params, ui, statFile, backupFile);
  ASSERT_TRUE(model.open());
  ASSERT_TRUE(model.selectField(5));
  model.setEditText("zweite Zeile");
  // Moving away from record 1 saves its new two-line form; the progress box shows that the save
  // happened once.
  ASSERT_TRUE(model.goToLast());
  EXPECT_EQ(model.recordNumber(), 3);
  EXPECT_EQ(model.value(0), "3");
  EXPECT_EQ(progressBoxes("Satz wird gespeichert"), 1);
  ASSERT_TRUE(model.goToFirst());
  EXPECT_EQ(model.value(5), "zweite Zeile");
  EXPECT_TRUE(model.close());
  // Line 2 holds positions 80..158: BEMERK starts at its first character.
  const std::string expected = kRecord1 + Line(2, "zweite Zeile") + kRecord2 + kRecord3 + kEndMark;
  EXPECT_EQ(file(), expected);
}

TEST_F(InputModelTest, TheBackupIsMadeOnceBeforeTheFirstSave) {
  const std::string original = kRecord1 + kRecord2 + kRecord3;
  writeBytes(statFile, original);
  InputModel model(params, ui, statFile, backupFile);
  ASSERT_TRUE(model.open());
  // Moving about writes nothing and copies nothing.
  ASSERT_TRUE(model.goToLast());
  ASSERT_TRUE(model.goToFirst());
  // Moves over unmodified records neither save nor make a backup.
  EXPECT_FALSE(std::filesystem::exists(backupFile));
  ASSERT_TRUE(model.selectField(1));
  model.setEditText("71");
  // The first save makes the backup copy, in a progress box of its own.
  ASSERT_TRUE(model.stepRecords(1));
  EXPECT_TRUE(model.backupMade());
  EXPECT_EQ(progressBoxes("Sicherungskopie wird erstellt"), 1);
  const std::string firstBackup = readBytes(backupFile);
  EXPECT_TRUE(firstBackup.starts_with(original)) << firstBackup;
  // stepRecords kept field 1 as the current field, so this edit goes to GEWICHT of record 2.
  model.setEditText("82");
  ASSERT_TRUE(model.stepRecords(1));
  EXPECT_EQ(progressBoxes("Sicherungskopie wird erstellt"), 1);
  // A second save makes no second copy: the backup keeps the first state.
  EXPECT_EQ(readBytes(backupFile), firstBackup);
  EXPECT_TRUE(model.close());
  EXPECT_EQ(file(), Record("  1", "  71", "    3", "01.02.2000", "M") +
                        Record("  2", "  82", "   12", "15.06.2000", "W") + kRecord3 + kEndMark);
}

TEST_F(InputModelTest, EndOnAnEmptyFileShowsRecordOneAsNew) {
  writeBytes(statFile, "");
  InputModel model(params, ui, statFile, backupFile);
  ASSERT_TRUE(model.open());
  // With no records the last position is the new record 1, and lastRecord is 0.
  ASSERT_TRUE(model.goToLast());
  EXPECT_EQ(model.recordNumber(), 1);
  EXPECT_TRUE(model.isNewRecord());
  EXPECT_EQ(model.lastRecord(), 0);
  EXPECT_EQ(model.value(0), "");
  // A new record is appended once it has a value; a blank new record is not written.
  model.setEditText("1");
  // NR "1" is right-aligned to "  1" and appended, making lastRecord 1 and showing the new record
  // 2.
  ASSERT_TRUE(model.stepRecords(1));
  EXPECT_EQ(model.lastRecord(), 1);
  EXPECT_EQ(model.recordNumber(), 2);
  EXPECT_TRUE(model.isNewRecord());
  // Stepping from a blank new record writes nothing and there is no record 3 to reach, so the
  // number stays 2.
  ASSERT_TRUE(model.stepRecords(1));
  EXPECT_EQ(model.recordNumber(), 2);
  EXPECT_TRUE(model.close());
  EXPECT_EQ(file(), Line(1, "  1") + kEndMark);
}

TEST_F(InputModelTest, PositioningStaysBetweenRecordOneAndTheNewRecord) {
  writeBytes(statFile, kRecord1 + kRecord2 + kRecord3);
  InputModel model(params, ui, statFile, backupFile);
  ASSERT_TRUE(model.open());
  struct Case {
    std::int64_t delta;
    std::int64_t to;
  };
  // From record 1; the new record after the last is 4.
  const std::vector<Case> steps = {{-1, 1}, {1, 2}, {10, 4}, {1, 4}, {-1, 3}, {-10, 1}, {50, 4}, {-50, 1}};
  for (const Case& c : steps) {
    ASSERT_TRUE(model.stepRecords(c.delta));
    EXPECT_EQ(model.recordNumber(), c.to) << "step " << c.delta;
  }
  struct Free {
    std::string typed;
    std::int64_t to;
    int beeps;
  };
  // From record 1; a text that is no whole number beeps and stays.
  const std::vector<Free> free = {{"2", 2, 0},    {"0", 1, 0},    {"3", 3, 0},   {"-5", 1, 0},
                                  {"1E12", 4, 0}, {"zwei", 4, 1}, {"2.5", 4, 2}, {"", 4, 3}};
  for (const Free& f : free) {
    ui.expectValues("Frei Positionieren", std::vector<std::string>{f.typed});
    model.positionFreely();
    EXPECT_EQ(model.recordNumber(), f.to) << f.typed;
    EXPECT_EQ(ui.beeps(), f.beeps) << f.typed;
  }
  // The dialog offers the number of the record shown; "Abbrechen" stays.
  ASSERT_TRUE(model.goToRecord(2));
  // A cancelled dialog: positionFreely returns false and the record stays.
  ui.expectValues("Frei Positionieren", std::nullopt);
  EXPECT_FALSE(model.positionFreely());
  EXPECT_EQ(ui.lastValuesShown(), std::vector<std::string>{"2"});
  EXPECT_EQ(model.recordNumber(), 2);
  EXPECT_TRUE(model.close());
  EXPECT_FALSE(model.fileChanged());
}

TEST_F(InputModelTest, AFailedBackupWritesNothingAndKeepsTheRecord) {
  const std::string original = kRecord1 + kRecord2;
  writeBytes(statFile, original);
  // The backup cannot be made: its directory does not exist.
  InputModel model(params, ui, statFile, path("fehlt/studie.db1"));
  ASSERT_TRUE(model.open());
  ASSERT_TRUE(model.selectField(1));
  model.setEditText("99");
  ui.expectError(fileNameForDisplay(path("fehlt/studie.db1")) + ": " +
                 std::string("Datei kann nicht geöffnet werden!"_w));
  // Saving needs the backup first; its failure leaves the record unsaved but still shown with the
  // edit.
  EXPECT_FALSE(model.stepRecords(1));
  EXPECT_EQ(model.recordNumber(), 1);
  EXPECT_EQ(model.value(1), "99");
  EXPECT_TRUE(model.recordModified());
  EXPECT_FALSE(model.backupMade());
  EXPECT_FALSE(model.fileChanged());
  // The statistics file is left untouched when the backup fails.
  EXPECT_EQ(file(), original);  // not even the end mark is added
  // Closing cannot save it either; after the record is reset the window closes.
  ui.expectError(fileNameForDisplay(path("fehlt/studie.db1")) + ": " +
                 std::string("Datei kann nicht geöffnet werden!"_w));
  // Close tries the same save, fails the same way and keeps the window.
  EXPECT_FALSE(model.close());
  EXPECT_TRUE(model.isOpen());
  // The edit already equals the field's value "99", so only the record question is asked; Yes
  // drops the unsaved change and close then has nothing to save.
  ui.expectConfirm("Datensatz komplett zurücksetzen?"_w, true);
  model.undoChanges();
  EXPECT_EQ(model.value(1), "70");
  EXPECT_TRUE(model.close());
  EXPECT_EQ(file(), original);
}

TEST_F(InputModelTest, ARefusedFieldKeepsTheWindowOpen) {
  writeChecks();
  writeBytes(statFile, kRecord1);
  InputModel model(params, ui, statFile, backupFile);
  ASSERT_TRUE(model.open());
  ASSERT_TRUE(model.selectField(3));
  model.setEditText("05.05.2001");
  // Close checks the pending edit too: 2001 is past the upper date bound, and Yes keeps the window
  // with the typed text.
  ui.expectConfirm("Eintrag > 31.12.2000\rKorrektur ?", true);
  EXPECT_FALSE(model.close());
  EXPECT_TRUE(model.isOpen());
  EXPECT_EQ(model.editText(), "05.05.2001");
  model.setEditText("05.05.2000");
  // A date inside the bounds passes, is saved and the window closes.
  EXPECT_TRUE(model.close());
  EXPECT_FALSE(model.isOpen());
  EXPECT_EQ(file(), Record("  1", "  70", "    3", "05.05.2000", "M") + kEndMark);
}

TEST_F(InputModelTest, UndoResetsTheFieldOrTheWholeRecord) {
  writeBytes(statFile, kRecord1);
  InputModel model(params, ui, statFile, backupFile);
  ASSERT_TRUE(model.open());
  ASSERT_TRUE(model.selectField(1));
  model.setEditText("75");
  ASSERT_TRUE(model.nextField());
  model.setEditText("8");
  // The edit differs from the field: Yes puts the field's value back.
  ui.expectConfirm("Aktuelles Feld zurücksetzen?"_w, true);
  // Yes restores the stored value of the current field only; the earlier GEWICHT change on the
  // record remains.
  model.undoChanges();
  EXPECT_EQ(model.editText(), "3");
  EXPECT_TRUE(model.recordModified());
  // No: then the record, which was modified; No keeps it.
  model.setEditText("8");
  ui.expectConfirm("Aktuelles Feld zurücksetzen?"_w, false);
  // No to the field question leads to the record question, since the record holds a change; No
  // there keeps everything.
  ui.expectConfirm("Datensatz komplett zurücksetzen?"_w, false);
  model.undoChanges();
  EXPECT_EQ(model.editText(), "8");
  EXPECT_EQ(model.value(1), "75");
  // The edit as the field holds it: only the record is offered.
  model.setEditText("3");
  // The edit equals the stored "3", so the field question is skipped and only the record question
  // comes.
  ui.expectConfirm("Datensatz komplett zurücksetzen?"_w, true);
  model.undoChanges();
  EXPECT_EQ(model.value(1), "70");
  EXPECT_FALSE(model.recordModified());
  // Nothing changed: no question.
  model.undoChanges();
  EXPECT_TRUE(model.close());
  EXPECT_FALSE(model.fileChanged());
  EXPECT_EQ(file(), kRecord1);  // nothing written, not even the end mark
}

TEST_F(InputModelTest, CancelStoresNothingThatIsPending) {
  writeBytes(statFile, kRecord1);
  {
    // A modified record and a changed edit: both reset, then the file closes unchanged.
    InputModel model(params, ui, statFile, backupFile);
    ASSERT_TRUE(model.open());
    ASSERT_TRUE(model.selectField(1));
    model.setEditText("75");
    ASSERT_TRUE(model.nextField());
    model.setEditText("8");
    ui.expectConfirm("Aktuelles Feld zurücksetzen?"_w, true);
    // Cancel asks about the field first, then the record; Yes to both leaves nothing to write.
    ui.expectConfirm("Datensatz komplett zurücksetzen?"_w, true);
    EXPECT_TRUE(model.cancel());
    EXPECT_FALSE(model.isOpen());
    EXPECT_FALSE(model.fileChanged());
    EXPECT_EQ(file(), kRecord1);
  }
  {
    // No keeps the change and the window.
    InputModel model(params, ui, statFile, backupFile);
    ASSERT_TRUE(model.open());
    ASSERT_TRUE(model.selectField(1));
    model.setEditText("75");
    ui.expectConfirm("Aktuelles Feld zurücksetzen?"_w, false);
    // No to the field question aborts the cancel and keeps the window open.
    EXPECT_FALSE(model.cancel());
    EXPECT_TRUE(model.isOpen());
    EXPECT_EQ(model.editText(), "75");
    // Nothing pending: no question, closed.
    model.setEditText("70");
    EXPECT_TRUE(model.cancel());
    EXPECT_FALSE(model.isOpen());
    EXPECT_EQ(file(), kRecord1);
  }
}

TEST_F(InputModelTest, DeletingARecordShowsTheOneNowAtItsNumber) {
  writeBytes(statFile, kRecord1 + kRecord2 + kRecord3);
  InputModel model(params, ui, statFile, backupFile);
  ASSERT_TRUE(model.open());
  ASSERT_TRUE(model.goToRecord(2));
  ui.expectConfirm("Datensatz löschen?"_w, false);
  // No to the question leaves the record and the file as they were.
  EXPECT_FALSE(model.deleteRecord());
  EXPECT_EQ(model.value(0), "2");
  ui.expectConfirm("Datensatz löschen?"_w, true);
  EXPECT_TRUE(model.deleteRecord());
  EXPECT_EQ(model.recordNumber(), 2);
  // After deleting record 2 the former record 3 has number 2 and is shown.
  EXPECT_EQ(model.value(0), "3");
  EXPECT_TRUE(model.fileChanged());
  EXPECT_TRUE(model.close());
  EXPECT_EQ(file(), kRecord1 + kRecord3 + kEndMark);
}

TEST_F(InputModelTest, TheColumnCountIsChosenFromAList) {
  writeBytes(statFile, kRecord1);
  InputModel model(params, ui, statFile, backupFile);
  ASSERT_TRUE(model.open());
  // Answer index 0 of the list, which is "1 Spalte".
  ui.expectList("Spaltenzahl auswählen"_w, 0);
  EXPECT_TRUE(model.chooseColumns());
  EXPECT_EQ(ui.lastList().label, "Spalten :");
  EXPECT_EQ(ui.lastList().items, (std::vector<std::string>{"1 Spalte", "2 Spalten", "3 Spalten"}));
  // The list opens on the current count of 3 columns, at index 3 - 1 = 2.
  EXPECT_EQ(ui.lastList().startIndex, 2);
  EXPECT_EQ(model.columns(), 1);
  EXPECT_EQ(model.fieldRows(), 6);
  // A cancelled list returns false and keeps the column count.
  ui.expectList("Spaltenzahl auswählen"_w, Ui::kListCancelled);
  EXPECT_FALSE(model.chooseColumns());
  EXPECT_EQ(model.columns(), 1);
  EXPECT_TRUE(model.close());
}

TEST_F(InputModelTest, PrintingStoresTheFieldAndHandsOverTheRecord) {
  writeBytes(statFile, kRecord1 + kRecord2);
  InputModel model(params, ui, statFile, backupFile);
  ASSERT_TRUE(model.open());
  std::vector<EntryPrintTarget> targets;
  std::vector<std::string> headings;
  model.setPrintHandler([&](EntryPrintTarget target, const EntryPrintout& printout) {
    targets.push_back(target);
    headings.push_back(printout.heading);
  });
  ASSERT_TRUE(model.goToRecord(2));
  model.setEditText("7");
  // Printing stores the pending edit in the field before handing the record to the handler.
  model.print(EntryPrintTarget::Printer);
  EXPECT_EQ(model.value(0), "7");
  model.print(EntryPrintTarget::Protocol);
  model.print(EntryPrintTarget::FormFeed);
  EXPECT_EQ(targets, (std::vector<EntryPrintTarget>{EntryPrintTarget::Printer, EntryPrintTarget::Protocol,
                                                    EntryPrintTarget::FormFeed}));
  ASSERT_EQ(headings.size(), 3U);
  EXPECT_EQ(headings[0], "* Satz-Nr.: 2");
  EXPECT_EQ(headings[1], "* Satz-Nr.: 2");
  // A form feed hands over a printout with an empty heading, while printer and protocol get the
  // record number.
  EXPECT_EQ(headings[2], "");
  EXPECT_TRUE(model.close());
}

TEST_F(InputModelTest, ANewRecordAtTheEndIsAppended) {
  writeBytes(statFile, kRecord1 + kRecord2);
  InputModel model(params, ui, statFile, backupFile);
  ASSERT_TRUE(model.open());
  // A step of 10 from record 1 of 2 is clamped to the new record 3.
  ASSERT_TRUE(model.stepRecords(10));
  EXPECT_TRUE(model.isNewRecord());
  EXPECT_EQ(model.recordNumber(), 3);
  model.setEditText("3");
  ASSERT_TRUE(model.nextField());
  model.setEditText("60");
  // Leaving the new record with values appends it, so lastRecord becomes 3.
  ASSERT_TRUE(model.stepRecords(-1));
  EXPECT_EQ(model.recordNumber(), 2);
  EXPECT_EQ(model.lastRecord(), 3);
  EXPECT_TRUE(model.close());
  // NR "3" and GEWICHT "60" are right-aligned to "  3" and "  60"; the blank fields after them are
  // trailing and drop out.
  EXPECT_EQ(file(), kRecord1 + kRecord2 + Line(1, "  3  60") + kEndMark);
}

TEST_F(InputModelTest, LongMovesReportTheRecordNumber) {
  std::string records;
  for (int i = 1; i <= 45; ++i) {
    std::string nr = std::to_string(i);
    // NR right-aligned in 3 characters; each record is a single line holding only NR.
    records += Line(1, std::string(3 - nr.size(), ' ') + nr);
  }
  writeBytes(statFile, records);
  InputModel model(params, ui, statFile, backupFile);
  ASSERT_TRUE(model.open());
  std::vector<std::int64_t> shown;
  // The callback receives the record numbers reported while a long move is under way.
  model.setRecordProgress([&](std::int64_t number) { shown.push_back(number); });
  ASSERT_TRUE(model.goToLast());
  EXPECT_EQ(model.recordNumber(), 45);
  EXPECT_EQ(model.value(0), "45");
  // Moving over 44 records shows the number twice on the way, 20 records apart.
  ASSERT_EQ(shown.size(), 2U);
  EXPECT_EQ(shown[1] - shown[0], 20);
  EXPECT_LE(shown[1], 45);
  EXPECT_TRUE(model.close());
}

TEST_F(InputModelTest, AnInputOutputErrorEndsTheWindowWithoutFurtherWrites) {
  const std::string original = kRecord1 + kRecord2 + kEndMark;
  writeBytes(statFile, original);
  InputModel model(params, ui, statFile, backupFile);
  ASSERT_TRUE(model.open());
  ASSERT_TRUE(model.selectField(1));
  model.setEditText("99");
  // The file goes away behind the window's back: a directory stands under its name.
  std::filesystem::rename(statFile, path("weg.dt1"));
  std::filesystem::create_directory(statFile);
  // The backup copy finds no file to copy: the window can write nothing any more.
  const std::string cannotOpen =
      fileNameForDisplay(statFile) + ": " + std::string("Datei kann nicht geöffnet werden!"_w);
  ui.expectError(cannotOpen);
  // The save first needs the backup copy, which cannot open the statistics file; the model then
  // counts as failed.
  EXPECT_FALSE(model.stepRecords(1));
  EXPECT_TRUE(model.failed());
  // A failed model closes without trying to write again, so close succeeds and nothing changes.
  EXPECT_TRUE(model.close());
  EXPECT_FALSE(model.fileChanged());
  EXPECT_EQ(readBytes(path("weg.dt1")), original);
  EXPECT_TRUE(std::filesystem::is_directory(statFile));
}

}  // namespace
}  // namespace veltrix
