/*
 * Collects, for every record of the chosen group, its record number and the raw text of each
 * display column, and lays these out as tables of at most 100 rows. start() runs on the start
 * event and reads the group slot and the columns. addRecord() appends one row of cells per record
 * to the flat m_rows. writeTables() slices m_rows into numbered tables, each with a header row and
 * a record-number column. Group records past 2000 are only counted and set the incomplete note.
 */
#include "core/procedures/data_display.h"

#include <algorithm>
#include <string>

#include "core/base/win1252.h"
#include "core/datafile/stat_record.h"
#include "core/output/grid_fill.h"
#include "core/output/table_layout.h"
#include "core/stats/marked_line.h"
#include "core/stats/number_format.h"
#include "core/stats/significance.h"
#include "core/stats/text_helpers.h"

namespace veltrix {

namespace {

constexpr int kNumberWidth = 8;
// 100 rows a table times 20 tables: at most 2000 records are stored.
constexpr int kMaxShown = kDisplayRowsPerTable * kDisplayTables;

}  // namespace

std::vector<DisplayColumn> DisplayColumns(const SelectionSlot& slot) {
  std::vector<DisplayColumn> columns;
  if (!SlotInUse(slot)) return columns;
  const int n = std::min(SlotCount(slot), kDisplayColumns);
  for (int k = 1; k <= n; ++k) {
    DisplayColumn column;
    column.variable = SlotVariableAt(slot, k);
    // The loop breaks instead of skipping, so every variable after the first too-long one is
    // dropped, short or not.
    if (column.variable.length() + 5 >= 361) break;
    column.name = TrimBlanks(SlotLabel(slot, k), 0);
    // For example, a field of length 6 named "Alter" gives a width of max(6, 5) + 2 = 8.
    column.width = std::max(column.variable.length(), static_cast<int>(column.name.size())) + 2;
    columns.push_back(column);
  }
  return columns;
}

bool TProcDA::event(int code, const RecordBuffer& record) {
  if (code == kEventStart) start();
  if (code == kEventRecord || code == kEventLastRecord) addRecord(record.text());
  return true;
}

void TProcDA::start() {
  const TParams& params = m_context.params;
  m_slot7 = params.selectionSlot(kGroupBox1);
  m_groups = std::make_unique<SlotGroups>(params, m_slot7);
  m_columns = DisplayColumns(params.selectionSlot(kVariableBox1));
  m_rows.clear();
  m_read = m_inGroup = m_shown = 0;
  m_incomplete = false;
}

void TProcDA::addRecord(std::string_view record) {
  ++m_read;
  // m_read is counted before the group test, so the record number shown is the record's position
  // in the whole file, not within the group.
  if (m_groups->of(record)[31] == 0) return;
  ++m_inGroup;
  // Once 2000 rows are stored, later group records still count in m_inGroup, which feeds the ratio
  // in the title, but are not stored.
  if (m_shown >= static_cast<std::uint64_t>(kMaxShown)) {
    m_incomplete = true;
    return;
  }
  ++m_shown;
  // Each row holds 1 + m_columns.size() cells, the record number first; writeTables reads cell c
  // of row r at r * cols + c. Numeric cells and the record number carry the "~" prefix, text
  // fields do not.
  m_rows.push_back("~" + std::to_string(m_read));
  for (const DisplayColumn& column : m_columns) {
    const FieldValueResult field = FieldValue(record, column.variable.position, column.variable.typeByte);
    m_rows.push_back(column.variable.isText() ? LiteralCell(field.text) : "~" + LiteralCell(field.text));
  }
}

void TProcDA::writeTables() {
  TTMnX& tables = m_context.tables;
  TTabHeader h;
  h.TitleLines = 1;
  h.LeftTitle[0] = TrimBlanks(
      std::to_string(SlotGroupNumber(m_slot7, 1)) + ": " + TrimBlanks(SlotGroupName(m_slot7, 1), 0), 0);
  // With no stored record, a single text sheet replaces the tables.
  if (m_shown == 0) {
    h.Kind = 'A';
    tables.BeginTextTableLines(1, h, std::string("Keine Fälle in dieser Gruppe"_w), "", "");
    return;
  }
  h.Kind = 'B';
  h.FixedRows = 1;
  h.FixedCols = 1;
  h.GridFlags = "    11";
  h.RightTitle[0] = RatioText(static_cast<double>(m_inGroup), static_cast<double>(m_read));
  if (m_incomplete)
    h.Note =
        std::string("Ausgabe unvollständig (> "_w) + std::to_string(kMaxShown) + std::string(" Fälle )"_w);
  const int cols = static_cast<int>(m_columns.size()) + 1;
  h.Cols = static_cast<std::int16_t>(cols);
  h.ColWidths[0] = kNumberWidth;
  for (std::size_t c = 0; c < m_columns.size(); ++c)
    h.ColWidths[c + 1] = static_cast<std::int16_t>(m_columns[c].width);
  const int shown = static_cast<int>(m_shown);
  // Example: 250 shown records give three tables covering rows 0–99, 100–199 and 200–249. Rows
  // counts the header row, so the last table has 51 rows.
  for (int table = 0; table * kDisplayRowsPerTable < shown; ++table) {
    const int first = table * kDisplayRowsPerTable;
    const int last = std::min(shown, first + kDisplayRowsPerTable);
    TTabHeader header = h;
    header.Rows = static_cast<std::int16_t>(last - first + 1);
    tables.BeginTable(table + 1, header);
    tables.AddLine(FormatCellLine(1, 1,
                                  "\xC7"
                                  "DSNR"));
    for (std::size_t c = 0; c < m_columns.size(); ++c)
      tables.AddLine(
          FormatCellLine(1, static_cast<int>(c) + 2,
                         (m_columns[c].variable.isText() ? "" : "~") + LiteralCell(m_columns[c].name)));
    for (int r = first; r < last; ++r)
      for (int c = 0; c < cols; ++c)
        tables.AddLine(FormatCellLine(r - first + 2, c + 1, m_rows[static_cast<std::size_t>(r * cols + c)]));
    // The tab label gives the 1-based record range of the table, for example "101-200".
    tables.setTabDef(table + 1, "01HHHH" + std::to_string(first + 1) + "-" + std::to_string(last));
  }
}

}  // namespace veltrix
