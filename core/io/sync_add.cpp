/*
 * Joins two statistics files that are sorted by a key into one work file, record by record, then
 * extends the parameter table with the second file's variables and swaps in the work file together
 * with the parameter file. KeyedFile reads each file through a LineTracker, blanks the part of its
 * record that earlier records may have filled, and normalises the key so that a plain byte
 * comparison gives the key order. TImpO runs the steps in a fixed order (checkBaseFile,
 * setOtherFile, setKeys, merge), and merge uses the keys and the second parameter table that the
 * earlier steps stored. Nothing is changed until all records are written, and the old structure is
 * restored when the final swap fails.
 */
#include "core/io/sync_add.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "core/base/ui.h"
#include "core/base/win1252.h"
#include "core/datafile/file_names.h"
#include "core/datafile/file_objects.h"
#include "core/datafile/line_check.h"
#include "core/datafile/stat_record.h"
#include "core/io/output_file.h"

namespace veltrix {

using namespace veltrix::literals;

namespace {

constexpr std::string_view kCaption = "KVT-Datei synchron hinzufügen"_w;
constexpr std::string_view kEmptyMessage = "Datei ist leer (oder nicht vorhanden)";
constexpr std::string_view kTooFewVariables = "Nicht genügend Variablen!"_w;
constexpr std::string_view kSelfMessage = "Import-Datei = aktuelle Datei unzulässig!"_w;
constexpr std::string_view kKindsMessage = "Ordungsbegriffe müssen vom gleichen Datentyp sein!"_w;
constexpr std::string_view kBaseSortError = "Sortierfolgefehler in Basisdatei!";
constexpr std::string_view kOtherSortError = "Sortierfolgefehler in Importdatei!";
constexpr std::string_view kDuplicateNames =
    "Beim Import sind doppelte Variablennamen übernommen worden.\r\n\r\nBitte nehmen Sie geeignete "
    "Korrekturen vor, um diese zu eliminieren!"_w;
constexpr std::string_view kWriteFailed = "Schreibfehler!";
constexpr std::string_view kReadFailed = "Lesefehler!";
constexpr std::string_view kReplaceFailed = "Datei konnte nicht ersetzt werden; sie ist unverändert."_w;

constexpr int kOtherFileHelp = 16601;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Blanks positions from .. to of the record.
void BlankFrom(RecordBuffer& record, int from, int to) {
  // Example: from 0 and to 9000 are clamped to 1 and kRecordLength; a range whose start lies
  // behind its end writes nothing.
  static const std::string blanks(kRecordLength, ' ');
  from = std::max(from, 1);
  to = std::min(to, kRecordLength);
  if (from > to) return;
  record.write(from, std::string_view(blanks).substr(0, static_cast<std::size_t>(to - from + 1)));
}

// Copies positions from .. to of source to target from position at, cut at 7821.
void CopyPart(const RecordBuffer& source, int from, int to, RecordBuffer& target, int at) {
  if (to < from || at > kRecordLength) return;
  // The copy is cut at the end of the target record: with at = kRecordLength - 4 a range of 10
  // positions copies only 5.
  const int length = std::min(to - from + 1, kRecordLength - at + 1);
  if (length > 0) target.write(at, source.field(from, length));
}

// The lines handed to the record reader, with the highest line number of the record being read: the
// reader blanks only what earlier records wrote, so everything behind that line is blank already.
class LineTracker : public LineSource {
 public:
  explicit LineTracker(LineSource& source) : m_source(source) {}
  bool nextLine(std::string_view& line) override {
    if (!m_source.nextLine(line)) return false;
    if (!line.empty()) {
      // The first character of a physical line carries its line number, so the highest one seen
      // tells how far the record reaches.
      m_last = LineNumberOf(line[0]);
      m_highest = std::max(m_highest, m_last);
    }
    return true;
  }
  // Before the next record is read: the line read last (the reader's look-ahead) is its first one.
  void startRecord() { m_highest = m_last; }
  int highestLine() const { return m_highest; }

 private:
  LineSource& m_source;
  int m_last = 0;
  int m_highest = 0;
};

// One of the two files, read record by record with its key.
class KeyedFile {
 public:
  KeyedFile(Ui& ui, const VariableEntry& key, int blankFrom)
      : m_file(ui),
        m_lines(m_file),
        m_tracker(m_lines),
        m_reader(m_tracker),
        m_key(key),
        m_blankFrom(blankFrom) {}

