/*
 * Shows a data file as a lazily read table and lists its structure on a second tab.
 * RecordTableModel keeps an opened RecordIndex, the structure's variables, an optional list of
 * group member indexes, and a cache of recently read records. TDataViewForm owns the model and
 * fills the group chooser and the variable table from the same TParams. The form remembers the
 * TParams by address and needs it to stay alive while a file is shown. A group choice rebuilds the
 * model's row list, and a double click turns a row back into a record number for the
 * entryRequested signal.
 */
#include "app/datafile/data_view_window.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "app/shell/qt_text.h"
#include "core/groups/group_language.h"

namespace veltrix {
namespace {

// Strips only spaces, not tabs, from both ends: "  ab c " gives "ab c", and a text of spaces alone
// gives an empty string.
std::string trimmed(std::string_view text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return std::string(text.substr(begin, text.find_last_not_of(' ') - begin + 1));
}

// The name and the number of a group whose title is not blank, or nothing.
bool GroupIsDefined(const TParams& params, int group) {
  // Group 0 counts as defined whatever its text, so the chooser always has it as its first item.
  if (group == 0) return true;
  // Any other group counts when its GroupDefinitionEnd value exceeds 1 or its text after the first
  // five characters is not blank.
  return GroupDefinitionEnd(params.getGroup(group)) > 1 ||
         !trimmed(params.groupText(group).substr(5)).empty();
}

// These are the words shown in the variable list and in the column tooltips.
QString KindText(const VariableEntry& variable) {
  return variable.isText() ? QStringLiteral("Text") : QStringLiteral("Zahl");
}

}  // namespace

// ---------------------------------------------------------------- the model

RecordTableModel::RecordTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// The model reset wraps all the clearing, so attached views drop their indexes before the row and
// column counts change.
bool RecordTableModel::load(const TParams& params, const std::string& fileName) {
  beginResetModel();
  m_cache.clear();
  m_cached.clear();
  m_rows.clear();
  m_filtered = false;
  // Loading always returns to all records, so a caller that wants to keep a group must read
  // shownGroup() before calling this.
  m_group = 0;
  m_variables.clear();
  // Variables are numbered from 1 in params, and column i of the table is variable i + 1.
  for (int i = 1; i <= params.variableCount(); ++i) m_variables.push_back(params.getVariable(i));
  const bool ok = m_index.open(fileName);
  // A failed open keeps the index's error text, which updateSummary shows in place of the counts.
  m_error = ok ? std::string() : m_index.error();
  endResetModel();
  return ok;
}

void RecordTableModel::unload() {
  beginResetModel();
  m_cache.clear();
  m_cached.clear();
  m_rows.clear();
  m_filtered = false;
  m_group = 0;
  m_variables.clear();
  m_index.close();
  m_error.clear();
  endResetModel();
}

void RecordTableModel::showGroup(const TParams& params, int group) {
  beginResetModel();
  m_group = group;
  m_rows.clear();
  // Group 0 means no filter: rows then map straight to record indexes and m_rows stays empty.
  m_filtered = group != 0;
  if (m_filtered) {
    const GroupRecord& definition = params.getGroup(group);
    // Scans every record of the file once and keeps the 0-based indexes of the members.
    // rowOfRecord binary-searches m_rows, so it relies on these indexes being ascending.
    m_index.forEach([&](std::int64_t index, const RecordBuffer& buffer) {
      if (IsInGroup(buffer.text(), definition)) m_rows.push_back(index);
      return true;
    });
    // Frees the unused capacity left by push_back growth, since the list can be as long as the
    // file.
    m_rows.shrink_to_fit();
  }
  endResetModel();
}

std::int64_t RecordTableModel::recordNumberOfRow(int row) const {
  // 0 is never a valid 1-based record number, which is why callers test for a number greater than
  // 0.
  if (row < 0 || row >= rowCount()) return 0;
  // With a group shown, for example with m_rows = {4, 9}, row 1 gives record index 9 and so record
  // number 10.
  return (m_filtered ? m_rows[static_cast<std::size_t>(row)] : row) + 1;
}

int RecordTableModel::rowOfRecord(std::int64_t number) const {
  const std::int64_t index = number - 1;
  // Unfiltered, record number n sits in row n - 1. For example number 1 gives row 0, and number 0
  // gives -1.
  if (!m_filtered) return index >= 0 && index < m_index.recordCount() ? static_cast<int>(index) : -1;
  // Filtered, a binary search looks for the record's index, so number 10 with m_rows = {4, 9}
  // finds 9 at position 1 and gives row 1.
  const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), index);
  return it != m_rows.end() && *it == index ? static_cast<int>(it - m_rows.begin()) : -1;
}

int RecordTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  const std::int64_t count = m_filtered ? static_cast<std::int64_t>(m_rows.size()) : m_index.recordCount();
  // Qt rows are int, so a count above the int maximum is capped and later records cannot be
  // reached through the view.
  return static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max()));
}

int RecordTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_variables.size());
}

