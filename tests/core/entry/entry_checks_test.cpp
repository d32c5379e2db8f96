/*
 * Tests the entry checks below the editor: decoding the check file's bytes, the rules
 * CheckEntryValue applies to a typed value, how bounds are read for each kind, how typed text is
 * prepared, written into a record and shown again, and how the check file beside a statistics file
 * is found and read. The helpers build the file's bytes by hand, so the decoder meets both
 * well-formed files and files whose count, length or contents disagree. EntryChecks::decode works
 * on bytes alone, while EntryChecks::read opens the file, reports problems through the user
 * interface and decides whether the checks are usable.
 */
#include "core/entry/entry_checks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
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

// The bytes of one entry as the file layout gives them: position (16 bits, little-endian), type
// byte, kind, then 20 bytes of bounds or allowed texts, blank-padded.
std::string entryBytes(int position, int typeByte, char kind, const std::string& lower,
                       const std::string& upper) {
  // Each entry is 2 + 1 + 1 + 10 + 10 = 24 bytes, six 4-byte units. A negative position such as -2
  // is stored as the bytes 0xFE 0xFF.
  std::string e;
  e += static_cast<char>(position & 0xFF);
  e += static_cast<char>((position >> 8) & 0xFF);
  e += static_cast<char>(typeByte);
  e += kind;
  std::string l = lower, u = upper;
  // resize pads a short bound with blanks and cuts a longer one to 10 bytes.
  l.resize(10, ' ');
  u.resize(10, ' ');
  return e + l + u;
}
// An allowed list fills both 10-byte bound slots of an entry of blank kind: its first 10 bytes
// form the lower slot and the rest the upper.
std::string allowedEntryBytes(int position, int typeByte, const std::string& allowed) {
  std::string a = allowed;
  a.resize(20, ' ');
  return entryBytes(position, typeByte, ' ', a.substr(0, 10), a.substr(10));
}

// A whole file: the announced count of 32-bit units, a 128-byte descriptor, the entries.
std::string fileBytes(int units, const std::string& entries) {
  // The count is written as given and is not matched to the entries appended, so tests can
  // announce more, fewer or a negative number of units.
  std::string f;
  f += static_cast<char>(units & 0xFF);
  f += static_cast<char>((units >> 8) & 0xFF);
  // Any 128 bytes serve as the descriptor in these tests.
  f += std::string(128, 'D');
  return f + entries;
}

