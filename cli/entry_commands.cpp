// The data entry commands: the entry checks of a file, a record as the entry window prints it, and
// entering or deleting a record with the checks and the in-place save of the entry window.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch.h"
#include "cli/batch_commands.h"
#include "core/base/win1252.h"
#include "core/datafile/file_names.h"
#include "core/datafile/file_objects.h"
#include "core/datafile/params.h"
#include "core/datafile/stat_record.h"
#include "core/entry/entry_check_file.h"
#include "core/entry/entry_checks.h"
#include "core/entry/entry_print.h"
#include "core/entry/entry_records.h"

namespace veltrix::cli {
namespace {

using namespace veltrix::literals;

// Columns of the record printout when --columns is not given; runRecord accepts 1 to 3.
constexpr int kDefaultColumns = 3;

// Strips only spaces from both ends, not tabs. "  AB " gives "AB", and an all-blank text gives an
// empty string.
std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Pads with spaces up to the width. A longer text is kept whole, not cut, so later columns of that
// line move right.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// UTF-8 from the command line as Windows-1252; nullopt when a character has no Windows-1252 byte or
// the bytes are no UTF-8 (nothing is replaced behind the user's back).
std::optional<std::string> strictWin1252(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    // Each step decodes one code point starting at byte i. One invalid sequence, or one character
    // without a Windows-1252 byte, refuses the whole text.
    const detail::Utf8Step step = detail::decodeUtf8(utf8.data(), utf8.size(), i);
    if (!step.valid) return std::nullopt;
    const int byte = detail::cp1252FromCodePoint(step.codePoint);
    if (byte < 0) return std::nullopt;
    out.push_back(static_cast<char>(byte));
    // Moves on by the UTF-8 length of the character, so "é" (two bytes) yields one output byte.
    i += step.length;
  }
  return out;
}

// A record number 1.. from the command line.
std::optional<std::int64_t> recordNumber(std::string_view text) {
  std::int64_t n = 0;
  // The whole text must be digits that from_chars can read. "12x", " 3" and "+3" are refused, as
  // are "0", negatives and values too large for int64.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || n < 1) return std::nullopt;
  return n;
}

// The end of the structure: the highest FA + FL - 1 of the variable table.
int structureEnd(const TParams& params) {
  // Stays 0 when there are no variables. A variable at FA 5 with FL 3 ends at byte 7.
  int end = 0;
  for (int i = 1; i <= params.variableCount(); ++i) {
    const VariableEntry v = params.getVariable(i);
    end = std::max(end, v.position + v.length - 1);
  }
  return end;
}

// What reading the statistics file up to a record gave.
struct RecordRead {
  bool ok = false;           // the file could be read
  bool found = false;        // the record exists
  std::int64_t number = 0;   // the record reached (the last one for "last")
  std::int64_t records = 0;  // records read; all of them when the record was not found or is last
  RecordBuffer buffer;       // its contents (blank when not found)
};

// Reads records up to number n (0: up to the last), read only.
RecordRead readRecord(BatchContext& context, std::int64_t n) {
  RecordRead result;
  TTxtRFile file(context.ui);
  if (!file.open(context.options.statFile)) return result;
  TextFileLineSource lines(file);
  RecordReader reader(lines);
  // A read that finds no more lines leaves the buffer as it was: with the last record.
  while ((n == 0 || reader.recordCount() < n) && reader.next(result.buffer)) {
  }
  result.records = reader.recordCount();
  // ok reflects only the file's read error; whether the record exists is recorded separately.
  result.ok = !file.error();
  // For "last", found needs at least one record, and number is the record count. For example, a
  // 5-record file gives number 5.
  if (n == 0) {
    result.found = result.records > 0;
    result.number = result.records;
  } else {
    result.found = result.records >= n;
    result.number = n;
  }
  // Without this, a number past the end would keep the last record's contents, and runEnter would
  // build a new record from them.
  if (!result.found) result.buffer.clear();
  return result;
}

void sayRecordMissing(BatchContext& context, std::int64_t n, std::int64_t records) {
  // An empty file gets its own message instead of "the file has 0 records".
  if (records == 0)
    context.ui.error(fileNameForDisplay(context.options.statFile) + ": Datei ist leer");
  else
    context.ui.error("Datensatz " + std::to_string(n) + " existiert nicht (die Datei hat " +
                     std::to_string(records) + std::string(" Datensätze)"_w));
}

// The text flag takes precedence over the kind. An unknown kind letter is still listed, with the
// letter shown.
std::string kindText(const EntryCheck& check, bool text) {
  if (text) return "Text";
  switch (check.kind) {
    case ' ':
      return "Zahl";
    case 'G':
      return "ganze Zahl";
    case 'A':
      return "Datum TT.MM.JJJJ";
    case 'B':
      return "Datum JJJJMMTT";
    case 'Z':
      return "Uhrzeit";
    default:
      return "Zahl (Art " + std::string(1, check.kind) + ")";
  }
}

// A bound as the listing shows it: "-" for none, marked when it does not read as the kind.
std::string boundText(const std::string& stored, char kind) {
  // Blank means no bound. Whether a bound is readable is decided by EntryBoundValue for the
  // check's kind.
  const std::string bound = trimmed(stored);
  if (bound.empty()) return "-";
  if (!EntryBoundValue(bound, kind)) return bound + " (unlesbar, unbeachtet)";
  return bound;
}

// The entry window's save of one record: the backup copy, then the record's lines in place.
int saveRecord(BatchContext& context, const TParams& params, std::int64_t n,
               const std::vector<std::pair<VariableEntry, std::string>>& writes, const RecordRead& before) {
  const std::string& file = context.options.statFile;
  // The file is opened a second time here, for writing in place. The record in before came from a
  // separate read-only pass.
  EntryRecordFile records(context.ui);
  if (!records.open(file)) return kExitFailed;
  RecordBuffer buffer;
  // goTo returns the number of the record it reached and fills buffer with that record.
  const std::int64_t reached = records.goTo(n, buffer);
  // The line editor reads by the same rule as the reader that checked the arguments; should the two
  // ever disagree, nothing is written.
  if (records.failed() || reached != n || records.isNewRecord() != !before.found ||
      buffer.record() != before.buffer.record()) {
    // When failed() is set, no message is added here; only the mismatch case is reported.
    if (!records.failed()) context.ui.error("Datensatz " + std::to_string(n) + " nicht gefunden");
    return kExitFailed;
  }
  // The writes are applied in argument order, so a later value for the same variable overwrites an
  // earlier one.
  for (const auto& [variable, text] : writes) WriteFieldValue(buffer, variable, text);
  // The encoding gets the end of the structure and the highest position the reader saw. An empty
  // result skips the fits check below.
  const std::string lines = EncodeEntryRecord(buffer, structureEnd(params), records.highestPositionRead());
  // A record with a line the reader cuts cannot be written back whole: refused before the backup.
  if (!lines.empty() && !records.recordFits()) return kExitFailed;
  // The backup is made before anything is saved; if it fails, the statistics file is left
  // unchanged.
  if (!records.makeBackup(BackupFileName(file))) return kExitFailed;
  const EntryRecordFile::SaveResult saved = records.save(lines);
  records.close();
  const std::string number = "Datensatz " + std::to_string(n);
  // Every successful outcome is reported on the output with kExitDone; Failed and Refused fall
  // through to kExitFailed.
  switch (saved) {
    case EntryRecordFile::SaveResult::Replaced:
      context.output.writeLine(number + " gespeichert");
      return kExitDone;
    case EntryRecordFile::SaveResult::Appended:
      context.output.writeLine(number + std::string(" angefügt"_w));
      return kExitDone;
    case EntryRecordFile::SaveResult::Deleted:
      context.output.writeLine(number + std::string(" gelöscht"_w));
      return kExitDone;
    case EntryRecordFile::SaveResult::Nothing:
      context.output.writeLine(number + " ist leer und wird nicht geschrieben");
      return kExitDone;
    case EntryRecordFile::SaveResult::Failed:
    case EntryRecordFile::SaveResult::Refused:
      break;
  }
  return kExitFailed;
}

}  // namespace

