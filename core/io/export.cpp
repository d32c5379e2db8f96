/*
 * Runs one export or extraction command. ExportFile drives the dialogs: the group list or the
 * caller's variable selection, then an output-file dialog that repeats until setOutput accepts a
 * name. run then makes the pass over the records. checkFile, setSelection, setGroup and setOutput
 * each check one answer and store it in m_selection, m_group or m_output, which run reads later,
 * so run needs them set first. Modes 1..4 hand each record to an ExportWriter, mode 5 copies the
 * records of one group, and mode 6 packs the chosen fields and writes a parameter file whose
 * groups RetargetGroup rewrites.
 */
#include "core/io/export.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

#include "core/base/file_prompts.h"
#include "core/base/ui.h"
#include "core/base/win1252.h"
#include "core/datafile/file_lock.h"
#include "core/datafile/file_names.h"
#include "core/datafile/file_objects.h"
#include "core/datafile/stat_record.h"
#include "core/groups/group_language.h"
#include "core/io/output_file.h"
#include "core/stats/number_parse.h"

namespace veltrix {

using namespace veltrix::literals;

namespace {

constexpr std::string_view kEmptyMessage = "Datei ist leer (oder nicht vorhanden)";
constexpr std::string_view kNoVariables = "Keine Variablen für Export vorhanden"_w;
constexpr std::string_view kSameOutput = "Ausgabe-Datei = aktuelle Datei unzulässig !"_w;
constexpr std::string_view kWriteFailed = "Schreibfehler!";
constexpr std::string_view kReadFailed = "Lesefehler!";
constexpr std::string_view kUndefinedGroup = "Gruppe ist nicht definiert!";
// A group reference with exactly this position and type byte is the record-number field;
// RetargetGroup keeps such references unchanged because that field is never part of the selection.
constexpr int kDsnrPosition = kRecordNumberPosition;
constexpr int kDsnrTypeByte = kRecordNumberLength;

// Compares device and inode when both names can be stat'ed, so two spellings of one path, or hard
// links, count as the same file. When either stat fails, as for an output that does not exist yet,
// it falls back to equal strings or equal weakly canonical paths. An error while canonicalizing
// either name leaves only the string comparison.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) {
    std::error_code ea;
    std::error_code eb;
    const auto ca = std::filesystem::weakly_canonical(a, ea);
    const auto cb = std::filesystem::weakly_canonical(b, eb);
    return a == b || (!ea && !eb && ca == cb);
  }
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Only '/' is taken as a separator; e.g. "/data/studie.dt1" gives "studie.dt1", and a name without
// '/' is returned whole.
std::string FileNamePart(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The directory a file name lies in ("." for a name without one).
std::string DirectoryOf(const std::string& name) {
  const std::string parent = std::filesystem::path(name).parent_path().string();
  return parent.empty() ? std::string(".") : parent;
}

// Reads characters 3..5 (1-based, as ParseNumber is used in chosenIndexes) of a line of the group
// list. A line shorter than 5 characters, or a value with decimals, gives -1, which setGroup
// refuses.
int GroupNumberOfLine(std::string_view line) {
  if (line.size() < 5) return -1;
  const ParsedNumber number = ParseNumber(line, 3, 3);
  return number.decimals == 0 ? number.intValue : -1;
}

}  // namespace

std::string ExportTitle(ExportMode mode) {
  switch (mode) {
    case ExportMode::FixedColumns:
      return "Export ASCII (Fixed)";
    case ExportMode::Delimited:
      return "Export ASCII (CSV)";
    case ExportMode::DBase:
      return "Export dBase-Datei";
    case ExportMode::Dif:
      return "Export DIF-Datei";
    case ExportMode::Group:
      return "Gruppe extrahieren";
    case ExportMode::Variables:
      return "Teilmenge Variablen";
  }
  // Reached only by a value outside the listed enumerators, e.g. one made by a cast.
  return {};
}

bool RetargetGroup(GroupRecord& group, const std::vector<ExportEntry>& chosen,
                   const std::vector<int>& newPositions) {
  // An empty group slot, or a group whose definition starts with a zero byte, needs no change and
  // counts as kept.
  if (group[0] == 0 || group[kGroupDefinitionOffset] == 0) return true;
  // Clears only the definition bytes from kGroupDefinitionOffset to the record's end; the bytes
  // before them stay. It returns false so that each check can end with return drop().
  const auto drop = [&group] {
    std::fill(group.begin() + kGroupDefinitionOffset, group.end(), std::uint8_t{0});
    return false;
  };
  const int end = kGroupDefinitionLength;
  int p = 0;  // offset inside the definition
  std::uint8_t* def = group.data() + kGroupDefinitionOffset;
  // A definition is a run of terms ended by a zero byte. Each term has a head byte, n references
  // of 3 bytes, two count bytes and then value bytes.
  while (p < end && def[p] != 0) {
    // The low five bits of the head byte give 1..31 references; zero marks a damaged term.
    const int n = def[p] & 31;
    if (n == 0) return drop();
    int q = p + 1;
    // The references and both count bytes must fit before the end; e.g. n = 2 at p = 0 needs q = 1
    // + 6 + 2 = 9 ≤ end.
    if (q + 3 * n + 2 > end) return drop();
    for (int i = 0; i < n; ++i, q += 3) {
      // The position is stored little-endian in two bytes; the type byte follows.
      const int position = def[q] | (def[q + 1] << 8);
      const int typeByte = def[q + 2];
      if (position == kDsnrPosition && typeByte == kDsnrTypeByte) continue;
      int found = -1;
      // Linear search for the chosen variable with the same position and type byte. Its index k
      // selects the new position, because newPositions runs parallel to chosen.
      for (std::size_t k = 0; k < chosen.size() && found < 0; ++k)
        if (chosen[k].position == position && chosen[k].typeByte == typeByte) found = static_cast<int>(k);
      if (found < 0) return drop();
      // Writes the new position little-endian over the old one; the type byte is left as it was.
      def[q] = static_cast<std::uint8_t>(newPositions[static_cast<std::size_t>(found)] & 0xFF);
      def[q + 1] = static_cast<std::uint8_t>(newPositions[static_cast<std::size_t>(found)] >> 8);
    }
    const int count = def[q];
    const int second = def[q + 1];
    q += 2;
    // The count bytes decide how many value bytes follow. With count ≥ 64 there are (count − 64) ·
    // 6; otherwise count · 6 + second · 12. E.g. count 3, second 1 gives 30, so the next term
    // starts at q + 30.
    const int values = count >= 64 ? (count - 64) * 6 : count * 6 + second * 12;
    q += values;
    // A term whose values reach the end leaves no room for the terminating zero byte, so the
    // definition is taken as damaged.
    if (q >= end) return drop();
    p = q;
  }
  if (p >= end) return drop();
  return true;
}

TExpO::TExpO(Ui& ui, const TParams& params, std::string statisticsFile, ExportMode mode,
             ExportOptions options)
    : m_ui(ui), m_params(params), m_file(std::move(statisticsFile)), m_mode(mode), m_options(options) {}

// A file of at most one byte is refused with the empty-file message. Mode 5 copies whole records,
// so it needs no variables.
bool TExpO::checkFile() {
  if (FileSize(m_file) <= 1) {
    m_ui.error(kEmptyMessage);
    return false;
  }
  if (m_mode != ExportMode::Group && m_params.variableCount() == 0) {
    m_ui.error(kNoVariables);
    return false;
  }
  return true;
}

// Rebuilds m_selection from scratch. Indexes outside 1..variableCount and repeats are skipped, and
// collecting stops at kMaxVariables entries. E.g. {3, 0, 3, 1} with five variables gives variable
// 3, then variable 1. Each entry copies the variable's name, position and type byte.
void TExpO::setSelection(const std::vector<int>& indexes) {
  m_selection.clear();
  std::vector<int> seen;
  for (const int index : indexes) {
    if (index < 1 || index > m_params.variableCount()) continue;
    if (std::find(seen.begin(), seen.end(), index) != seen.end()) continue;
    if (static_cast<int>(m_selection.size()) >= kMaxVariables) break;
    seen.push_back(index);
    const VariableEntry v = m_params.getVariable(index);
    m_selection.push_back(ExportEntry{v.name, v.position, v.typeByte});
  }
}

bool TExpO::setGroup(int group) {
  // Group 0 is accepted without a lookup. A number above kMaxGroups, or a slot whose first byte is
  // zero, is refused; m_group then keeps its previous value.
  if (group < 0 || group > kMaxGroups || (group > 0 && m_params.getGroup(group)[0] == 0)) {
    m_ui.error(kUndefinedGroup);
    return false;
  }
  m_group = group;
  return true;
}

// True means the output is refused and the message has been shown.
bool TExpO::refuseOutput(const std::string& outputFile) {
  if (SameFile(outputFile, m_file)) {
    m_ui.error(kSameOutput);
    return true;
  }
  if (m_mode == ExportMode::Variables) {
    // The new parameter file may not be the current one: the same name but for the last character
    // (the files "studie.dt1" and "studie.dt2" share "studie.prm"), or any name that leads to it.
    const std::string current = FileNamePart(m_file);
    const std::string wanted = FileNamePart(outputFile);
    // The current name without its last character; an empty name gives an empty stem.
    const std::string stem = current.substr(0, current.empty() ? 0 : current.size() - 1);
    // E.g. current "studie.dt1" and wanted "studie.dt2": the lengths are equal and the first 9
    // characters match. The two directories are then compared as files, so the same directory
    // written two ways still matches.
    const bool sameButLast = wanted.size() == current.size() && wanted.compare(0, stem.size(), stem) == 0 &&
                             SameFile(DirectoryOf(outputFile), DirectoryOf(m_file));
    if (sameButLast || SameFile(ParameterFileName(outputFile), m_params.fileName())) {
      m_ui.error("Dateien vom Typ " + stem + "* sind nicht erlaubt!");
      return true;
    }
  }
  return false;
}

bool TExpO::setOutput(const std::string& outputFile, bool confirmOverwrite) {
  // The steps run in order: refusals, kind of the existing entry, overwrite question, then the
  // same checks for mode 6's parameter file. m_output is set only when every step passes.
  if (refuseOutput(outputFile)) return false;
  const FileProbe probe = ProbeFile(outputFile);
  // A path that exists but is not a regular file, such as a directory, cannot take the output.
  if (probe.kind != EntryKind::Missing && probe.kind != EntryKind::RegularFile) {
    showCannotCreate(m_ui, fileNameForDisplay(outputFile));
    return false;
  }
  if (confirmOverwrite && probe.kind == EntryKind::RegularFile &&
      !askOverwrite(m_ui, fileNameForDisplay(outputFile)))
    return false;
  if (m_mode == ExportMode::Variables) {
    const std::string prm = ParameterFileName(outputFile);
    const FileProbe prmProbe = ProbeFile(prm);
    if (prmProbe.kind != EntryKind::Missing && prmProbe.kind != EntryKind::RegularFile) {
      showCannotCreate(m_ui, fileNameForDisplay(prm));
      return false;
    }
    // The parameter file is asked about whenever it exists, regardless of confirmOverwrite.
    if (prmProbe.kind == EntryKind::RegularFile && !askOverwrite(m_ui, fileNameForDisplay(prm))) return false;
  }
  m_output = outputFile;
  return true;
}

ExportResult TExpO::ExportFile(
    const std::function<std::optional<std::vector<int>>(TExpO&)>& selectVariables) {
  // The outcome is set before each stage: Refused while checkFile runs, then Cancelled for any
  // dismissed dialog, Refused again for an undefined group. After that, run decides between Done
  // and Failed.
  ExportResult result;
  result.outcome = ExportResult::Outcome::Refused;
  if (!checkFile()) return result;
  result.outcome = ExportResult::Outcome::Cancelled;
  const std::string title = ExportTitle(m_mode);
  const std::size_t slash = m_file.rfind('/');
  // The directory part of the current file opens the file dialog; a name without '/' gives an
  // empty directory.
  const std::string directory = slash == std::string::npos ? std::string() : m_file.substr(0, slash);
  FileRequest file;
  file.initialDirectory = directory;
  file.modes = "AC";
  if (m_mode == ExportMode::Group) {
    ListRequest request;
    request.caption = title;
    request.label = "Gruppe für Extraktion auswählen :"_w;
    request.items = m_params.listGroups().items;
    request.helpNumber = 17500;
    request.wide = true;
    const int chosen = m_ui.selectFromList(request);
    // A dismissed list, or an index outside the items, cancels.
    if (chosen < 0 || chosen >= static_cast<int>(request.items.size())) return result;
    if (!setGroup(GroupNumberOfLine(request.items[static_cast<std::size_t>(chosen)]))) {
      result.outcome = ExportResult::Outcome::Refused;
      return result;
    }
    file.title = title;
    file.title += " - Ausgabedatei auswählen oder neu vorgeben (neuer Dateiname)"_w;
    file.helpContext = 17500;
    // The filter offers only files with the current file's stem and an extension starting ".dt".
    const std::string stem = ChangeExtension(FileNamePart(m_file), "");
    file.defaultName = ".dt*";
    file.filter = "Statistikdateien (" + stem + ".dt*)|" + stem + ".dt*";
  } else {
    const std::optional<std::vector<int>> chosen = selectVariables(*this);
    if (!chosen) return result;
    setSelection(*chosen);
    // If every returned index was skipped by setSelection, the command is cancelled as well.
    if (m_selection.empty()) return result;
    file.title = title;
    file.title += " - Ausgabedatei auswählen oder neu vorgeben (neuer Dateiname)"_w;
    // The help map has no page of its own for this dialog (17600): the page of the variable selection
    // (17601) also tells about the new file.
    file.helpContext = m_mode == ExportMode::Variables ? 17601 : 0;
    file.defaultName = m_mode == ExportMode::Variables ? ".dt*" : "";
    switch (m_mode) {
      case ExportMode::FixedColumns:
        file.filter = "Textdateien (*.txt)|*.txt";
        break;
      case ExportMode::Delimited:
        file.filter = "CSV-Dateien (*.csv)|*.csv";
        break;
      case ExportMode::DBase:
        file.filter = "dBase-Dateien (*.dbf)|*.dbf";
        break;
      case ExportMode::Dif:
        file.filter = "DIF-Dateien (*.dif)|*.dif";
        break;
      default:
        file.filter = "Statistikdateien ( *.dt*)|*.dt*";
    }
  }
  // The file dialog is shown again until setOutput accepts a name. It is passed false because the
  // file dialog asks about overwriting itself; only dismissing the dialog leaves with Cancelled.
  for (;;) {
    const std::optional<std::string> output = m_ui.selectFile(file);
    if (!output) return result;
    if (setOutput(*output, false)) break;
  }
  return run();
}

ExportResult TExpO::run() {
  // The default outcome is Failed, so every early return below reports a failure.
  ExportResult result;
  const bool group = m_mode == ExportMode::Group;
  const bool variables = m_mode == ExportMode::Variables;
  std::unique_ptr<ExportWriter> writer;
  if (!group && !variables)
    writer = MakeExportWriter(static_cast<ExportKind>(m_mode), m_selection, m_options.format);

  // The DIF header needs the count of records first.
  std::int64_t count = 0;
  // A first full pass only counts records. A read error there ends the run before any output
  // exists.
  if (m_mode == ExportMode::Dif) {
    TTxtRFile input(m_ui);
    if (!input.open(m_file)) return result;
    TextFileLineSource lines(input);
    RecordReader reader(lines);
    RecordBuffer record;
    while (reader.next(record)) ++count;
    const bool failed = input.error();
    input.close();
    if (failed) return result;
  }

  // A new statistics file (and parameter file) is another study's: no other writer may change it
  // while it is replaced.
  StudyLock outputLock;
  // The lock is taken only when a statistics file is written (modes 5 and 6); failing to take it
  // ends the run.
  if ((group || variables) && !TakeStudyLock(m_ui, outputLock, m_output, "Veltrix, " + ExportTitle(m_mode)))
    return result;

  TTxtRFile input(m_ui);
  if (!input.open(m_file)) return result;
  TextFileLineSource lines(input);
  RecordReader reader(lines);
  OutputFile out;
  if (!out.create(m_output, m_options.failWriteAt)) {
    showCannotCreate(m_ui, fileNameForDisplay(m_output));
    input.close();
    return result;
  }
  const std::string title = ExportTitle(m_mode);
  // The cancel dialog appears only for inputs larger than progressBytes. It is updated every
  // kExportProgressStep records, e.g. at 50, 100 and so on.
  const bool progress = FileSize(m_file) > m_options.progressBytes;
  if (progress) m_ui.openCancelDialog(title, CancelMode::Counter, false);

  // Modes 5 and 6 have no writer and no header, so they start with ok true.
  bool ok = !writer || writer->start(out, count);
  RecordBuffer record;
  RecordBuffer packed;
  // Read once before the loop. Modes 5 and 6 keep only the records IsInGroup accepts for it.
  const GroupRecord& groupRecord = m_params.getGroup(m_group);
  // The loop stops at the first failed write. recordsRead counts every record read; recordsWritten
  // counts only those written.
  while (ok && reader.next(record)) {
    ++result.recordsRead;
    if (progress && result.recordsRead % kExportProgressStep == 0)
      m_ui.updateCancelDialog(static_cast<double>(result.recordsRead));
    if (group) {
      if (!IsInGroup(record.text(), groupRecord)) continue;
      ok = out.writeRecord(record);
    } else if (variables) {
      if (!IsInGroup(record.text(), groupRecord)) continue;
      packed.clear();
      // The chosen fields are placed one after another from position 1, and numeric ones pass
      // through NumericFieldText. E.g. lengths 4 and 2 go to positions 1 and 5.
      int position = 1;
      for (const ExportEntry& e : m_selection) {
        std::string field(record.field(e.position, e.length()));
        if (!e.isText()) field = NumericFieldText(field, m_options.format.decimalComma);
        packed.write(position, field);
        position += e.length();
      }
      ok = out.writeRecord(packed);
    } else {
      ok = writer->record(out, record);
    }
    if (ok) ++result.recordsWritten;
  }
  // reader.next returns false both at the end and on an error, so the input's error state is
  // checked after the loop.
  const bool readFailed = input.error();
  input.close();
  // finish runs only after every record was written, because the dBase writer patches its header
  // with the final count.
  if (ok && writer) ok = writer->finish(out, result.recordsWritten);
  if (progress) m_ui.closeCancelDialog();
  if (!ok || readFailed) {
    out.abandon();
    // A read error is reported in preference to a write error and names the input file.
    ShowFileError(m_ui, readFailed ? m_file : m_output, readFailed ? kReadFailed : kWriteFailed);
    return result;
  }

  if (!variables) {
    // Modes 1..5 put the complete output in its place here.
    if (!out.commit()) {
      ShowFileError(m_ui, m_output, kWriteFailed);
      return result;
    }
    result.outcome = ExportResult::Outcome::Done;
    return result;
  }

  // Mode 6: the new parameter file, then both files in place (the records just before the parameter
  // file takes its place).
  if (!out.finishKeeping()) {
    ShowFileError(m_ui, m_output, kWriteFailed);
    return result;
  }
  TParams created(m_ui);
  // The new parameters start as a copy of the current ones through encode/decode; then the
  // variable table is replaced.
  created.decode(m_params.encode());
  created.setFileName(ParameterFileName(m_output));
  created.setVariableCount(static_cast<int>(m_selection.size()));
  std::vector<int> positions;
  int position = 1;
  // Positions are packed exactly as in the record loop, so positions[i] is where m_selection[i]
  // now lies, which RetargetGroup needs.
  for (std::size_t i = 0; i < m_selection.size(); ++i) {
    positions.push_back(position);
    created.putVariable(static_cast<int>(i) + 1, m_selection[i].name, position, m_selection[i].length());
    position += m_selection[i].length();
  }
  for (int g = 1; g <= kMaxGroups; ++g) {
    GroupRecord definition = m_params.getGroup(g);
    if (definition[0] == 0) continue;
    // A dropped definition is still stored, now empty, and its group number is reported in
    // undefinedGroups.
    if (!RetargetGroup(definition, m_selection, positions)) result.undefinedGroups.push_back(g);
    created.putGroup(g, definition);
  }
  created.clearSelectionSlots(0);
  created.setBackupMade(true);
  bool renameFailed = false;
  // The callback renames the kept records into place during the parameter-file write. renameFailed
  // tells a rename failure, whose message is shown here, from a failure of the parameter write
  // itself.
  const bool written = created.writeTogetherWith([&] {
    renameFailed = !out.renameKept();
    return !renameFailed;
  });
  if (!written) {
    out.abandon();
    if (renameFailed) ShowFileError(m_ui, m_output, kWriteFailed);
    return result;
  }
  result.outcome = ExportResult::Outcome::Done;
  return result;
}

}  // namespace veltrix