  bool open(const std::string& name) { return m_file.open(name); }

  // Reads the next record; false at the end (or a read error, error() tells) or on a key that is not
  // greater than the previous one (sortError() tells).
  bool next() {
    // Starts the count from the line the reader has already fetched ahead, so lines of the
    // previous record do not widen the blanking.
    m_tracker.startRecord();
    if (!m_reader.next(m_record)) {
      m_has = false;
      return false;
    }
    BlankFrom(m_record, m_blankFrom, std::min(m_tracker.highestLine() * kLineLength, kRecordLength));
    NormaliseKeyInto(m_record.field(m_key.position, m_key.length), m_key.isText(), m_keyText);
    // The first record has nothing to compare with; after it, a key that is equal to the previous
    // one counts as a sort error just as a smaller one does.
    if (m_count > 0 && m_keyText <= m_previous) {
      m_sortError = true;
      m_has = false;
      return false;
    }
    ++m_count;
    // The swap makes m_previous the current record's key, which key() returns, and reuses the
    // other buffer for the next key.
    std::swap(m_previous, m_keyText);
    m_has = true;
    return true;
  }

  bool has() const { return m_has; }
  bool sortError() const { return m_sortError; }
  bool error() const { return m_file.error(); }
  const std::string& key() const { return m_previous; }
  const RecordBuffer& record() const { return m_record; }
  RecordBuffer& record() { return m_record; }
  std::int64_t count() const { return m_count; }
  void close() { m_file.close(); }