// A least-recently-used cache. The list is ordered most recent first, and the map points from a
// record index to its list node.
const RecordBuffer* RecordTableModel::record(std::int64_t recordIndex) const {
  const auto found = m_cached.find(recordIndex);
  if (found != m_cached.end()) {
    // Splice moves the node to the front without invalidating list iterators, so the map entry
    // stays correct unchanged.
    m_cache.splice(m_cache.begin(), m_cache, found->second);
    return &found->second->second;
  }
  // Evicts before inserting, so the cache never holds more than kCachedRecords (512) records.
  if (m_cache.size() >= kCachedRecords) {
    m_cached.erase(m_cache.back().first);
    m_cache.pop_back();
  }
  m_cache.emplace_front(recordIndex, RecordBuffer());
  // The record is read straight into the new front node. On a failed read that node is removed
  // again and the map is never touched.
  if (!m_index.read(recordIndex, m_cache.front().second)) {
    m_cache.pop_front();
    return nullptr;
  }
  // The returned pointer stays valid only until this record is evicted, which takes 512 reads of
  // other records.
  m_cached[recordIndex] = m_cache.begin();
  return &m_cache.front().second;
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= columnCount()) return {};
  const VariableEntry& variable = m_variables[static_cast<std::size_t>(index.column())];
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::AlignVCenter | (variable.isText() ? Qt::AlignLeft : Qt::AlignRight));
  if (role != Qt::DisplayRole) return {};
  // The row is turned into a record number and back to a 0-based index, so filtered rows read the
  // right record.
  const RecordBuffer* buffer = record(recordNumberOfRow(index.row()) - 1);
  if (!buffer) return {};
  // Each cell is the variable's slice of the record line, taken from its position and length, with
  // spaces trimmed.
  return toQString(trimmed(buffer->field(variable.position, variable.length)));
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    // The row header shows the record number, not the row number, so a filtered view still shows
    // the file's numbering.
    if (role == Qt::DisplayRole) return QString::number(recordNumberOfRow(section));
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignVCenter | Qt::AlignRight);
    return {};
  }
  if (section < 0 || section >= columnCount()) return {};
  const VariableEntry& variable = m_variables[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) return toQString(trimmed(variable.name));
  if (role == Qt::ToolTipRole)
    return QStringLiteral("%1.%2 %3").arg(variable.position).arg(variable.length).arg(KindText(variable));
  return {};
}

// ---------------------------------------------------------------- the window

TDataViewForm::TDataViewForm(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Datenansicht"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  m_tabs = new QTabWidget(this);
  layout->addWidget(m_tabs);

  auto* dataPage = new QWidget(m_tabs);
  auto* dataLayout = new QVBoxLayout(dataPage);
  auto* bar = new QHBoxLayout;
  // The ampersand gives the label a keyboard mnemonic, and setBuddy passes that shortcut's focus
  // to the chooser.
  auto* groupLabel = new QLabel(QStringLiteral("&Gruppe:"), dataPage);
  m_groups = new QComboBox(dataPage);
  m_groups->setObjectName(QStringLiteral("GroupChooser"));
  m_groups->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  groupLabel->setBuddy(m_groups);
  m_summary = new QLabel(dataPage);
  bar->addWidget(groupLabel);
  bar->addWidget(m_groups);
  bar->addSpacing(16);
  bar->addWidget(m_summary, 1);
  dataLayout->addLayout(bar);

  m_model = new RecordTableModel(this);
  m_table = new QTableView(dataPage);
  m_table->setModel(m_model);
  m_table->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setWordWrap(false);
  // Fixed row heights, so the view never measures rows it does not show.
  m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The height is fixed, so it comes from the font's line height plus 4 pixels of padding.
  m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
  m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  dataLayout->addWidget(m_table);
  m_tabs->addTab(dataPage, QStringLiteral("Daten"));

  auto* variablePage = new QWidget(m_tabs);
  auto* variableLayout = new QVBoxLayout(variablePage);
  m_variables = new QTableWidget(variablePage);
  // Five columns: four describe the variables, and the fifth independently lists the class
  // divisions.
  m_variables->setColumnCount(5);
  m_variables->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Position"),
                                          QString::fromUtf8("Länge"), QStringLiteral("Art"),
                                          QStringLiteral("Klasseneinteilungen")});
  m_variables->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_variables->verticalHeader()->hide();
  m_variables->horizontalHeader()->setStretchLastSection(true);
  variableLayout->addWidget(m_variables);
  m_tabs->addTab(variablePage, QStringLiteral("Variablen"));

  // activated fires only on a user choice, not on setCurrentIndex, so showFile can restore a group
  // without a second scan.
  connect(m_groups, qOverload<int>(&QComboBox::activated), this, [this](int item) { groupChosen(item); });
  connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    // Double clicks on rows outside the model give 0 and are ignored.
    if (const std::int64_t number = m_model->recordNumberOfRow(index.row()); number > 0)
      emit entryRequested(number);
  });
}

