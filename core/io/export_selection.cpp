/*
 * Keeps the two lists of the variable selection dialog as strings. The constructor builds one
 * entry per variable in file order and fills the left list from them. take and takeAll append to
 * the right list, while remove, moveUp and moveDown edit it. chosenIndexes reads the variable
 * numbers back out of the right list's entries. Sorting only reorders the left list; the right
 * list keeps the order in which variables were taken.
 */
#include "core/io/export_selection.h"

#include <algorithm>
#include <utility>

#include "core/base/ui.h"
#include "core/stats/number_parse.h"

namespace veltrix {

// E.g. "Alter" with 7 gives "Alter", 35 spaces, then "   7". Names longer than 40 characters are
// cut; numbers of more than 4 digits are appended unpadded.
std::string ExportSelectionItem(std::string_view name, int index) {
  std::string item(name.substr(0, 40));
  item.resize(40, ' ');
  std::string number = std::to_string(index);
  if (number.size() < 4) number.insert(0, 4 - number.size(), ' ');
  return item + number;
}

ExportSelectionModel::ExportSelectionModel(Ui& ui, const TParams& params, std::string title, int maxCount,
                                           bool showDelimiter)
    : m_ui(ui), m_title(std::move(title)), m_maxCount(maxCount), m_showDelimiter(showDelimiter) {
  for (int i = 1; i <= params.variableCount(); ++i)
    m_variables.push_back(ExportSelectionItem(params.getVariable(i).name, i));
  fillLeft();
}

std::string ExportSelectionModel::selectionLabel() const {
  if (allButtonVisible()) return "Auswahl ";
  return "Auswahl (max. " + std::to_string(m_maxCount) + ")";
}

void ExportSelectionModel::fillLeft() {
  m_left = m_variables;
  // Sorting the whole entry orders by name. Equal names then follow their right-aligned numbers,
  // which is numeric order for up to 4 digits.
  if (m_sorted) std::stable_sort(m_left.begin(), m_left.end());
}

void ExportSelectionModel::setSorted(bool sorted) {
  m_sorted = sorted;
  fillLeft();
}

bool ExportSelectionModel::isChosen(const std::string& item) const {
  return std::find(m_right.begin(), m_right.end(), item) != m_right.end();
}

// Rows are sorted so that items are taken in list order. Out-of-range rows and chosen items are
// skipped, and the first item over the limit beeps and stops the rest.
void ExportSelectionModel::take(const std::vector<int>& leftRows) {
  std::vector<int> rows = leftRows;
  std::sort(rows.begin(), rows.end());
  for (const int row : rows) {
    if (row < 0 || row >= static_cast<int>(m_left.size())) continue;
    const std::string& item = m_left[static_cast<std::size_t>(row)];
    if (isChosen(item)) continue;
    if (static_cast<int>(m_right.size()) >= m_maxCount) {
      m_ui.beep();
      return;
    }
    m_right.push_back(item);
  }
}

void ExportSelectionModel::takeAll() {
  std::vector<int> rows(m_left.size());
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
  take(rows);
}

void ExportSelectionModel::remove(const std::vector<int>& rightRows) {
  std::vector<int> rows = rightRows;
  // Erasing from the highest row down keeps the rows still to be erased valid; e.g. {1, 3, 3}
  // erases row 3 and then row 1.
  std::sort(rows.begin(), rows.end(), std::greater<>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (const int row : rows)
    if (row >= 0 && row < static_cast<int>(m_right.size())) m_right.erase(m_right.begin() + row);
}

int ExportSelectionModel::moveUp(int row) {
  // Row 0 cannot move up, and an out-of-range row is refused.
  if (row <= 0 || row >= static_cast<int>(m_right.size())) {
    m_ui.beep();
    return -1;
  }
  std::swap(m_right[static_cast<std::size_t>(row)], m_right[static_cast<std::size_t>(row - 1)]);
  return row - 1;
}

int ExportSelectionModel::moveDown(int row) {
  if (row < 0 || row + 1 >= static_cast<int>(m_right.size())) {
    m_ui.beep();
    return -1;
  }
  std::swap(m_right[static_cast<std::size_t>(row)], m_right[static_cast<std::size_t>(row + 1)]);
  return row + 1;
}

bool ExportSelectionModel::accept() {
  if (m_right.empty()) {
    m_ui.beep();
    return false;
  }
  return true;
}

std::vector<int> ExportSelectionModel::chosenIndexes() const {
  std::vector<int> indexes;
  for (const std::string& item : m_right) {
    // Entries whose number field does not parse as an integer are left out.
    const ParsedNumber number = ParseNumber(item, 41, 4);
    if (number.decimals == 0) indexes.push_back(number.intValue);
  }
  return indexes;
}

}  // namespace veltrix
