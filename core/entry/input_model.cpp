/*
 * Shows one record of a record file at a time as a grid of fields and writes changed records back.
 * open collects the variables and a check for each one, opens the file and reads record 1. Typed
 * text goes into m_editText. storeField prepares it, checks it and writes it into m_record. Every
 * field move stores the field first. Every record move also goes through leaveRecord, which saves
 * a modified record before another is read. saveRecord makes a backup copy once, before the first
 * write, and keeps m_asRead as the point that undo and cancel return to. Once the file has failed,
 * record reads and saves do nothing.
 */
#include "core/entry/input_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/base/ui.h"
#include "core/base/value_dialog.h"
#include "core/base/win1252.h"
#include "core/stats/number_parse.h"

namespace veltrix {

using namespace veltrix::literals;

namespace {

// Caption of the progress window shown while a record is saved or deleted.
constexpr std::string_view kCaption = "DATENEINGABE";
// Far beyond any file; the record file clamps it to the new record after the last.
constexpr double kHighestRecordNumber = 1e15;

// The one-value dialog of "? (F4)": any text is taken, the model judges it afterwards.
class RecordNumberDialog : public ValueDialog {
 public:
  RecordNumberDialog() : ValueDialog(ValueLayout::OneValue, 1, 1) {}
  int check() override { return -1; }
};

}  // namespace

// The params and the ui are held by reference, so both must outlive the model; the record file is
// built on the same ui.
InputModel::InputModel(const TParams& params, Ui& ui, std::string statisticsFile, std::string backupFile)
    : m_params(params),
      m_ui(ui),
      m_statisticsFile(std::move(statisticsFile)),
      m_backupFile(std::move(backupFile)),
      m_file(ui) {}

InputModel::~InputModel() = default;

bool InputModel::open() {
  if (m_params.variableCount() == 0) {
    m_ui.information("Keine Eingabevariablen !");
    return false;
  }
  m_fields.clear();
  // Variables are numbered from 1 in the params and fields from 0 here, so field i - 1 is variable
  // i.
  for (int i = 1; i <= m_params.variableCount(); ++i) m_fields.push_back(m_params.getVariable(i));
  m_checks = EntryChecks::read(m_ui, m_statisticsFile);
  // Entry without its checks would store unchecked values: the window does not open.
  if (!m_checks.usable()) return false;
  m_fieldChecks.clear();
  // m_fieldChecks is filled in the same order as m_fields, so storeField finds a field's check by
  // the field index.
  for (const VariableEntry& v : m_fields) m_fieldChecks.push_back(m_checks.find(v.position, v.typeByte));
  // Reset before the read, so that afterRead fills the edit from the first field.
  m_current = 0;
  if (!m_file.open(m_statisticsFile)) return false;
  readRecord(1);
  return !failed();
}

// ---------------------------------------------------------------- the grid

void InputModel::setColumns(int columns) {
  // For example, 0 gives 1 and 5 gives 3; m_current is not changed, only the cell it sits in.
  m_columns = std::clamp(columns, 1, kMaxColumns);
}

int InputModel::fieldRows() const {
  // Rounds up: 7 fields in 3 columns give (7 + 2) / 3 = 3 rows.
  return (fieldCount() + m_columns - 1) / m_columns;
}

std::string InputModel::label(int index) const {
  std::string name = field(index).name;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return " " + name;
}

std::string InputModel::value(int index) const {
  return DisplayFieldValue(m_record, field(index));
}

EntryCell InputModel::labelCell(int index) const {
  // Fields fill the grid row by row below the heading row: with 3 columns, index 4 gets row 2,
  // label column 2 and value column 3.
  return {index / m_columns + 1, 2 * (index % m_columns)};
}

EntryCell InputModel::valueCell(int index) const {
  EntryCell cell = labelCell(index);
  ++cell.column;
  return cell;
}

int InputModel::fieldAt(EntryCell cell) const {
  // Only odd grid columns inside the grid width, on rows from 1, are value cells. With 3 columns,
  // row 3 column 3 gives index 7, which is -1 when there are only 7 fields.
  if (cell.row < 1 || cell.column < 0 || cell.column >= 2 * m_columns || cell.column % 2 == 0) return -1;
  const int index = (cell.row - 1) * m_columns + cell.column / 2;
  return index < fieldCount() ? index : -1;
}

// ---------------------------------------------------------------- the record

std::int64_t InputModel::recordNumber() const {
  return m_file.current();
}

std::int64_t InputModel::lastRecord() const {
  return m_file.lastRecord();
}

bool InputModel::isNewRecord() const {
  return m_file.isNewRecord();
}

int InputModel::structureEnd() const {
  int end = 0;
  // Positions are counted from 1: a field at 10 with length 5 ends at 14. With no fields the
  // result is 0.
  for (const VariableEntry& v : m_fields) end = std::max(end, v.position + v.length - 1);
  return end;
}

void InputModel::afterRead() {
  // The copy is the undo point for undoChanges and cancel. The current field index stays, and the
  // edit is reloaded from the new record.
  m_asRead = m_record;
  m_recordModified = false;
  m_deletedBySave = false;
  loadEdit();
}

void InputModel::readRecord(std::int64_t number) {
  if (failed()) return;
  // Numbers below 1 read record 1; the progress callback is passed on for long moves.
  m_file.goTo(std::max<std::int64_t>(number, 1), m_record, m_progress);
  afterRead();
}

void InputModel::readLastRecord() {
  if (failed()) return;
  m_file.goToLast(m_record, m_progress);
  afterRead();
}

bool InputModel::ensureBackup() {
  // A failed backup leaves m_backupMade false, so the next save tries again.
  if (m_backupMade) return true;
  m_ui.openProgress("Sicherungskopie wird erstellt", fileNameForDisplay(m_statisticsFile));
  const bool made = m_file.makeBackup(m_backupFile);
  m_ui.closeProgress();
  if (!made) return false;
  m_backupMade = true;
  return true;
}

bool InputModel::saveRecord() {
  if (failed()) return false;
  m_deletedBySave = false;
  const std::string lines = EncodeEntryRecord(m_record, structureEnd(), m_file.highestPositionRead());
  // A blank new record is simply not written.
  if (lines.empty() && m_file.isNewRecord()) {
    m_recordModified = false;
    m_asRead = m_record;
    return true;
  }
  // Without a backup nothing is written, and the record stays modified.
  if (!ensureBackup()) return false;
  m_ui.openProgress(kCaption, lines.empty() ? "Satz wird gelöscht"_w : "Satz wird gespeichert");
  const EntryRecordFile::SaveResult result = m_file.save(lines);
  m_ui.closeProgress();
  // After a failed or refused save, the flags and m_asRead are left as they were, so the record
  // still counts as modified and a later move tries the save again.
  if (result == EntryRecordFile::SaveResult::Failed || result == EntryRecordFile::SaveResult::Refused ||
      failed())
    return false;
  if (result != EntryRecordFile::SaveResult::Nothing) m_fileChanged = true;
  // stepRecords reads this flag to step from the right number after a deletion.
  m_deletedBySave = result == EntryRecordFile::SaveResult::Deleted;
  m_recordModified = false;
  m_asRead = m_record;
  return true;
}

// ---------------------------------------------------------------- the edit

void InputModel::loadEdit() {
  m_editText = fieldCount() > 0 ? value(m_current) : std::string();
  m_editModified = false;
}

void InputModel::setEditText(std::string text) {
  m_editText = std::move(text);
  m_editModified = true;
}

bool InputModel::storeField() {
  // Having nothing to store counts as success, so that the move goes ahead.
  if (failed() || !m_editModified || fieldCount() == 0) return true;
  const VariableEntry& variable = field(m_current);
  const PreparedValue prepared = PrepareFieldText(m_editText, variable);
  if (prepared.tooLongMessage) {
    m_ui.error(*prepared.tooLongMessage);
    return false;
  }
  // Unchanged after preparing: nothing is checked and the record stays unmodified.
  if (prepared.text == value(m_current)) {
    loadEdit();
    return true;
  }
  const EntryCheckOutcome outcome =
      CheckEntryValue(prepared.text, variable, m_fieldChecks[static_cast<std::size_t>(m_current)]);
  // Yes to the correction returns false with the typed edit kept and still modified, which stops
  // the move. A passed check, or No, writes the value.
  if (!outcome.passed && m_ui.confirmCorrection(outcome.message + "\r" + "Korrektur ?")) return false;
  WriteFieldValue(m_record, variable, prepared.text);
  m_recordModified = true;
  loadEdit();
  return true;
}

// ---------------------------------------------------------------- moves between fields

bool InputModel::moveToField(int index) {
  if (!storeField()) return false;
  // An index out of range still stores the field but leaves the current field where it is.
  if (index < 0 || index >= fieldCount()) return true;
  m_current = index;
  loadEdit();
  return true;
}

bool InputModel::selectField(int index) {
  // The range is checked before storing, so a click on a label or on an empty cell stores nothing.
  if (index < 0 || index >= fieldCount()) return false;
  return moveToField(index);
}

bool InputModel::selectCell(EntryCell cell) {
  return selectField(fieldAt(cell));
}

bool InputModel::nextField() {
  if (m_current + 1 < fieldCount()) return moveToField(m_current + 1);
  if (!stepRecords(1)) return false;
  m_current = 0;
  loadEdit();
  return true;
}

bool InputModel::previousField() {
  if (m_current > 0) return moveToField(m_current - 1);
  // Record 1 has nothing before it: the field is only stored.
  if (recordNumber() <= 1) return storeField();
  if (!stepRecords(-1)) return false;
  // A step back opens the previous record at its last field.
  m_current = fieldCount() - 1;
  loadEdit();
  return true;
}

bool InputModel::firstField() {
  return moveToField(0);
}

bool InputModel::lastField() {
  return moveToField(fieldCount() - 1);
}

bool InputModel::fieldUp() {
  // In the top row there is no field above: the field is only stored.
  if (m_current < m_columns) return storeField();
  return moveToField(m_current - m_columns);
}

bool InputModel::fieldDown() {
  if (m_current + m_columns < fieldCount()) return moveToField(m_current + m_columns);
  // The last row is shorter: its last field is below.
  if (m_current / m_columns + 1 < fieldRows()) return moveToField(fieldCount() - 1);
  return storeField();
}

bool InputModel::pageUp(int visibleRows) {
  // With 3 columns and 2 visible rows, field 10 (row 3, column 1) moves to row 1, which is field
  // 4. Row 0 is the lowest row reached.
  const int row = std::max(m_current / m_columns - std::max(visibleRows, 1), 0);
  return moveToField(row * m_columns + m_current % m_columns);
}

bool InputModel::pageDown(int visibleRows) {
  const int row = std::min(m_current / m_columns + std::max(visibleRows, 1), fieldRows() - 1);
  // With 7 fields in 3 columns and 5 visible rows, field 2 goes to row 2; index 8 is then cut to
  // field 6 in the shorter last row.
  return moveToField(std::min(row * m_columns + m_current % m_columns, fieldCount() - 1));
}

// ---------------------------------------------------------------- moves between records

bool InputModel::leaveRecord() {
  if (!storeField()) return false;
  if (m_recordModified && !saveRecord()) return false;
  // Also catches a file failure that happened during the store or the save.
  return !failed();
}

bool InputModel::goToRecord(std::int64_t number) {
  if (!leaveRecord()) return false;
  readRecord(number);
  return !failed();
}

bool InputModel::goToFirst() {
  return goToRecord(1);
}

bool InputModel::goToLast() {
  if (!leaveRecord()) return false;
  readLastRecord();
  return !failed();
}

bool InputModel::stepRecords(std::int64_t delta) {
  if (!leaveRecord()) return false;
  // Read after leaveRecord, because that save may have deleted the record.
  std::int64_t from = recordNumber();
  // The record just deleted is gone: its number now names the record that followed it, which is
  // the first step forward.
  if (delta > 0 && m_deletedBySave) --from;
  readRecord(from + delta);
  return !failed();
}

bool InputModel::positionFreely() {
  if (!leaveRecord()) return false;
  RecordNumberDialog dialog;
  dialog.caption = "Frei Positionieren";
  dialog.rowLabels = {"SATZNR.:"};
  dialog.helpNumber = kHelpContext;
  dialog.setText(0, 0, std::to_string(recordNumber()));
  if (!m_ui.valueDialog(dialog)) return false;
  const ParsedNumber number = ParseField(dialog.text(0, 0));
  // A text that ParseField reports with negative decimals, or a fraction such as 2.5, beeps; the
  // old record has already been saved.
  if (number.decimals < 0 || number.value != std::floor(number.value)) {
    m_ui.beep();
    return false;
  }
  // For example, 0 or -3 give 1.
  readRecord(static_cast<std::int64_t>(std::clamp(number.value, 1.0, kHighestRecordNumber)));
  return !failed();
}

bool InputModel::deleteRecord() {
  if (failed() || !m_ui.confirm("Datensatz löschen?"_w)) return false;
  // Copies of the record and its flag are kept, to put back if the save writes nothing.
  const RecordBuffer kept = m_record;
  const bool keptModified = m_recordModified;
  // A cleared record encodes to empty text, which saveRecord writes as a deletion. A new record is
  // then not written at all.
  m_record.clear();
  m_recordModified = true;
  if (!saveRecord()) {
    // Nothing was written: the record stays in the window as it was.
    if (!failed()) {
      m_record = kept;
      m_recordModified = keptModified;
    }
    return false;
  }
  // Reading the same number shows the record that followed the deleted one, or the new record.
  readRecord(recordNumber());
  return !failed();
}

void InputModel::undoChanges() {
  if (failed() || fieldCount() == 0) return;
  // The field question comes first. Yes resets only the edit; No goes on to offer the record
  // reset.
  if (m_editText != value(m_current) && m_ui.confirm("Aktuelles Feld zurücksetzen?"_w)) {
    loadEdit();
    return;
  }
  if (m_recordModified && m_ui.confirm("Datensatz komplett zurücksetzen?"_w)) {
    // Only the window goes back to the record as read; the file is not touched.
    m_record = m_asRead;
    m_recordModified = false;
    loadEdit();
  }
}

bool InputModel::chooseColumns() {
  if (!storeField()) return false;
  ListRequest request;
  request.caption = "Spaltenzahl auswählen"_w;
  request.label = "Spalten :";
  // Stored as one text, the items separated by "^".
  std::string_view items = "1 Spalte^2 Spalten^3 Spalten";
  // Each pass takes the text up to the next '^'. The last item has none, so npos takes the rest
  // and empties the view, which leaves three items.
  for (std::size_t end = items.find('^'); !items.empty(); end = items.find('^')) {
    request.items.emplace_back(items.substr(0, end));
    items = end == std::string_view::npos ? std::string_view() : items.substr(end + 1);
  }
  // List indexes start at 0, column counts at 1.
  request.startIndex = m_columns - 1;
  const int chosen = m_ui.selectFromList(request);
  // A cancelled list (negative), an index out of range or the same count changes nothing.
  if (chosen < 0 || chosen >= kMaxColumns || chosen + 1 == m_columns) return false;
  setColumns(chosen + 1);
  return true;
}

void InputModel::print(EntryPrintTarget target) {
  if (!m_print || failed()) return;
  if (target == EntryPrintTarget::FormFeed) {
    // The form feed prints an empty printout and stores nothing.
    m_print(target, EntryPrintout{});
    return;
  }
  if (!storeField()) return;
  m_print(target, LayoutEntryPrintout(m_params, m_record, recordNumber(), m_columns));
}

bool InputModel::cancel() {
  if (failed()) return true;
  if (fieldCount() > 0) {
    // Answering No to either question keeps the window open with its change; nothing here is ever
    // saved.
    if (m_editText != value(m_current)) {
      if (!m_ui.confirm("Aktuelles Feld zurücksetzen?"_w)) return false;
      loadEdit();
    }
    if (m_recordModified) {
      if (!m_ui.confirm("Datensatz komplett zurücksetzen?"_w)) return false;
      m_record = m_asRead;
      m_recordModified = false;
      loadEdit();
    }
  }
  m_file.close();
  return true;
}

bool InputModel::close() {
  if (failed()) return true;
  // A refused value or a failed save keeps the window open, unless the file itself failed, which
  // lets the window close.
  if (!leaveRecord()) return failed();
  m_file.close();
  return true;
}

}  // namespace veltrix