EntryChecks decoded(const std::string& bytes) {
  // Decodes the bytes directly, with no file and no user interface.
  return EntryChecks::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

VariableEntry numeric(int position, int length) {
  // A number's type byte is its length; a text adds 128, so text(10, 9) has 137.
  return VariableEntry{"N", position, length, static_cast<std::uint8_t>(length)};
}
VariableEntry text(int position, int length) {
  return VariableEntry{"T>", position, length, static_cast<std::uint8_t>(128 | length)};
}

EntryCheck check(char kind, std::string lower, std::string upper) {
  lower.resize(10, ' ');
  upper.resize(10, ' ');
  // Position 10 and type byte 9 match numeric(10, 9); allowed is the two bound slots joined, as
  // the decoder gives it.
  return EntryCheck{10, 9, kind, lower, upper, lower + upper};
}
EntryCheck allowedCheck(std::string allowed) {
  allowed.resize(20, ' ');
  // Type byte 128 | 9 = 137 matches text(10, 9); the 20-byte list is split into the two bound
  // slots.
  return EntryCheck{10, 128 | 9, ' ', allowed.substr(0, 10), allowed.substr(10), allowed};
}

struct ValueCase {
  const char* what;
  VariableEntry variable;
  // No check means CheckEntryValue is given a null entry.
  std::optional<EntryCheck> check;
  std::string value;
  std::string message;  // "" when the value passes
};

// Expected messages are the rule texts; the outcomes follow from the rules by hand: bounds compare
// as numbers, packed dates (year * 65536 + month * 256 + day) or seconds of the day.
TEST(EntryChecksTest, ValuesAreCheckedByTheirEntry) {
  const VariableEntry n = numeric(10, 9);
  const VariableEntry t = text(10, 9);
  // Without an entry, a numeric value must still read as a number: 1e3 is accepted, while 2x, a
  // 10-character number, 11 digits and a byte outside ASCII are refused; a text field without an
  // entry takes anything.
  const std::string notNumeric = "Eintrag nicht numerisch";
  // Kind A takes day-first dates with a four-digit year and a real calendar day, either dotted
  // with one- or two-digit day and month or as an 8-digit block; kind B takes only an 8-digit
  // year-first block; kind Z takes hours and minutes with optional seconds, dotted or as a digit
  // block, up to 24.00.
  const std::string noDate("Kein zulässiges Datum"_w);
  const std::string noTime("Keine zulässige Zeitangabe"_w);
  // An allowed list is split at ';' and so is the typed value, which passes when any of its items
  // equals an allowed item in full, case included; an empty list allows anything. The message
  // repeats the list as stored without trailing blanks, and a text entry with bounds uses its two
  // bound slots as the list.
  const std::string notAllowed("Unzulässige Eingabe\r(Zugelassen : "_w);
  // An empty value passes whatever the entry. Bounds include their own values and compare as
  // numbers, packed dates or seconds; an unreadable bound is skipped while the other still
  // applies. G tests for a number before a whole number, and an unknown kind checks like a plain
  // number.
  const ValueCase cases[] = {
      {"empty is a missing value", n, check('G', "1", "5"), "", ""},
      {"empty text is a missing value", t, allowedCheck("M;W;"), "", ""},
      {"no entry: a number", n, std::nullopt, "1e3", ""},
      {"no entry: not a number", n, std::nullopt, "2x", notNumeric},
      {"no entry: a number of 10 characters is too long", n, std::nullopt, "1234567.89", notNumeric},
      {"no entry: 11 digits", n, std::nullopt, "99999999999", notNumeric},
      {"no entry: a byte outside ASCII", n, std::nullopt, "1\x81", notNumeric},
      {"no entry: text is not checked", t, std::nullopt, "\x81\x8d anything", ""},
      {"kind blank: decimals allowed", n, check(' ', "", ""), "12.5", ""},
      {"kind G: 12.5 is no whole number", n, check('G', "", ""), "12.5", "nicht ganzzahlig"},
      {"kind G: 12", n, check('G', "", ""), "12", ""},
      {"kind G: not numeric comes first", n, check('G', "", ""), "1.x", notNumeric},
      {"bounds: the lower bound itself", n, check(' ', "1", "100"), "1", ""},
      {"bounds: the upper bound itself", n, check(' ', "1", "100"), "100", ""},
      {"bounds: below", n, check(' ', "1", "100"), "0.5", "Eintrag < 1"},
      {"bounds: above", n, check(' ', "1", "100"), "100.01", "Eintrag > 100"},
      {"bounds: negative lower bound", n, check(' ', " -2.5", ""), "-3", "Eintrag < -2.5"},
      {"bounds: an unreadable lower bound is ignored", n, check(' ', "abc", "100"), "-5", ""},
      {"bounds: the readable upper bound still counts", n, check(' ', "abc", "100"), "200", "Eintrag > 100"},
      {"kind G with bounds", n, check('G', "10", "20"), "21", "Eintrag > 20"},
      {"unknown kind reads numbers", n, check('Q', "", ""), "x", notNumeric},
      {"kind A: inside", n, check('A', "01.01.2000", "31.12.2000"), "15.06.2000", ""},
      {"kind A: the lower bound itself", n, check('A', "01.01.2000", "31.12.2000"), "1.1.2000", ""},
      {"kind A: after the upper bound", n, check('A', "01.01.2000", "31.12.2000"), "05.05.2001",
       "Eintrag > 31.12.2000"},
      {"kind A: before the lower bound", n, check('A', "01.01.2000", "31.12.2000"), "31121999",
       "Eintrag < 01.01.2000"},
      {"kind A: no such day", n, check('A', "", ""), "30.02.2000", noDate},
      {"kind A: two-digit year", n, check('A', "", ""), "010285", noDate},
      {"kind A: a number is no date", n, check('A', "", ""), "12.5", noDate},
      {"kind A: an invalid bound is ignored", n, check('A', "31.02.2000", "2000"), "01.01.1850", ""},
      {"kind B: inside", n, check('B', "20000101", "20001231"), "20000615", ""},
      {"kind B: after the upper bound", n, check('B', "20000101", "20001231"), "20010505",
       "Eintrag > 20001231"},
      {"kind B: before the lower bound", n, check('B', "20000101", "20001231"), "19991231",
       "Eintrag < 20000101"},
      {"kind B: seven digits", n, check('B', "", ""), "2000061", noDate},
      {"kind B: day-first is no year-first date", n, check('B', "", ""), "15062000", noDate},
      {"kind B: dotted text", n, check('B', "", ""), "15.6.2000", noDate},
      {"kind Z: inside", n, check('Z', "08.00", "17.30"), "12.15", ""},
      {"kind Z: before", n, check('Z', "08.00", "17.30"), "07.59", "Eintrag < 08.00"},
      {"kind Z: one second after", n, check('Z', "08.00", "17.30"), "17.30.01", "Eintrag > 17.30"},
      {"kind Z: digit block", n, check('Z', "0800", "1730"), "0759", "Eintrag < 0800"},
      {"kind Z: 24.00 is a time", n, check('Z', "", ""), "24.00", ""},
      {"kind Z: 24.01 is none", n, check('Z', "", ""), "24.01", noTime},
      {"kind Z: 25 hours", n, check('Z', "", ""), "25.00", noTime},
      {"allowed: W", t, allowedCheck("M;W"), "W", ""},
      {"allowed: X", t, allowedCheck("M;W"), "X", notAllowed + "M;W)"},
      {"allowed: stored with the closing ;", t, allowedCheck("M;W;"), "M", ""},
      {"allowed: the message shows the list as stored", t, allowedCheck("M;W;"), "X", notAllowed + "M;W;)"},
      {"allowed: one allowed item is enough", t, allowedCheck("M;W"), "X;W", ""},
      {"allowed: no item allowed", t, allowedCheck("M;W"), "X;Y;", notAllowed + "M;W)"},
      {"allowed: items are whole, not parts", t, allowedCheck("MW;AB"), "W", notAllowed + "MW;AB)"},
      {"allowed: no part of two items", t, allowedCheck("M;W"), "M;W", ""},
      {"allowed: a ; alone has no item", t, allowedCheck("M;W"), ";", notAllowed + "M;W)"},
      {"allowed: case counts", t, allowedCheck("M;W"), "w", notAllowed + "M;W)"},
      {"allowed: a list of 20 characters", t, allowedCheck("AAAA;BBBB;CCCC;DDDD;"), "DDDD", ""},
      {"allowed: an empty list checks nothing", t, allowedCheck(""), "anything", ""},
      {"allowed: bounds of a text entry are its list", t, check(' ', "1", "2"), "1",
       notAllowed + "1         2)"},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A null entry pointer is used for a variable without a check.
    const EntryCheckOutcome outcome = CheckEntryValue(c.value, c.variable, c.check ? &*c.check : nullptr);
    // A value passes exactly when no message is given.
    EXPECT_EQ(outcome.passed, c.message.empty());
    EXPECT_EQ(outcome.message, c.message);
  }
}

// EntryBoundValue reads one bound text as the given kind, or gives nothing when it cannot.
TEST(EntryChecksTest, BoundsReadAsTheirKind) {
  struct Case {
    std::string text;
    char kind;
    std::optional<double> value;
    const char* source;
  };
  // Numbers allow surrounding blanks and a decimal comma. Dates pack as year * 65536 + month * 256
  // + day, so 31.12.2099 gives 137560064 + 3072 + 31 = 137563167. Times count seconds, with 24.00
  // as 86400; 1900 was no leap year, so 29.02.1900 is refused.
  const Case cases[] = {
      {" 12.5 ", ' ', 12.5, "a number, blanks around"},
      {"1,5", 'G', 1.5, "the decimal comma of a number"},
      {"abc", ' ', std::nullopt, "no number"},
      {"", ' ', std::nullopt, "nothing"},
      {"31.12.2099", 'A', 137563167, "packed 2099 * 65536 + 12 * 256 + 31"},
      {"20991231", 'B', 137563167, "the same date year first"},
      {"31122099", 'B', std::nullopt, "day first is no year-first date"},
      {"29.02.1900", 'A', std::nullopt, "no such day"},
      {"17.30", 'Z', 63000, "17 * 3600 + 30 * 60"},
      {"24.00", 'Z', 86400, "the end of the day"},
      {"12.60", 'Z', std::nullopt, "60 minutes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + c.kind + " (" + c.source + ")");
    EXPECT_EQ(EntryBoundValue(c.text, c.kind), c.value);
  }
}

struct PrepareCase {
  const char* what;
  VariableEntry variable;
  std::string typed;
  std::string text;
  std::string tooLong;  // "" when it fits
};

TEST(EntryChecksTest, TypedTextIsPreparedAndTooLongTextRefused) {
  // PrepareFieldText trims blanks and tabs at both ends, turns every comma into a point in numeric
  // fields only, and turns each CR, LF and end-mark byte inside the text into a blank. The length
  // is then checked against the variable's length, and the prepared text is returned even when it
  // is too long.
  const PrepareCase cases[] = {
      {"blanks around removed", numeric(1, 4), "  12 ", "12", ""},
      {"decimal comma of a number", numeric(1, 4), "3,5", "3.5", ""},
      {"every comma", numeric(1, 9), "1,2,3", "1.2.3", ""},
      {"text keeps its comma", text(1, 5), "a,b", "a,b", ""},
      {"exactly the field length", numeric(1, 4), " 1234", "1234", ""},
      {"one more than the field", numeric(1, 4), "12345", "12345", "Eintrag zu lang (maximal 4 Zeichen)"},
      {"11 digits into 9", numeric(1, 9), "99999999999", "99999999999",
       "Eintrag zu lang (maximal 9 Zeichen)"},
      {"text field of 60", text(1, 60), std::string(61, 'x'), std::string(61, 'x'),
       "Eintrag zu lang (maximal 60 Zeichen)"},
      {"a line break inside becomes a blank", text(1, 9), "a\r\nb", "a  b", ""},
      {"an end mark inside becomes a blank", text(1, 9),
       "a\x1a"
       "b",
       "a b", ""},
      {"tabs around are removed", text(1, 9), "\tab\t", "ab", ""},
      {"bytes outside ASCII are kept", text(1, 9), "\xe4\x81", "\xe4\x81", ""},
  };
  for (const PrepareCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PreparedValue prepared = PrepareFieldText(c.typed, c.variable);
    EXPECT_EQ(prepared.text, c.text);
    EXPECT_EQ(prepared.tooLongMessage.value_or(""), c.tooLong);
  }
}

TEST(EntryChecksTest, ValuesAreWrittenAlignedAndPadded) {
  // Record positions count from 1: n covers 3 to 6 and t covers 9 to 14 of the 20 X's.
  RecordBuffer record;
  record.write(1, "XXXXXXXXXXXXXXXXXXXX");
  const VariableEntry n = numeric(3, 4);
  const VariableEntry t = text(9, 6);
  // 3,5 into a numeric field of length 4: the text 3.5 preceded by one blank.
  const PreparedValue prepared = PrepareFieldText("3,5", n);
  ASSERT_FALSE(prepared.tooLongMessage);
  // Numbers are right-aligned in their field, so 3.5 is written as " 3.5"; text is left-aligned
  // and padded with blanks to the field length.
  WriteFieldValue(record, n, prepared.text);
  WriteFieldValue(record, t, "ab");
  EXPECT_EQ(record.field(1, 20), "XX 3.5XXab    XXXXXX");
  // An empty numeric value blanks its field, and a text of the full length fills its field
  // exactly.
  WriteFieldValue(record, n, "");
  WriteFieldValue(record, t, "abcdef");
  EXPECT_EQ(record.field(1, 20), "XX    XXabcdefXXXXXX");
  // Displaying trims blanks, so the blanked field shows as empty.
  EXPECT_EQ(DisplayFieldValue(record, n), "");
  EXPECT_EQ(DisplayFieldValue(record, t), "abcdef");
}

TEST(EntryChecksTest, DisplayedValuesAreTrimmedAndShowAPoint) {
  RecordBuffer record;
  // Positions 1 to 5 hold "  3,5", and 6 to 11 hold " a,b  ".
  record.write(1, "  3,5 a,b  ");
  // A numeric field shows its comma as a point, while a text field keeps it.
  EXPECT_EQ(DisplayFieldValue(record, numeric(1, 5)), "3.5");
  EXPECT_EQ(DisplayFieldValue(record, text(6, 6)), "a,b");
  // A field at the end of the buffer is only as long as the buffer.
  record.write(7999, "12");
  // The field is asked for 9 characters, but only the two written at 7999 come back.
  EXPECT_EQ(DisplayFieldValue(record, numeric(7999, 9)), "12");
}

TEST(EntryChecksTest, EntriesAreDecodedFromTheLayout) {
  // Three entries are 18 units. The last entry's position of -2 checks that the position is read
  // as a signed 16-bit number.
  const std::string entries = entryBytes(10, 4, 'G', "1", "100") + allowedEntryBytes(300, 128 | 1, "M;W;") +
                              entryBytes(-2, 9, 'A', "01.01.2000", "31.12.2000");
  const EntryChecks checks = decoded(fileBytes(18, entries));
  ASSERT_EQ(checks.entries().size(), 3u);
  const EntryCheck& first = checks.entries()[0];
  EXPECT_EQ(first.position, 10);
  EXPECT_EQ(first.typeByte, 4);
  EXPECT_EQ(first.kind, 'G');
  EXPECT_EQ(first.lower, "1         ");
  EXPECT_EQ(first.upper, "100       ");
  EXPECT_EQ(checks.entries()[1].position, 300);
  EXPECT_EQ(checks.entries()[1].typeByte, 129);
  EXPECT_EQ(checks.entries()[1].allowed, "M;W;                ");
  EXPECT_EQ(checks.entries()[2].position, -2);
  EXPECT_EQ(checks.entries()[2].upper, "31.12.2000");
  // find matches position and type byte together; either one alone is not enough.
  EXPECT_EQ(checks.find(300, 129), &checks.entries()[1]);
  EXPECT_EQ(checks.find(300, 1), nullptr);
  EXPECT_EQ(checks.find(10, 5), nullptr);
  EXPECT_EQ(checks.find(11, 4), nullptr);
}

TEST(EntryChecksTest, ZeroBytesOfAnEntryReadAsBlanks) {
  std::string e = entryBytes(1, 3, ' ', "5", "9");
  // Bytes 5 to 13 and 15 to 23 are the parts of the two bound slots after the digits at 4 and 14;
  // zero bytes there must not spoil the bounds.
  e.replace(5, 9, 9, '\0');
  e.replace(15, 9, 9, '\0');
  const EntryChecks checks = decoded(fileBytes(6, e));
  ASSERT_EQ(checks.entries().size(), 1u);
  EXPECT_EQ(checks.entries()[0].lower, "5         ");
  const EntryCheckOutcome outcome = CheckEntryValue("10", numeric(1, 3), checks.find(1, 3));
  // The upper bound 9 still reads as a number, so 10 is refused.
  EXPECT_EQ(outcome.message, "Eintrag > 9");
}

struct MalformedCase {
  const char* what;
  std::string bytes;
  std::size_t entries;
};

TEST(EntryChecksTest, MalformedFilesGiveOnlyTheWholeEntriesPresent) {
  // three is 72 bytes, or 18 units; many holds 1368 entries.
  std::string three;
  for (int i = 0; i < 3; ++i) three += entryBytes(1 + i, 1, ' ', "", "");
  std::string many;
  for (int i = 0; i < 1368; ++i) many += entryBytes(1 + i, 1, ' ', "", "");
  // The head is 130 bytes, count plus descriptor, so 129 bytes hold no head. Only entries that are
  // whole, counted and present are kept: 13 units hold 2 entries of 6 units, 60 bytes hold 2 of
  // 24, 47 bytes hold 1, a count of 0xFFFA reads as negative, the count is capped at 8200 units,
  // and entries beyond the count are ignored.
  const MalformedCase cases[] = {
      {"empty file", "", 0},
      {"shorter than the head", fileBytes(6, "").substr(0, 129), 0},
      {"head only", fileBytes(6, ""), 0},
      {"count not a multiple of 6", fileBytes(13, three), 2},
      {"count beyond the data", fileBytes(18, three.substr(0, 60)), 2},
      {"data cut inside a unit", fileBytes(18, three.substr(0, 47)), 1},
      {"negative count", fileBytes(0xFFFA, three), 0},
      {"count 0 with data", fileBytes(0, three), 0},
      // 8200 units are 1366 whole entries (8196 units) and 4 units of a 1367th.
      {"count over 8200", fileBytes(1368 * 6, many), 1366},
      {"bytes after the counted entries", fileBytes(12, three), 2},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decoded(c.bytes).entries().size(), c.entries);
  }
}

TEST(EntryChecksTest, EntriesOfAnUnsortedFileAreAllFound) {
  // Positions descending: a search that relies on the order misses most of them.
  std::string entries;
  // Positions fall by 7 from 1000 and type bytes cycle through 1 to 9; each upper bound holds i,
  // so a found entry can be told from its neighbours.
  for (int i = 0; i < 100; ++i) entries += entryBytes(1000 - 7 * i, 1 + i % 9, 'G', "", std::to_string(i));
  const EntryChecks checks = decoded(fileBytes(600, entries));
  ASSERT_EQ(checks.entries().size(), 100u);
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    const EntryCheck* found = checks.find(1000 - 7 * i, static_cast<std::uint8_t>(1 + i % 9));
    ASSERT_NE(found, nullptr);
    // The bound is blank-padded, so only its first digits are compared.
    EXPECT_EQ(found->upper.substr(0, std::to_string(i).size()), std::to_string(i));
  }
  // 999 is not 1000 minus a multiple of 7, so no entry has that position.
  EXPECT_EQ(checks.find(999, 1), nullptr);
}