void TDataViewForm::showFile(const TParams& params, const std::string& fileName) {
  // Only the address is kept. The params object must outlive the shown file, because groupChosen
  // dereferences it.
  m_params = &params;
  m_fileName = fileName;
  // Read before load, because load resets the model's group to 0.
  const int group = m_model->shownGroup();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_model->load(params, fileName);
  fillGroups(params);
  // Must follow the load, because fillVariables takes the variables the model copied from params.
  fillVariables(params);
  const auto item = std::find(m_groupNumbers.begin(), m_groupNumbers.end(), group);
  // The old group is shown again only if it is still defined after the reload; otherwise the
  // chooser stays on its first item, group 0, which matches the model's all-records state.
  if (group != 0 && item != m_groupNumbers.end()) {
    m_groups->setCurrentIndex(static_cast<int>(item - m_groupNumbers.begin()));
    m_model->showGroup(params, group);
  }
  QApplication::restoreOverrideCursor();
  // Runs after the cursor is restored. It sizes the columns from the rows the view currently has.
  m_table->resizeColumnsToContents();
  updateSummary();
}

void TDataViewForm::refreshIfChanged(const TParams& params) {
  if (m_fileName.empty()) return;
  // Reloads when the index reports its file as stale or when a different params object is passed.
  // Changes made inside the same params object are not noticed here.
  if (m_model->recordIndex().isStale() || m_params != &params) showFile(params, m_fileName);
}

void TDataViewForm::clear() {
  // Clearing m_params makes later group choices do nothing until showFile runs again.
  m_params = nullptr;
  m_fileName.clear();
  m_model->unload();
  m_groups->clear();
  m_groupNumbers.clear();
  m_variables->setRowCount(0);
  m_summary->clear();
}

void TDataViewForm::fillGroups(const TParams& params) {
  m_groups->clear();
  m_groupNumbers.clear();
  // Checks each group number from 0 to 255 and adds only the defined ones.
  for (int g = 0; g <= 255; ++g) {
    if (!GroupIsDefined(params, g)) continue;
    std::string title = trimmed(params.groupText(g).substr(5));
    // Group 0 with a blank title gets the label "Gesamt". An item reads, for example, "3:
    // Kontrolle".
    if (g == 0 && title.empty()) title = "Gesamt";
    m_groups->addItem(QStringLiteral("%1: %2").arg(g).arg(toQString(title)));
    // m_groupNumbers runs parallel to the chooser, so item i shows group m_groupNumbers[i].
    m_groupNumbers.push_back(g);
  }
}

void TDataViewForm::fillVariables(const TParams& params) {
  const auto& variables = m_model->variables();
  std::vector<QString> divisions;
  // Checks division numbers 1 to 80. A division is kept only when its text is longer than five
  // characters and the part after the first five is not blank. The whole trimmed text is what gets
  // shown.
  for (int d = 1; d <= 80; ++d) {
    const std::string text = params.classDivisionText(d);
    if (text.size() > 5 && !trimmed(text.substr(5)).empty()) divisions.push_back(toQString(trimmed(text)));
  }
  // The two lists fill their columns independently. With 7 variables and 3 divisions there are 7
  // rows, and the division column is filled only in rows 0 to 2.
  m_variables->setRowCount(static_cast<int>(std::max(variables.size(), divisions.size())));
  const auto put = [this](int row, int column, const QString& text, bool right) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
    // The table takes ownership of each new item.
    m_variables->setItem(row, column, item);
  };
  for (std::size_t i = 0; i < variables.size(); ++i) {
    const int row = static_cast<int>(i);
    put(row, 0, toQString(trimmed(variables[i].name)), false);
    put(row, 1, QString::number(variables[i].position), true);
    put(row, 2, QString::number(variables[i].length), true);
    put(row, 3, KindText(variables[i]), false);
  }
  for (std::size_t i = 0; i < divisions.size(); ++i) put(static_cast<int>(i), 4, divisions[i], false);
  m_variables->resizeColumnsToContents();
}

void TDataViewForm::groupChosen(int item) {
  // Ignores choices when no file is shown and guards the lookup into m_groupNumbers.
  if (!m_params || item < 0 || item >= static_cast<int>(m_groupNumbers.size())) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_model->showGroup(*m_params, m_groupNumbers[static_cast<std::size_t>(item)]);
  QApplication::restoreOverrideCursor();
  updateSummary();
}

void TDataViewForm::updateSummary() {
  if (!m_model->loadError().empty()) {
    m_summary->setText(toQPath(m_fileName) + QStringLiteral(": ") +
                       QString::fromLocal8Bit(m_model->loadError().c_str()));
    return;
  }
  // Shows the number of rows shown against the file's total; with a group, for example, "120 von
  // 5000 Datensätzen, 14 Variablen".
  m_summary->setText(QStringLiteral("%1 von %2 Datensätzen, %3 Variablen")
                         .arg(m_model->rowCount())
                         .arg(m_model->recordIndex().recordCount())
                         .arg(m_model->columnCount()));
}

}  // namespace veltrix