// checks set VAR KIND [BOUNDS|TEXTS] and checks delete VAR: the entry-check file changed for one
// variable and written whole under a temporary name. A file that is there but damaged is reported and
// left as it is.
int changeChecks(BatchContext& context) {
  const std::vector<std::string>& args = context.options.args;
  // runChecks calls this only when args[0] is set or delete. Set needs 3 or 4 arguments and delete
  // exactly 2.
  const bool set = args[0] == "set";
  if (set ? (args.size() < 3 || args.size() > 4) : args.size() != 2) {
    context.ui.error(set ? "checks set erwartet VARIABLE ART [GRENZEN|TEXTE]"
                         : "checks delete erwartet VARIABLE");
    return kExitUsage;
  }
  TParams params(context.ui);
  if (!ReadStudyParametersToChange(context, params)) return kExitFailed;
  // An index outside 1..variableCount means the name matches no variable of the structure.
  const VariableRef ref = params.findVariableByName(args[1]);
  if (ref.index < 1 || ref.index > params.variableCount()) {
    context.ui.error(args[1] + ": keine Variable der Struktur");
    return kExitFailed;
  }
  const VariableEntry variable = params.getVariable(ref.index);
  const std::string name = trimmed(variable.name);
  // The check file is read after the parameters. If it is not usable, the command fails without
  // writing.
  const EntryChecks checks = EntryChecks::read(context.ui, context.options.statFile);
  if (!checks.usable()) return kExitFailed;
  std::vector<EntryCheck> entries = checks.entries();
  std::string done;
  if (set) {
    EntryCheckRequest request;
    const std::string kind = args[2];
    // N and T both give kind ' '. Whether the check is numeric or text follows the variable, not
    // the letter. G, A, B and Z are accepted in either case and stored in upper case.
    if (kind == "N" || kind == "n" || kind == "T" || kind == "t") {
      request.kind = ' ';
    } else if (kind.size() == 1 && std::string_view("GABZgabz").find(kind[0]) != std::string_view::npos) {
      request.kind = static_cast<char>(std::toupper(static_cast<unsigned char>(kind[0])));
    } else {
      context.ui.error(kind + std::string(": unbekannte Prüfart (N Zahl, G ganze Zahl, A Datum TT.MM.JJJJ, "
                                          "B Datum JJJJMMTT, Z Uhrzeit, T Text)"));
      return kExitUsage;
    }
    const std::string limits = args.size() > 3 ? args[3] : std::string();  // "LOW;HIGH" or "M;W"
    // A text variable takes the whole argument as its allowed values. A numeric one splits at the
    // first ';': "1;10" gives 1 and 10, "5" gives only a lower bound, and ";9" gives only an upper
    // bound.
    if (variable.isText()) {
      request.allowed = limits;
    } else {
      const std::size_t separator = limits.find(';');
      request.lower = limits.substr(0, separator);
      if (separator != std::string::npos) request.upper = limits.substr(separator + 1);
    }
    // MakeEntryCheck decides whether the request is valid and supplies the message when it is not.
    const MadeEntryCheck made = MakeEntryCheck(variable, request);
    if (!made.check) {
      context.ui.error(name + ": " + made.message);
      return kExitFailed;
    }
    entries = WithEntryCheck(std::move(entries), *made.check);
    done = "Eingabeprüfung für "_w;
    done += name + " gespeichert";
  } else {
    const std::size_t before = entries.size();
    // Removal is keyed by field position and type byte. An unchanged count means there was no
    // check, so the file is not written.
    entries = WithoutEntryCheck(std::move(entries), variable.position, variable.typeByte);
    if (entries.size() == before) {
      context.output.writeLine(name + std::string(" hat keine Eingabeprüfung, nichts geändert"_w));
      return kExitDone;
    }
    done = "Eingabeprüfung für "_w;
    done += name + std::string(" gelöscht"_w);
  }
  // The whole list is written back, not only the changed entry.
  if (!WriteEntryChecks(context.options.statFile, entries)) {
    context.ui.error(fileNameForDisplay(EntryCheckFileName(context.options.statFile)) +
                     ": Datei kann nicht geschrieben werden!");
    return kExitFailed;
  }
  context.output.writeLine(done);
  return kExitDone;
}