class EntryCheckFileTest : public test::TempDirTest {
 protected:
  EntryCheckFileTest() : TempDirTest("veltrix-entry-checks") {}
};

TEST_F(EntryCheckFileTest, TheFileBesideTheStatisticsFileIsRead) {
  test::RecordingUi ui;
  const std::string statistics = path("studie.dt1");
  // With no check file present, the name ends in .INC.
  EXPECT_EQ(EntryCheckFileName(statistics), path("studie.INC"));
  // A missing check file reads as no entries.
  EXPECT_TRUE(EntryChecks::read(ui, statistics).entries().empty());

  // Once studie.inc exists, its name is returned in that spelling.
  writeBytes(path("studie.inc"),
             fileBytes(12, entryBytes(5, 2, 'G', "1", "12") + allowedEntryBytes(7, 129, "M;W")));
  EXPECT_EQ(EntryCheckFileName(statistics), path("studie.inc"));
  const EntryChecks checks = EntryChecks::read(ui, statistics);
  ASSERT_EQ(checks.entries().size(), 2u);
  EXPECT_EQ(CheckEntryValue("13", numeric(5, 2), checks.find(5, 2)).message, "Eintrag > 12");
  EXPECT_EQ(checks.entries()[1].allowed.substr(0, 4), "M;W ");
  EXPECT_TRUE(checks.usable());
  EXPECT_TRUE(ui.messages.empty());
  // The RecordingUi counted no calls it did not expect.
  EXPECT_EQ(ui.unexpected, 0);
}

