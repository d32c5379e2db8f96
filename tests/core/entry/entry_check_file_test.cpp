/*
 * Tests the path of an entry check from the editor to data entry. MakeEntryCheck turns a request
 * into a check or a refusal message, and WithEntryCheck and WithoutEntryCheck give the list with a
 * check added, replaced or removed. WriteEntryChecks stores the list beside a statistics file, and
 * EntryChecks::read loads it for CheckEntryValue. The fixture supplies a temporary directory and a
 * RecordingUi that collects every message the reader shows.
 */
#include "core/entry/entry_check_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/win1252.h"
#include "core/datafile/params.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir_test.h"

namespace veltrix {
namespace {

using namespace veltrix::literals;

// The type byte is the length, with 128 added for a text, so a text of length 1 has type byte 129;
// position and type byte together are the key by which a check is found.
VariableEntry Variable(const char* name, int position, int length, bool text) {
  VariableEntry v;
  v.name = name;
  v.position = position;
  v.length = length;
  v.typeByte = static_cast<std::uint8_t>(length | (text ? 128 : 0));
  return v;
}

class EntryCheckWriterTest : public test::TempDirTest {
 protected:
  EntryCheckWriterTest() : TempDirTest("veltrix-entry-check-file") {}
  test::RecordingUi ui;
};

// Each check is written by the editor's path (made, added, written), read back as data entry reads it,
// and the values are checked as data entry checks them; the outcomes are worked out by hand.
TEST_F(EntryCheckWriterTest, DataEntryChecksWhatTheEditorWrote) {
  // The fields lie side by side: 1 + 3 = 4, 4 + 4 = 8, 8 + 10 = 18, 18 + 8 = 26.
  const VariableEntry alter = Variable("ALTER", 1, 3, false);
  const VariableEntry anzahl = Variable("ANZAHL", 4, 4, false);
  const VariableEntry datum = Variable("DATUM", 8, 10, false);
  const VariableEntry zeit = Variable("ZEIT", 18, 8, false);
  const VariableEntry geschl = Variable("GESCHL>", 26, 1, true);
  struct Value {
    const char* text;
    bool passes;
    std::string message;
  };
  struct Case {
    VariableEntry variable;
    // The request holds the kind, the lower bound, the upper bound and the list of allowed texts.
    EntryCheckRequest request;
    std::vector<Value> values;
  };
  // The kinds used are blank for numbers, G for whole numbers, A for dates and Z for times, plus
  // an allowed list for the text field.
  const std::vector<Case> cases = {
      {alter,
       {' ', "18", "99", ""},
       {{"18", true, ""},
        {"17", false, "Eintrag < 18"},
        {"100", false, "Eintrag > 99"},
        {"x", false, "Eintrag nicht numerisch"}}},
      {anzahl, {'G', "", "", ""}, {{"12", true, ""}, {"2.5", false, "nicht ganzzahlig"}}},
      {datum,
       {'A', "01.01.2000", "31.12.2000", ""},
       {{"05.05.2000", true, ""},
        {"05.05.2001", false, "Eintrag > 31.12.2000"},
        {"31.02.2000", false, std::string("Kein zulässiges Datum"_w)}}},
      {zeit, {'Z', "", "12.00", ""}, {{"11.59", true, ""}, {"12.01", false, "Eintrag > 12.00"}}},
      {geschl,
       {' ', "", "", "M;W"},
       {{"W", true, ""}, {"X", false, std::string("Unzulässige Eingabe\r(Zugelassen : M;W)"_w)}}},
  };
  const std::string statFile = path("studie.dt1");
  std::vector<EntryCheck> entries;
  for (const Case& c : cases) {
    const MadeEntryCheck made = MakeEntryCheck(c.variable, c.request);
    ASSERT_TRUE(made.check) << c.variable.name << ": " << made.message;
    // Each check is added to the list as the editor adds it, and the final list is written once.
    entries = WithEntryCheck(entries, *made.check);
  }
  ASSERT_TRUE(WriteEntryChecks(statFile, entries));
  // The check file's name is derived from the statistics file's name.
  const std::string bytes = readBytes(EntryCheckFileName(statFile));
  // Two bytes of count, a 128-byte head, and 24 bytes for each of the 5 entries.
  ASSERT_EQ(bytes.size(), 2u + 128u + 5u * 24u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 30u);  // 5 entries of 6 units

  // The reader is given the statistics file, not the check file, and finds the check file from it.
  const EntryChecks read = EntryChecks::read(ui, statFile);
  ASSERT_TRUE(read.usable());
  EXPECT_TRUE(ui.messages.empty());
  ASSERT_EQ(read.entries().size(), cases.size());
  for (const Case& c : cases) {
    const EntryCheck* check = read.find(c.variable.position, c.variable.typeByte);
    ASSERT_NE(check, nullptr) << c.variable.name;
    for (const Value& v : c.values) {
      // Each value is checked as typed, against the entry read back from disk.
      const EntryCheckOutcome outcome = CheckEntryValue(v.text, c.variable, check);
      EXPECT_EQ(outcome.passed, v.passes) << c.variable.name << " " << v.text;
      if (!v.passes) {
        EXPECT_EQ(outcome.message, v.message) << c.variable.name << " " << v.text;
      }
    }
  }

  // Changing one check keeps the others; deleting it leaves the variable unchecked.
  entries = WithEntryCheck(entries, *MakeEntryCheck(alter, {' ', "0", "120", ""}).check);
  entries = WithoutEntryCheck(entries, anzahl.position, anzahl.typeByte);
  ASSERT_TRUE(WriteEntryChecks(statFile, entries));
  const EntryChecks again = EntryChecks::read(ui, statFile);
  // Of 5 entries, one replaced and one removed leave 4, so replacing a variable's check adds no
  // entry.
  EXPECT_EQ(again.entries().size(), 4u);
  // 100 was above the old upper bound of 99 and lies within the new range of 0 to 120.
  EXPECT_TRUE(CheckEntryValue("100", alter, again.find(alter.position, alter.typeByte)).passed);
  EXPECT_EQ(again.find(anzahl.position, anzahl.typeByte), nullptr);
  EXPECT_EQ(again.entries().front().position, 1) << "in order of position";
}

TEST_F(EntryCheckWriterTest, RefusesWhatCannotBeAnEntry) {
  const VariableEntry alter = Variable("ALTER", 1, 3, false);
  const VariableEntry name = Variable("NAME>", 4, 20, true);
  struct Case {
    VariableEntry variable;
    EntryCheckRequest request;
  };
  // MakeEntryCheck must refuse each of these requests with a message and make no check.
  const std::vector<Case> cases = {
      {alter, {'Q', "", "", ""}},                          // no such kind
      {alter, {' ', "12345678901", "", ""}},               // bound longer than 10
      {alter, {'A', "32.13.2000", "", ""}},                // no date
      {alter, {' ', "x", "", ""}},                         // no number
      {alter, {' ', "50", "10", ""}},                      // lower above upper
      {name, {'G', "", "", ""}},                           // a text has no whole-number check
      {name, {' ', "", "", "eins;zwei;drei;vier;fuenf"}},  // texts longer than 20
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const MadeEntryCheck made = MakeEntryCheck(cases[i].variable, cases[i].request);
    EXPECT_FALSE(made.check) << i;
    EXPECT_FALSE(made.message.empty()) << i;
  }
}

TEST_F(EntryCheckWriterTest, ADamagedFileIsReported) {
  const std::string statFile = path("studie.dt1");
  std::vector<EntryCheck> entries = {
      *MakeEntryCheck(Variable("ALTER", 1, 3, false), {'G', "", "", ""}).check};
  ASSERT_TRUE(WriteEntryChecks(statFile, entries));
  std::string bytes = readBytes(EntryCheckFileName(statFile));
  // Losing the last 5 bytes leaves the count pointing past the end of the data.
  bytes.resize(bytes.size() - 5);  // cut short
  writeBytes(EntryCheckFileName(statFile), bytes);
  const EntryChecks read = EntryChecks::read(ui, statFile);
  // A damaged file makes the checks unusable and shows one message that names the damage.
  EXPECT_FALSE(read.usable());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].find("Datei ist besch"), std::string::npos) << ui.messages[0];
}

}  // namespace
}  // namespace veltrix