int runChecks(BatchContext& context) {
  // Set or delete as the first argument changes the checks; any other argument is a usage error.
  if (!context.options.args.empty() &&
      (context.options.args[0] == "set" || context.options.args[0] == "delete"))
    return changeChecks(context);
  if (!context.options.args.empty()) {
    context.ui.error("checks erwartet keine Angaben, set oder delete");
    return kExitUsage;
  }
  TParams params(context.ui);
  if (!ReadStudyParameters(context, params)) return kExitFailed;
  const std::string name = EntryCheckFileName(context.options.statFile);
  // Messages show only the file name of the check file, not its directory.
  const std::string shown = fileNameForDisplay(std::filesystem::path(name).filename().string());
  // A missing check file is not an error. A file that exists but cannot be used fails at usable()
  // below.
  if (ProbeFile(name).kind == EntryKind::Missing) {
    context.output.writeLine(std::string("Keine Eingabeprüfungen: "_w) + shown + " existiert nicht");
    return kExitDone;
  }
  const EntryChecks checks = EntryChecks::read(context.ui, context.options.statFile);
  if (!checks.usable()) return kExitFailed;
  context.output.writeLine(std::string("Eingabeprüfungen aus "_w) + shown);
  if (checks.entries().empty()) {
    context.output.writeLine("(keine Einträge)"_w);
    return kExitDone;
  }
  context.output.writeLine("   FA  Variable    Art               Prüfung"_w);
  for (const EntryCheck& check : checks.entries()) {
    // The variable is found by position and type byte. Index 0 means no variable matches, which is
    // marked at the end of the line.
    const FieldName variable = params.findVariableByField(check.position, check.typeByte);
    // Bit 128 of the type byte marks a text check.
    const bool text = (check.typeByte & 128) != 0;
    const std::string position = std::to_string(check.position);
    // The position is right-aligned in 5 columns: 42 becomes "   42". Longer numbers get no
    // padding.
    std::string line(position.size() < 5 ? 5 - position.size() : 0, ' ');
    line += position + "  " + padded(trimmed(variable.name), 10) + "  " + padded(kindText(check, text), 16) +
            "  ";
    if (text) {
      const std::string allowed = trimmed(check.allowed);
      line += allowed.empty() ? std::string("keine") : "zugelassen: " + allowed;
    } else {
      line += boundText(check.lower, check.kind) + " .. " + boundText(check.upper, check.kind);
    }
    if (variable.index == 0) line += "  (keine Variable)";
    // Trailing spaces left by padding are removed. The line always starts with the position
    // digits, so a non-blank character is always found.
    line.erase(line.find_last_not_of(' ') + 1);
    context.output.writeLine(line);
  }
  return kExitDone;
}