TEST_F(EntryCheckFileTest, AFileThatCannotBeReadWholeIsReportedAndUnusable) {
  const std::string statistics = path("studie.dt1");
  const std::string name = path("studie.inc");
  // whole is 130 + 2 * 24 = 178 bytes, with 12 units announced.
  const std::string whole =
      fileBytes(12, entryBytes(5, 2, 'G', "1", "12") + allowedEntryBytes(7, 129, "M;W"));
  const std::string cannotOpen =
      "error: " + fileNameForDisplay(name) + std::string(": Datei kann nicht geöffnet werden!"_w);
  const std::string damaged =
      "error: " + fileNameForDisplay(name) +
      std::string(": Datei ist beschädigt, die Eingabeprüfungen sind unvollständig!"_w);
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string message;
  };
  // Paths that cannot be opened as a file give one message, and files shorter than their head or
  // their count give another; in every case no entry is kept, not even the whole first entry
  // before the cut.
  const Case cases[] = {
      {"a directory", [&] { std::filesystem::create_directory(name); }, cannotOpen},
      {"a named pipe", [&] { ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); }, cannotOpen},
      {"a link loop", [&] { std::filesystem::create_symlink(name, name); }, cannotOpen},
      // Two units of the second entry are missing: its count runs past the end.
      {"cut in an entry", [&] { writeBytes(name, whole.substr(0, whole.size() - 8)); }, damaged},
      {"cut after the first entry", [&] { writeBytes(name, whole.substr(0, 130 + 24)); }, damaged},
      {"cut in the head", [&] { writeBytes(name, whole.substr(0, 100)); }, damaged},
      {"an empty file", [&] { writeBytes(name, ""); }, damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes whatever the previous case made, whether file, directory, pipe or link.
    std::filesystem::remove_all(name);
    c.make();
    // A new RecordingUi for each case, so messages holds only this case's message.
    test::RecordingUi ui;
    const EntryChecks checks = EntryChecks::read(ui, statistics);
    EXPECT_FALSE(checks.usable());
    // read keeps no entries from a damaged file, unlike decode, which keeps the whole ones.
    EXPECT_TRUE(checks.entries().empty());
    EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
  }
  // The whole file and a missing one are usable, without a word.
  std::filesystem::remove_all(name);
  test::RecordingUi ui;
  // A missing file is usable.
  EXPECT_TRUE(EntryChecks::read(ui, statistics).usable());
  writeBytes(name, whole);
  EXPECT_TRUE(EntryChecks::read(ui, statistics).usable());
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace veltrix