 private:
  TTxtRFile m_file;
  TextFileLineSource m_lines;
  LineTracker m_tracker;
  RecordReader m_reader;
  RecordBuffer m_record;
  VariableEntry m_key;
  int m_blankFrom;
  std::string m_previous;
  std::string m_keyText;
  std::int64_t m_count = 0;
  bool m_has = false;
  bool m_sortError = false;
};

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  // When either name cannot be examined the names are only compared as text; otherwise the same
  // device and inode mean the same file by any name or link.
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return a == b;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The variable names of the table (without "*DSNR").
std::vector<std::string> VariableNames(const TParams& params) {
  std::vector<std::string> names;
  // Variables are numbered from 1.
  for (int i = 1; i <= params.variableCount(); ++i) names.push_back(params.getVariable(i).name);
  return names;
}

}  // namespace

std::string NormalisedKey(std::string_view field, bool text) {
  std::string key;
  NormaliseKeyInto(field, text, key);
  return key;
}

void NormaliseKeyInto(std::string_view field, bool text, std::string& digits) {
  digits.clear();
  // A text key skips its leading blanks and keeps at most kTextKeyLength characters, padded with
  // blanks; "  AB" and "AB" give the same key.
  if (text) {
    std::size_t first = 0;
    while (first < field.size() && field[first] == ' ') ++first;
    digits.append(field.substr(first, kTextKeyLength));
    digits.resize(kTextKeyLength, ' ');
    return;
  }
  std::size_t first = 0;
  while (first < field.size() && (field[first] == ' ' || field[first] == '+')) ++first;
  for (std::size_t i = first; i < field.size(); ++i)
    if (field[i] != '+') digits += field[i];
  while (!digits.empty() && digits.back() == ' ') digits.pop_back();
  if (digits.empty()) {
    // An empty field becomes all blanks, which sort before "-" and every digit, so empty keys come
    // first.
    digits.assign(kNumericKeyLength, ' ');
    return;
  }
  bool negative = false;
  if (digits[0] == '-') {
    negative = true;
    digits[0] = '0';
  }
  std::size_t point = digits.find('.');
  if (point == std::string::npos) {
    point = digits.size();
    digits += '.';
  }
  // Pads the integer part to 10 digits and the whole to 21 characters: "12.5" becomes
  // "0000000012.5000000000".
  if (point < 10) digits.insert(0, 10 - point, '0');
  if (digits.size() < kNumericKeyLength) digits.resize(kNumericKeyLength, '0');
  // A negative zero is zero.
  if (negative && std::none_of(digits.begin(), digits.end(), [](char c) { return c >= '1' && c <= '9'; }))
    negative = false;
  // Example: "-13" is first "0000000013.0000000000"; from the right, zeros stay until the first
  // other digit, which becomes 10 minus it, and all digits to its left become 9 minus them, giving
  // "9999999987.0000000000" and then "-999999987.0000000000", which sorts below the key of -12.5,
  // "-999999987.5000000000".
  if (negative) {
    bool seenNonZero = false;
    for (std::size_t i = digits.size(); i-- > 0;) {
      char& c = digits[i];
      if (!IsDigit(c)) continue;
      if (seenNonZero) {
        c = static_cast<char>('0' + 9 - (c - '0'));
      } else if (c != '0') {
        c = static_cast<char>('0' + 10 - (c - '0'));
        seenNonZero = true;
      }
    }
    digits[0] = '-';
  }
}

TImpO::TImpO(Ui& ui, TParams& params, std::string statisticsFile, SyncAddOptions options)
    : m_ui(ui), m_params(params), m_file(std::move(statisticsFile)), m_options(options), m_other(ui) {}

bool TImpO::checkBaseFile() {
  // A file of at most one byte counts as empty.
  if (FileSize(m_file) <= 1) {
    m_ui.error(kEmptyMessage);
    return false;
  }
  if (m_params.variableCount() < 2) {
    m_ui.error(kTooFewVariables);
    return false;
  }
  return true;
}

bool TImpO::setOtherFile(const std::string& otherFile) {
  // The plain name comparison comes first; SameFile then catches other paths and links that lead
  // to the statistics file.
  if (otherFile == m_file || SameFile(otherFile, m_file)) {
    m_ui.error(kSelfMessage);
    return false;
  }
  const FileProbe probe = ProbeFile(otherFile);
  if (probe.kind != EntryKind::RegularFile) {
    ShowFileError(m_ui, otherFile, kEmptyMessage);
    return false;
  }
  m_other.setFileName(ParameterFileName(otherFile));
  // Without a parameter file the second table is reset, and the variable count check below then
  // refuses it.
  if (ProbeFile(m_other.fileName()).kind != EntryKind::RegularFile) {
    m_other.reset();
  } else {
    m_other.readForStatisticsFile(m_other.fileName(), probe.size);
  }
  if (m_other.variableCount() < 2) {
    m_ui.error(kTooFewVariables);
    return false;
  }
  m_otherFile = otherFile;
  return true;
}

bool TImpO::setKeys(int baseKey, int otherKey) {
  // Both entries are stored before the type check; m_otherKeyIndex lets merge skip the key
  // variable when it extends the table.
  m_baseKey = m_params.getVariable(baseKey);
  m_otherKey = m_other.getVariable(otherKey);
  m_otherKeyIndex = otherKey;
  if (m_baseKey.isText() != m_otherKey.isText()) {
    m_ui.error(kKindsMessage);
    return false;
  }
  return true;
}

SyncAddResult TImpO::AddFileSynchronously() {
  SyncAddResult result;
  // The outcome moves between Refused for failed checks and Cancelled while a dialog can be
  // cancelled.
  result.outcome = SyncAddResult::Outcome::Refused;
  if (!checkBaseFile()) return result;
  ListRequest request;
  request.caption = std::string(kCaption);
  request.label = "Ordnungsbegriff in Basisdatei " + fileNameForDisplay(m_file);
  request.items = VariableNames(m_params);
  request.wide = true;
  const int baseKey = m_ui.selectFromList(request);
  result.outcome = SyncAddResult::Outcome::Cancelled;
  if (baseKey < 0) return result;

  FileRequest file;
  file.title = "Synchron hinzuzufügende KVT-Datei (*.dt*) auswählen"_w;
  file.defaultName = ".dt*";
  file.helpContext = kOtherFileHelp;
  file.modes = "REC";
  file.filter = "Statistikdateien (*.dt*)|*.dt*";
  const std::size_t slash = m_file.rfind('/');
  // The file dialog opens in the statistics file's directory.
  if (slash != std::string::npos) file.initialDirectory = m_file.substr(0, slash);
  const std::optional<std::string> other = m_ui.selectFile(file);
  if (!other) return result;
  result.outcome = SyncAddResult::Outcome::Refused;
  if (!setOtherFile(*other)) return result;

  request.label = "Ordnungsbegriff in Zusatzdatei " + fileNameForDisplay(*other);
  request.items = VariableNames(m_other);
  const int otherKey = m_ui.selectFromList(request);
  if (otherKey < 0) {
    result.outcome = SyncAddResult::Outcome::Cancelled;
    return result;
  }
  // The list dialogs return indexes from 0, setKeys takes them from 1.
  if (!setKeys(baseKey + 1, otherKey + 1)) return result;
  return merge();
}

SyncAddResult TImpO::merge() {
  SyncAddResult result;
  if (!CheckLinesBeforeRewrite(m_ui, m_file)) {
    result.outcome = SyncAddResult::Outcome::Refused;
    return result;
  }
  const VariableEntry lastBase = m_params.getVariable(m_params.variableCount());
  const VariableEntry lastOther = m_other.getVariable(m_other.variableCount());
  // Example: last base variable at 100, length 5, gives f = 105; last additional variable at 50,
  // length 10, gives e = 59; a key at g = 11 of length 4 puts positions 1..10 at 105..114 and
  // 15..59 at h = 115, so the key leaves no gap.
  const int f = lastBase.position + lastBase.length;        // first position after the base structure
  const int e = lastOther.position + lastOther.length - 1;  // last position of the additional record
  const int g = m_otherKey.position;                        // the additional key
  const int keyLength = m_otherKey.length;
  const int h = f + g - 1;  // where the part after the key goes
  const VariableEntry baseKey = m_baseKey;
  const VariableEntry otherKey = m_otherKey;

  KeyedFile base(m_ui, baseKey, f);
  KeyedFile other(m_ui, otherKey, e + 1);
  if (!base.open(m_file)) return result;
  if (!other.open(m_otherFile)) {
    base.close();
    return result;
  }
  // result.outcome is still its default Failed here, so the early returns of this function report
  // Failed.
  OutputFile work;
  if (!work.create(m_file, m_options.failWriteAt)) {
    ShowFileError(m_ui, ChangeExtension(m_file, "$$$"), "Datei kann nicht angelegt werden!");
    return result;
  }

  // The progress box is shown only for files larger than progressBytes.
  const bool progress = FileSize(m_file) > m_options.progressBytes;
  if (progress) m_ui.openCancelDialog(kCaption, CancelMode::Counter, false);

  // The additional record in the base layout, key field aside.
  const auto placeOther = [&](RecordBuffer& target) {
    // Writes over the target without clearing it; in a base record the area from f on was blanked
    // by next().
    CopyPart(other.record(), 1, g - 1, target, f);
    CopyPart(other.record(), g + keyLength, e, target, h);
  };
  RecordBuffer alone;
  std::string lostKey;
  bool writeFailed = false;
  const auto writeOtherAlone = [&]() {
    alone.clear();
    placeOther(alone);
    const std::string_view key = other.record().field(otherKey.position, otherKey.length);
    // Example: base numeric key of length 6, additional key "  001234" of length 8: common 6,
    // dropped 2, kept "001234", lost "  " is blank, so it fits; the kept part goes to the right
    // end of the base field.
    const int common = std::min(baseKey.length, otherKey.length);
    const int dropped = otherKey.length - common;
    // Numbers are right-aligned, texts left-aligned: the other end of a longer key must be blank.
    const std::string_view kept = baseKey.isText() ? key.substr(0, common) : key.substr(dropped);
    const std::string_view lost = baseKey.isText() ? key.substr(common) : key.substr(0, dropped);
    if (lost.find_first_not_of(' ') != std::string_view::npos) {
      lostKey = std::string(key);
      // A key whose cut-off part holds any character other than a blank stops the merge and is
      // named in the message.
      return false;
    }
    alone.write(baseKey.isText() ? baseKey.position : baseKey.position + baseKey.length - common, kept);
    ++result.written;
    if (!work.writeRecord(alone)) writeFailed = true;
    return !writeFailed;
  };

  // Primes both files; the loop is an ordered merge where equal keys join, the smaller key is
  // written alone and the file it came from advances.
  base.next();
  other.next();
  std::int64_t steps = 0;
  // A read error ends that file like its end; it is only noticed after the loop through error().
  while ((base.has() || other.has()) && !base.sortError() && !other.sortError()) {
    if (base.has()) {
      if (other.has() && base.key() == other.key()) {
        RecordBuffer& joined = base.record();
        placeOther(joined);
        ++result.joined;
        ++result.written;
        if (!work.writeRecord(joined)) break;
        base.next();
        other.next();
      } else if (!other.has() || base.key() < other.key()) {
        ++result.written;
        if (!work.writeRecord(base.record())) break;
        base.next();
      } else {
        if (!writeOtherAlone()) break;
        other.next();
      }
    } else {
      if (!writeOtherAlone()) break;
      other.next();
    }
    // Counts merge steps, not records read, so a joined pair counts once.
    if (progress && ++steps % kImportProgressStep == 0) m_ui.updateCancelDialog(static_cast<double>(steps));
  }
  result.baseRecords = base.count();
  result.otherRecords = other.count();
  const bool readFailed = base.error() || other.error();
  base.close();
  other.close();
  if (progress) m_ui.closeCancelDialog();

  // Any problem discards the work file; sort errors and a key that does not fit are reported
  // before read and write failures.
  if (base.sortError() || other.sortError() || !lostKey.empty() || readFailed || work.failed() ||
      writeFailed) {
    work.abandon();
    result.outcome = SyncAddResult::Outcome::SortError;
    if (base.sortError()) {
      m_ui.error(kBaseSortError);
    } else if (other.sortError()) {
      m_ui.error(kOtherSortError);
    } else if (!lostKey.empty()) {
      m_ui.error("Ordnungsbegriff \"" + lostKey +
                 "\" der Importdatei passt nicht in das Feld der Basisdatei!");
    } else {
      result.outcome = SyncAddResult::Outcome::Failed;
      if (readFailed)
        ShowFileError(m_ui, m_file, kReadFailed);
      else
        ShowFileError(m_ui, m_file, kWriteFailed);
    }
    return result;
  }
  // The work file stays under its temporary name so the swap below can put it in place.
  if (!work.finishKeeping()) {
    ShowFileError(m_ui, m_file, kWriteFailed);
    return result;
  }
  const std::string workFile = work.temporaryName();

  // The extended structure; kept aside so that a failure restores it.
  const std::vector<std::uint8_t> before = m_params.encode();
  for (int i = 1; i <= m_other.variableCount(); ++i) {
    if (i == m_otherKeyIndex) continue;
    const VariableEntry v = m_other.getVariable(i);
    // The position follows the data: with the example above a variable at 1 goes to 105 and one at
    // 15 goes to 105 + 15 - 1 - 4 = 115.
    const int position = v.position < g ? f + v.position - 1 : f + v.position - 1 - keyLength;
    const int count = m_params.variableCount();
    // A variable that would end behind the record or find the table full is left out and named in
    // leftOut.
    if (position + v.length - 1 > kRecordLength || count >= kMaxVariables) {
      result.leftOut.push_back(v.name);
      continue;
    }
    m_params.setVariableCount(count + 1);
    m_params.putVariable(count + 1, v.name, position, v.length);
    result.added.push_back(m_params.getVariable(count + 1).name);
  }
  result.duplicateNamesKept = !m_params.makeNamesUnique();
  // Renaming for uniqueness can change the appended names, so they are read again from the last
  // added.size() entries of the table.
  for (std::size_t i = 0; i < result.added.size(); ++i)
    result.added[i] = m_params
                          .getVariable(m_params.variableCount() - static_cast<int>(result.added.size()) +
                                       static_cast<int>(i) + 1)
                          .name;

  bool swapFailed = false;
  const bool written = m_params.writeTogetherWith([&] {
    // Runs inside the writing of the parameter file; returning false there makes the whole write
    // fail.
    swapFailed = SwapInWorkFile(m_file, workFile, BackupFileName(m_file)) != SwapOutcome::Swapped;
    return !swapFailed;
  });
  if (!written) {
    ::unlink(workFile.c_str());
    const std::string name = m_params.fileName();
    // Restores the old structure but keeps the file name the object had before the decode.
    m_params.decode(before);
    m_params.setFileName(name);
    if (swapFailed) ShowFileError(m_ui, m_file, kReplaceFailed);
    return result;
  }
  m_params.clearSelectionSlots(0);
  if (result.duplicateNamesKept) m_ui.error(kDuplicateNames);
  result.outcome = SyncAddResult::Outcome::Done;
  return result;
}

}  // namespace veltrix