int runRecord(BatchContext& context) {
  const std::vector<std::string>& args = context.options.args;
  int columns = kDefaultColumns;
  std::optional<std::string> target;
  // --columns accepts only a single digit from 1 to 3, and the first argument not starting with
  // "--" is the target. A second target, a bad --columns value or any other option is a usage
  // error.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--columns" && i + 1 < args.size() && args[i + 1].size() == 1 && args[i + 1][0] >= '1' &&
        args[i + 1][0] <= '3') {
      columns = args[++i][0] - '0';
    } else if (!target && !args[i].starts_with("--")) {
      target = args[i];
    } else {
      context.ui.error("record erwartet N oder last und höchstens --columns 1|2|3"_w);
      return kExitUsage;
    }
  }
  std::int64_t n = 0;
  // "last" keeps n at 0. An unreadable number clears the target, so it is reported as a usage
  // error below.
  if (target && *target != "last") {
    const auto number = recordNumber(*target);
    if (!number) target.reset();
    n = number.value_or(0);
  }
  if (!target) {
    context.ui.error("record erwartet die Nummer eines Datensatzes oder last");
    return kExitUsage;
  }
  TParams params(context.ui);
  if (!ReadStudyParameters(context, params)) return kExitFailed;
  const RecordRead read = readRecord(context, n);
  if (!read.ok) return kExitFailed;
  if (!read.found) {
    sayRecordMissing(context, n, read.records);
    return kExitFailed;
  }
  // read.number is passed, so "last" prints the record's real number.
  const EntryPrintout printout = LayoutEntryPrintout(params, read.buffer, read.number, columns);
  context.output.writeLine(printout.heading);
  for (const std::string& line : printout.lines) context.output.writeLine(line);
  return kExitDone;
}

int runEnter(BatchContext& context) {
  const std::vector<std::string>& args = context.options.args;
  bool accept = false;
  std::vector<std::string> items;
  // args[0] is the record or "new". --accept may appear anywhere after it; every other argument is
  // a NAME=VALUE item.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--accept")
      accept = true;
    else
      items.push_back(args[i]);
  }
  const bool isNew = !args.empty() && args[0] == "new";
  const std::optional<std::int64_t> number = args.empty() || isNew ? std::nullopt : recordNumber(args[0]);
  if ((!isNew && !number) || items.empty()) {
    context.ui.error("enter erwartet N oder new und mindestens eine Angabe NAME=WERT");
    return kExitUsage;
  }
  struct Item {
    std::string name;
    std::string value;
  };
  std::vector<Item> parsed;
  for (const std::string& item : items) {
    const std::size_t equals = item.find('=');
    // The split is at the first '=', so a value may contain '=' and may be empty ("NAME=" clears
    // the field). A missing name is a usage error.
    if (equals == std::string::npos || equals == 0) {
      context.ui.error("enter erwartet NAME=WERT, nicht " + utf8ToWin1252(item));
      return kExitUsage;
    }
    // Both the name and the value must convert exactly. A failure is kExitFailed, not a usage
    // error.
    const auto name = strictWin1252(item.substr(0, equals));
    const auto value = strictWin1252(item.substr(equals + 1));
    if (!name || !value) {
      context.ui.error(utf8ToWin1252(item) + std::string(": Zeichen außerhalb von Windows-1252"_w));
      return kExitFailed;
    }
    parsed.push_back({*name, *value});
  }

  TParams params(context.ui);
  if (!ReadStudyParametersToChange(context, params)) return kExitFailed;
  if (params.variableCount() == 0) {
    context.ui.information("Keine Eingabevariablen !");
    return kExitFailed;
  }
  const EntryChecks checks = EntryChecks::read(context.ui, context.options.statFile);
  if (!checks.usable()) return kExitFailed;  // unchecked values are never stored
  // 0 for "new"; value_or keeps the optimiser from seeing an unset optional here.
  const std::int64_t wanted = number.value_or(0);
  // For "new", wanted is 0, so every record is read and read.records gives the number of the new
  // record.
  RecordRead read = readRecord(context, wanted);
  if (!read.ok) return kExitFailed;
  // The new record after the last is reached by its number too.
  const std::int64_t n = isNew ? read.records + 1 : wanted;
  // A missing record is accepted only one past the end. For example, with 5 records "enter 6"
  // creates one but "enter 7" is refused.
  if (!read.found) {
    if (n != read.records + 1) {
      sayRecordMissing(context, n, read.records);
      return kExitFailed;
    }
  }
  // For "new", the last record read as "found" is discarded, so the new record starts blank.
  if (isNew) {
    read.found = false;
    read.buffer.clear();
  }

  // Every value is checked before anything is written; later values see the earlier ones.
  RecordBuffer buffer = read.buffer;
  std::vector<std::pair<VariableEntry, std::string>> writes;
  bool refused = false;
  // Each error is reported and the loop continues, so one run lists every bad item.
  for (const Item& item : parsed) {
    const VariableRef ref = params.findVariableByName(item.name);
    if (ref.index < 1 || ref.index > params.variableCount()) {
      context.ui.error(item.name + ": keine Variable der Struktur");
      refused = true;
      continue;
    }
    const VariableEntry variable = params.getVariable(ref.index);
    const std::string name = trimmed(variable.name);
    const PreparedValue prepared = PrepareFieldText(item.value, variable);
    if (prepared.tooLongMessage) {
      context.ui.error(name + " = " + item.value + ": " + *prepared.tooLongMessage);
      refused = true;
      continue;
    }
    // A value equal to what the field already shows is skipped: it is neither checked nor written.
    if (prepared.text == DisplayFieldValue(buffer, variable)) continue;
    const EntryCheckOutcome outcome =
        CheckEntryValue(prepared.text, variable, checks.find(variable.position, variable.typeByte));
    if (!outcome.passed) {
      // In the question, "\r" separates the message from "Korrektur ?". Without --accept the
      // answer counts as Ja and the value is refused; with --accept it counts as Nein and the
      // value is kept.
      const std::string question =
          name + " = " + prepared.text + ": " + outcome.message + "\r" + "Korrektur ?";
      if (!accept) {
        context.ui.error(question + std::string(" - Antwort: Ja (--accept übernimmt den Wert)"_w));
        refused = true;
        continue;
      }
      context.ui.information(question + " - Antwort: Nein (--accept)");
    }
    WriteFieldValue(buffer, variable, prepared.text);
    // Besides updating the working buffer, each write is kept as a variable/text pair. saveRecord
    // applies these pairs to the record it re-reads from the file.
    writes.emplace_back(variable, prepared.text);
  }
  // One refused item stops the whole command, so no partial record is saved.
  if (refused) {
    context.ui.error("Nichts gespeichert");
    return kExitFailed;
  }
  // If every value matched the record, the file is not touched and the command still succeeds.
  if (writes.empty()) {
    context.output.writeLine("Datensatz " + std::to_string(n) + std::string(" unverändert"_w));
    return kExitDone;
  }
  return saveRecord(context, params, n, writes, read);
}

int runDelete(BatchContext& context) {
  const std::vector<std::string>& args = context.options.args;
  // Exactly one argument, and it must be a valid record number.
  const std::optional<std::int64_t> n = args.size() == 1 ? recordNumber(args[0]) : std::nullopt;
  if (!n) {
    context.ui.error("delete erwartet die Nummer eines Datensatzes");
    return kExitUsage;
  }
  TParams params(context.ui);
  if (!ReadStudyParametersToChange(context, params)) return kExitFailed;
  const RecordRead read = readRecord(context, *n);
  if (!read.ok) return kExitFailed;
  if (!read.found) {
    sayRecordMissing(context, *n, read.records);
    return kExitFailed;
  }
  // The confirmation comes before the file is opened for writing; declining ends with kExitFailed
  // and no change.
  if (!context.ui.confirm("Datensatz löschen?"_w)) return kExitFailed;
  const std::string& file = context.options.statFile;
  EntryRecordFile records(context.ui);
  if (!records.open(file)) return kExitFailed;
  RecordBuffer buffer;
  // The reopened record must match the one read before. isNewRecord means goTo went past the end.
  if (records.goTo(*n, buffer) != *n || records.isNewRecord() || buffer.record() != read.buffer.record()) {
    if (!records.failed()) context.ui.error("Datensatz " + std::to_string(*n) + " nicht gefunden");
    return kExitFailed;
  }
  if (!records.makeBackup(BackupFileName(file))) return kExitFailed;
  // Saving no lines over the record deletes it.
  const EntryRecordFile::SaveResult saved = records.save("");
  records.close();
  // Any outcome other than Deleted is a failure, even though the backup has already been written.
  if (saved != EntryRecordFile::SaveResult::Deleted) return kExitFailed;
  context.output.writeLine("Datensatz " + std::to_string(*n) + std::string(" gelöscht"_w));
  return kExitDone;
}

}  // namespace veltrix::cli
