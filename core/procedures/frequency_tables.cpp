/*
 * Counts the records of an analysis pass into a two-way table of classes and groups, then writes
 * the result tables. event calls start on the start event, which reads the selection slots and
 * sets the table size for the analysis code; every later record goes through addRecord, which
 * finds the record's row and column classes or groups for that code and adds them to m_counts.
 * writeTables reads m_counts once the pass is over: it trims empty trailing rows and columns and
 * writes the count table, the percentage, cumulative and expected tables and the graph file. It
 * ends with the contingency test from ContingencyTest. start must run before any record, because
 * it resets m_counts and builds the group lookups that addRecord uses.
 */
#include "core/procedures/frequency_tables.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/analysis/graph_files.h"
#include "core/analysis/selection_slots.h"
#include "core/base/ui.h"
#include "core/base/win1252.h"
#include "core/datafile/stat_record.h"
#include "core/output/table_layout.h"
#include "core/stats/distributions.h"
#include "core/stats/fisher_exact.h"
#include "core/stats/guarded_math.h"
#include "core/stats/number_format.h"
#include "core/stats/text_helpers.h"

namespace veltrix {

namespace {

// Every label takes exactly this many characters, so the joined label strings can be cut by
// position: label r starts at r x 10.
constexpr std::size_t kLabel = 10;
constexpr int kValueWidth = 10;
// A rule 74 character widths long: a width segment of code "z" filled with "-".
constexpr std::string_view kRule = "@z|";
constexpr std::string_view kTitleStart = "Häufigkeitsverteilung ( "_w;

// Cuts or pads to 10 characters: "Alter" becomes "Alter" with five blanks, and a 14-character name
// keeps its first 10.
std::string Label10(std::string_view text) {
  std::string label(text.substr(0, std::min(text.size(), kLabel)));
  label.resize(kLabel, ' ');
  return label;
}

}  // namespace

// Records and the last record are counted the same way, and every event is accepted, so the pass
// never stops here.
bool TProcHF::event(int code, const RecordBuffer& record) {
  if (code == kEventStart) start();
  if (code == kEventRecord || code == kEventLastRecord) addRecord(record.text());
  return true;
}

void TProcHF::start() {
  const TParams& params = m_context.params;
  m_code = m_context.code;
  m_slot1 = params.selectionSlot(kVariableBox1);
  m_slot2 = params.selectionSlot(kClassBox1);
  m_slot3 = params.selectionSlot(kVariableBox2);
  m_slot4 = params.selectionSlot(kClassBox2);
  m_slot7 = params.selectionSlot(kGroupBox1);
  m_slot8 = params.selectionSlot(kGroupBox2);
  m_groups7 = std::make_unique<SlotGroups>(params, m_slot7);
  m_groups8 = std::make_unique<SlotGroups>(params, m_slot8);
  // A slot in use gives its class count, capped at kMaxClassValues, plus one more row; with 5
  // classes that is 6. An unused slot gives 0, and addRecord then skips every record.
  const auto classes = [](const SelectionSlot& slot) {
    return SlotInUse(slot) ? std::min(SlotCount(slot), kMaxClassValues) + 1 : 0;
  };
  // Reset so that a repeated pass does not add to the counts of the one before.
  m_counts = FrequencyCounts{};
  switch (m_code) {
    case 31:
      m_counts.rows = classes(m_slot2);
      m_counts.cols = m_groups7->count();
      break;
    case 32:
      m_counts.rows = classes(m_slot2);
      m_counts.cols = classes(m_slot4);
      break;
    case 33:
      m_counts.rows = classes(m_slot2);
      // Code 33 has one column per variable of box 1, limited only by the cap below.
      m_counts.cols = SlotInUse(m_slot1) ? SlotCount(m_slot1) : 0;
      m_completeCases = SlotCompleteCases(m_slot1);
      break;
    case 34:
      m_counts.rows = m_groups8->count();
      m_counts.cols = m_groups7->count();
      break;
    default:
      break;
  }
  // The cell array is 30 x 30 with row stride 30, so no index may reach 30.
  m_counts.rows = std::min(m_counts.rows, kMaxFrequencyCells);
  m_counts.cols = std::min(m_counts.cols, kMaxFrequencyCells);
}

// Every (row, column) combination of the record adds 1; the totals and N count the record once.
void TProcHF::count(const ClassList& rows, const ClassList& cols) {
  // Element 31 holds how many classes the list names, and entries 0 upward hold 1-based classes. A
  // record without any row or column class is not counted, not even in N.
  if (rows[31] == 0 || cols[31] == 0) return;
  // A record in several classes or groups makes cells add up to more than the totals, which later
  // turns off the cumulative tables and the test.
  if (rows[31] > 1 || cols[31] > 1) m_counts.overlap = true;
  // Example: rows {2, 4} with column {1} adds 1 to cells (1,0) and (3,0), to rowTotals 1 and 3, to
  // colTotals 0 and to N. Classes out of range are skipped, but the record still counts in N.
  for (int i = 0; i < rows[31]; ++i) {
    const int r = rows[static_cast<std::size_t>(i)] - 1;
    if (r < 0 || r >= m_counts.rows) continue;
    m_counts.rowTotals[static_cast<std::size_t>(r)] += 1;
    for (int j = 0; j < cols[31]; ++j) {
      const int c = cols[static_cast<std::size_t>(j)] - 1;
      if (c >= 0 && c < m_counts.cols)
        m_counts.cells[static_cast<std::size_t>(r * kMaxFrequencyCells + c)] += 1;
    }
  }
  // Column totals are added outside the row loop, so each column counts the record once, however
  // many rows it falls in.
  for (int j = 0; j < cols[31]; ++j) {
    const int c = cols[static_cast<std::size_t>(j)] - 1;
    if (c >= 0 && c < m_counts.cols) m_counts.colTotals[static_cast<std::size_t>(c)] += 1;
  }
  m_counts.n += 1;
}

// The groups of box 7 filter every code: a record outside all of them is skipped even when box 7
// gives no columns (codes 32 and 33).
void TProcHF::addRecord(std::string_view record) {
  if (m_counts.rows == 0 || m_counts.cols == 0) return;
  const GroupList groups = m_groups7->of(record);
  if (groups[31] == 0) return;
  switch (m_code) {
    case 31: {
      FieldValues(record, m_slot1, m_values);
      // Only the first field of the slot is classified, against the class division of box 2; the
      // columns are the box 7 groups.
      const FieldValue30& f = m_values.fields[0];
      count(ClassesOfField(f.text, f.status, f.value, m_slot2), groups);
      return;
    }
    case 32: {
      FieldValues(record, m_slot1, m_values);
      FieldValues(record, m_slot3, m_values2);
      const FieldValue30& f1 = m_values.fields[0];
      const FieldValue30& f2 = m_values2.fields[0];
      // The columns come from the first variable of box 3, classified by the division of box 4.
      const ClassList cols = ClassesOfField(f2.text, f2.status, f2.value, m_slot4);
      count(ClassesOfField(f1.text, f1.status, f1.value, m_slot2), cols);
      return;
    }
    case 33: {
      FieldValues(record, m_slot1, m_values);
      // When only complete cases are wanted, a record with any missing value of box 1 counts in no
      // column.
      if (m_completeCases && m_values.anyMissing) return;
      // Marks the rows this record reached in any variable, so each row total counts the record
      // once and not once per variable.
      ClassList rowsOfRecord{};
      bool any = false;
      for (int j = 0; j < m_counts.cols && j < m_values.count; ++j) {
        const FieldValue30& f = m_values.fields[static_cast<std::size_t>(j)];
        const ClassList rows = ClassesOfField(f.text, f.status, f.value, m_slot2);
        if (rows[31] == 0) continue;
        if (rows[31] > 1) m_counts.overlap = true;
        any = true;
        // Column j counts the records whose variable j falls into any class, and not the number of
        // classes it hit.
        m_counts.colTotals[static_cast<std::size_t>(j)] += 1;
        for (int i = 0; i < rows[31]; ++i) {
          const int r = rows[static_cast<std::size_t>(i)] - 1;
          if (r < 0 || r >= m_counts.rows) continue;
          m_counts.cells[static_cast<std::size_t>(r * kMaxFrequencyCells + j)] += 1;
          rowsOfRecord[static_cast<std::size_t>(r)] = 1;
        }
      }
      // A record where no variable found a class leaves N and the row totals unchanged.
      if (!any) return;
      for (int r = 0; r < m_counts.rows; ++r)
        if (rowsOfRecord[static_cast<std::size_t>(r)]) m_counts.rowTotals[static_cast<std::size_t>(r)] += 1;
      m_counts.n += 1;
      return;
    }
    case 34:
      // Rows are the groups of box 8 and columns the groups of box 7, with no variable read.
      count(m_groups8->of(record), groups);
      return;
    default:
      return;
  }
}

// The table is row by row with stride cols, not 30. Rows and columns with a zero sum are left out
// before the test, so a 3 x 3 table with one empty row is tested as 2 x 3.
std::vector<std::string> ContingencyTest(const SignificanceLevels& levels, int rows, int cols,
                                         const std::vector<double>& table) {
  std::vector<std::string> lines;
  // Rows and columns without any count take no part.
  std::vector<int> useRows, useCols;
  std::vector<double> rowSum(static_cast<std::size_t>(rows), 0), colSum(static_cast<std::size_t>(cols), 0);
  double n = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const double v = table[static_cast<std::size_t>(r * cols + c)];
      rowSum[static_cast<std::size_t>(r)] += v;
      colSum[static_cast<std::size_t>(c)] += v;
      n += v;
    }
  // Five or fewer records give no test lines.
  if (n <= 5) return lines;
  for (int r = 0; r < rows; ++r)
    if (rowSum[static_cast<std::size_t>(r)] > 0) useRows.push_back(r);
  for (int c = 0; c < cols; ++c)
    if (colSum[static_cast<std::size_t>(c)] > 0) useCols.push_back(c);
  if (useRows.size() < 2 || useCols.size() < 2) return lines;

  bool lowObserved = false, lowExpected = false;
  double sum = 0;
  for (int r : useRows)
    for (int c : useCols) {
      const double o = table[static_cast<std::size_t>(r * cols + c)];
      const double rt = rowSum[static_cast<std::size_t>(r)], ct = colSum[static_cast<std::size_t>(c)];
      if (o < 5) lowObserved = true;
      if (rt * ct / n < 5) lowExpected = true;
      // Summing o²/(row total x column total) gives chi-square as n x (sum - 1); the max below
      // keeps rounding from going under 0.
      sum += o * o / (rt * ct);
    }
  const auto r = static_cast<std::int32_t>(useRows.size()), c = static_cast<std::int32_t>(useCols.size());
  const std::int32_t df = (r - 1) * (c - 1);
  double chi = std::max(0.0, n * (sum - 1));
  const double m = std::min(r, c);
  // The contingency coefficient divided by its largest value for an m-sided table. For a 2 x 2
  // table the divisor is sqrt(1/2), so chi equal to n gives exactly 1.
  const auto coefficient = [&](double x) { return std::sqrt(x / (x + n)) / std::sqrt((m - 1) / m); };
  std::string title = " Chi-Quadrat-Test ";
  // One degree of freedom means the kept table is 2 x 2, with cells a, b (first row) and cc, d
  // (second row).
  if (df == 1) {
    const double a = table[static_cast<std::size_t>(useRows[0] * cols + useCols[0])];
    const double b = table[static_cast<std::size_t>(useRows[0] * cols + useCols[1])];
    const double cc = table[static_cast<std::size_t>(useRows[1] * cols + useCols[0])];
    const double d = table[static_cast<std::size_t>(useRows[1] * cols + useCols[1])];
    const double margins = (a + b) * (cc + d) * (a + cc) * (b + d);
    const double difference = std::fabs(a * d - b * cc);
    // Up to 200 records use Fisher's exact test and return at once, without the low-count
    // warnings. The coefficient still comes from the chi-square of the general formula.
    if (n <= 200) {
      const double p = FisherExactTest(a, b, cc, d);
      lines.push_back(std::string(" Fisher-Test : ") + PValueText(levels, 0, -p) + " ,  eins.");
      lines.emplace_back();
      lines.push_back(std::string(" korrigierter Kontingenzkoeffizient: ") +
                      FormatInWidth(3, 6, coefficient(chi)));
      lines.emplace_back(kRule);
      return lines;
    }
    if (n <= 250) {
      // Yates' correction never turns the difference negative.
      const double corrected = difference > 0 ? std::max(0.0, difference - n / 2) : 0.0;
      // Example: a = d = 70, b = cc = 50, n = 240: |ad - bc| = 2400, corrected 2280, margins 120⁴,
      // chi = 240 x 2280² / 120⁴, about 6.02.
      chi = n * corrected * corrected / margins;
      title = " Vierfelder-Test mit Yates-Korrektur ";
    } else {
      chi = n * difference * difference / margins;
      title = " Vierfelder-Test ";
    }
  }
  const double p = ChiSquareTail(chi, df);
  lines.push_back(title);
  lines.emplace_back();
  lines.push_back(TestLine(levels, std::string("Testgröße : "_w), df, 0, -p, chi));
  lines.emplace_back();
  lines.push_back(std::string(" korrigierter Kontingenzkoeffizient: ") +
                  FormatInWidth(3, 6, coefficient(chi)));
  lines.emplace_back(kRule);
  // The warning lines follow the test and list every condition that fails among the kept cells: an
  // observed count under 5 or an expected count under 5.
  if (lowObserved || lowExpected) {
    std::string warning;
    if (lowObserved) warning += " Abs. Hfgk. < 5 !";
    if (lowExpected) warning += " Erw.-Werte < 5 !";
    lines.push_back(warning);
    lines.push_back(std::string(" Voraussetzungen für Test nicht ganz erfüllt."_w));
    lines.emplace_back(kRule);
  }
  return lines;
}

// A text variable counted by a numeric class division finds a class in no record, so every count is
// 0; the user is told why instead of being left with an empty table.
static void ExplainEmptyCount(AnalysisContext& context, int code, const FrequencyCounts& counts,
                              const SelectionSlot& slot1, const SelectionSlot& slot2,
                              const SelectionSlot& slot3, const SelectionSlot& slot4) {
  // Only when no record was counted in a table that has rows and columns. Code 34 has no
  // variables, so it finds nothing to explain.
  if (counts.n != 0 || counts.rows == 0 || counts.cols == 0) return;
  const auto numericDivision = [](const SelectionSlot& slot) {
    return SlotInUse(slot) && (SlotClassDivision(slot)[1] >> 5) == 0;  // kind 0 in the head byte
  };
  std::vector<SlotVariable> mismatched;
  const auto look = [&](const SelectionSlot& variables, int count, const SelectionSlot& division) {
    if (!numericDivision(division)) return;
    for (int v = 1; v <= count; ++v)
      if (SlotVariableAt(variables, v).isText()) mismatched.push_back(SlotVariableAt(variables, v));
  };
  if (code == 31) look(slot1, 1, slot2);
  if (code == 32) {
    look(slot1, 1, slot2);
    look(slot3, 1, slot4);
  }
  // Code 33 checks every variable of box 1 against the one division of box 2. Only the first
  // mismatch is named.
  if (code == 33) look(slot1, SlotCount(slot1), slot2);
  if (mismatched.empty()) return;
  const FieldName name =
      context.params.findVariableByField(mismatched.front().position, mismatched.front().typeByte);
  std::string message;
  message += "Alle Häufigkeiten sind 0: Die Textvariable "_w;
  message += TrimBlanks(name.name, 0);
  message += " wurde mit einer numerischen Klasseneinteilung ausgezählt, in die kein Text fällt. "_w;
  message += "Bitte eine Klasseneinteilung für Texte wählen."_w;
  context.ui.information(message);
}

void TProcHF::writeTables() {
  const FrequencyCounts& k = m_counts;
  TTMnX& tables = m_context.tables;
  ExplainEmptyCount(m_context, m_code, k, m_slot1, m_slot2, m_slot3, m_slot4);
  // Trailing empty rows go (code 34 keeps its groups), trailing empty columns only for code 32.
  int rows = k.rows, cols = k.cols;
  // Empty trailing rows of classes are dropped; for code 34 every group keeps its row, even an
  // empty one.
  if (m_code != 34)
    while (rows > 0 && k.rowTotals[static_cast<std::size_t>(rows - 1)] == 0) --rows;
  if (m_code == 32)
    while (cols > 0 && k.colTotals[static_cast<std::size_t>(cols - 1)] == 0) --cols;
  // Code 33 has no total column, so rowTotal below gives 0, its row percentages are all 0 and no
  // row-percentage table is written.
  const bool totalColumn = m_code != 33;
  // One more row, and one more column if there is a total column, hold the totals at index rows
  // and index cols.
  const int allRows = rows + 1;
  const int allCols = cols + (totalColumn ? 1 : 0);

  // Labels: rows from the class division of box 2 (groups of box 8 for code 34), columns from the
  // groups of box 7, the classes of box 4 or the variables of box 1; "GESAMT" for the totals.
  const SelectionSlot& rowSlot = m_code == 34 ? m_slot8 : m_slot2;
  const SelectionSlot& colSlot = m_code == 31 || m_code == 34 ? m_slot7 : m_code == 32 ? m_slot4 : m_slot1;
  std::string rowNames, colNames;
  for (int r = 1; r <= rows; ++r) rowNames += Label10(SlotLabel(rowSlot, r));
  rowNames += Label10(TrimBlanks(SlotLabel(rowSlot, kSlotTotalLabel), 0));
  for (int c = 1; c <= cols; ++c) colNames += Label10(TrimBlanks(SlotLabel(colSlot, c), 0));
  if (totalColumn) colNames += Label10(TrimBlanks(SlotLabel(colSlot, kSlotTotalLabel), 0));

  // The counts with their totals.
  std::vector<double> abs(static_cast<std::size_t>(allRows * allCols), 0);
  const auto at = [&](std::vector<double>& v, int r, int c) -> double& {
    return v[static_cast<std::size_t>(r * allCols + c)];
  };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) at(abs, r, c) = k.cell(r, c);
    if (totalColumn) at(abs, r, cols) = k.rowTotals[static_cast<std::size_t>(r)];
  }
  for (int c = 0; c < cols; ++c) at(abs, rows, c) = k.colTotals[static_cast<std::size_t>(c)];
  if (totalColumn) at(abs, rows, cols) = k.n;
  const auto rowTotal = [&](int r) { return totalColumn ? at(abs, r, cols) : 0.0; };
  const auto colTotal = [&](int c) { return at(abs, rows, c); };
  // Counts are whole numbers, so a total of 0.5 or less is a zero total and gives 0% instead of a
  // division by zero. Example: 3 of a column total of 12 gives 25.
  const auto percent = [](double v, double total) { return total <= 0.5 ? 0.0 : v * 100 / total; };

  const SelectionSlot groups = m_slot7;
  const std::string variable1 = TrimBlanks(SlotLabel(m_slot1, 1), 0);
  const std::string countText = "N = " + FormatDecimals(0, k.n);
  const auto header = [&](std::string_view caption) {
    TTabHeader h;
    h.TitleLines = 2;
    h.LeftTitle[0] = std::string(kTitleStart) + std::string(caption) + " )";
    switch (m_code) {
      case 31:
        h.LeftTitle[1] = variable1;
        break;
      case 32:
        h.RightTitle[0] = TrimBlanks(SlotLabel(m_slot3, 1), 0) + " / " + variable1;
        h.LeftTitle[1] = TrimBlanks(SlotGroupName(groups, 1), 0);
        h.RightTitle[1] = countText;
        break;
      case 33:
        h.LeftTitle[1] = TrimBlanks(SlotGroupName(groups, 1), 0);
        h.RightTitle[1] = countText;
        if (m_completeCases) h.RightTitle[0] = std::string("nur \"komplette\" Fälle"_w);
        break;
      case 34:
        h.LeftTitle[1] = "Gruppen / Gruppen";
        break;
      default:
        break;
    }
    if (k.overlap)
      h.Note = m_code == 31   ? std::string("Gruppen- oder Klassenüberschneidung"_w)
               : m_code == 34 ? std::string("Gruppenüberschneidung"_w)
                              : std::string("Klassenüberschneidung"_w);
    return h;
  };
  int produced = 0;
  std::vector<int> transformations;
  // Tables are numbered from 1 in the order written. The first two characters of the tab become
  // the transformation code handed to the graph, so "11HHHH" gives 11. A table without its total
  // row gets one label fewer, because rowNames is cut to tableRows labels.
  const auto put = [&](std::string_view tab, std::string_view caption, int tableRows, int tableCols,
                       std::vector<double> values, int decimals) {
    MatrixTable m;
    m.rows = tableRows;
    m.cols = tableCols;
    m.values = std::move(values);
    m.rowLabels.labels.names = rowNames.substr(0, static_cast<std::size_t>(tableRows) * kLabel);
    m.rowLabels.heading = m_code == 34 ? "Gruppe " : m_code == 33 ? "KLASSE" : variable1;
    m.colLabels.names = colNames.substr(0, static_cast<std::size_t>(tableCols) * kLabel);
    m.decimals.assign(static_cast<std::size_t>(tableCols), decimals);
    m.colWidths.assign(static_cast<std::size_t>(tableCols), kValueWidth);
    ++produced;
    transformations.push_back((tab[0] - '0') * 10 + (tab[1] - '0'));
    tables.PutMatrix(produced, header(caption), m);
    tables.setTabDef(produced, std::string(tab) + std::string(caption));
  };
  // Cuts the total row or column from a table of allRows x allCols.
  const auto without = [&](const std::vector<double>& v, bool totalRow, bool totalCol) {
    std::vector<double> out;
    const int keepRows = totalRow ? rows : allRows, keepCols = totalCol && totalColumn ? cols : allCols;
    for (int r = 0; r < keepRows; ++r)
      for (int c = 0; c < keepCols; ++c) out.push_back(v[static_cast<std::size_t>(r * allCols + c)]);
    return out;
  };

  // The count table is always written. Tool flag "0" stays unless the graph file is written below.
  put("00HHHH", "Abs. Hfgk.", allRows, allCols, abs, 0);
  tables.setToolFlags("0");
  // A degenerate table, or one where no record found a class: the counts only.
  if ((allRows < 3 && allCols < 3) || k.n == 0) return;

  const bool columnPercent = rows > 1;
  const bool rowPercent = m_code != 33 && cols > 1;
  std::vector<double> colPct(abs.size()), rowPct(abs.size());
  for (int r = 0; r < allRows; ++r)
    for (int c = 0; c < allCols; ++c) {
      at(colPct, r, c) = percent(at(abs, r, c), colTotal(c));
      at(rowPct, r, c) = percent(at(abs, r, c), rowTotal(r));
    }
  if (columnPercent) put("01HHHH", "Sp.-%", allRows, allCols, colPct, 2);
  if (rowPercent) put("02HHHH", "Zl.-%", allRows, allCols, rowPct, 2);
  // With overlap a record sits in several cells, so running sums could pass the total; cumulative
  // and expected tables are then left out.
  const bool cumulative = !k.overlap;
  if (cumulative) {
    std::vector<double> down = colPct, across = rowPct, absDown = abs, absAcross = abs;
    // Running sums down each column also run into the total row, and without() then cuts it:
    // column percentages 20, 30, 50 become 20, 50, 100.
    for (int r = 1; r < allRows; ++r)
      for (int c = 0; c < allCols; ++c) {
        at(down, r, c) += at(down, r - 1, c);
        at(absDown, r, c) += at(absDown, r - 1, c);
      }
    for (int r = 0; r < allRows; ++r)
      for (int c = 1; c < allCols; ++c) {
        at(across, r, c) += at(across, r, c - 1);
        at(absAcross, r, c) += at(absAcross, r, c - 1);
      }
    if (columnPercent) put("11HHHH", "Sp.-%, kum.", rows, allCols, without(down, true, false), 2);
    if (rowPercent) put("22HHHH", "Zl.-%, kum.", allRows, cols, without(across, false, true), 2);
    if (columnPercent) put("10HHHH", "Abs. Sp.kum.", rows, allCols, without(absDown, true, false), 0);
    if (rowPercent) put("20HHHH", "Abs. Zl.kum.", allRows, cols, without(absAcross, false, true), 0);
    if (m_code != 33 && rows > 1 && cols > 1 && k.n > 0) {
      std::vector<double> expected(abs.size());
      for (int r = 0; r < allRows; ++r)
        for (int c = 0; c < allCols; ++c) at(expected, r, c) = rowTotal(r) * colTotal(c) / k.n;
      put("03HHHH", "Erw.-Werte", allRows, allCols, expected, 2);
    }
  }
  // The counts with their totals and labels for the graph dialog.
  HFGraphData graph;
  graph.code = m_code;
  graph.rows = rows;
  graph.cols = cols;
  graph.totalColumn = totalColumn;
  graph.overlap = k.overlap;
  graph.tables = transformations;
  // The graph title is the second title line of the header for this code.
  graph.title = header("").LeftTitle[1];
  graph.rowHeading = m_code == 34 ? "Gruppe " : m_code == 33 ? "KLASSE" : variable1;
  for (int r = 0; r < rows; ++r)
    graph.rowLabels.push_back(TrimBlanks(rowNames.substr(static_cast<std::size_t>(r) * kLabel, kLabel), 0));
  for (int c = 0; c < cols; ++c)
    graph.colLabels.push_back(TrimBlanks(colNames.substr(static_cast<std::size_t>(c) * kLabel, kLabel), 0));
  graph.counts = abs;
  if (WriteHFGraphFile(m_context.ui, m_context.workFiles[kGraphMatrixFile], graph)) tables.setToolFlags("1");
  // The test uses the trimmed table without totals, and is made only without overlap, when tests
  // are allowed, and with at least 2 rows and 2 columns.
  if (k.overlap || !m_context.testsAllowed || rows < 2 || cols < 2) return;
  std::vector<double> table;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) table.push_back(k.cell(r, c));
  const std::vector<std::string> lines = ContingencyTest(m_context.significance, rows, cols, table);
  if (lines.empty()) return;
  TTabHeader h = header("Test");
  h.Kind = 'A';
  h.LeftTitle[0] = "Analyse Kontingenztafel";
  ++produced;
  // The test text table takes the number after the last matrix table.
  tables.BeginTextTableList(produced, h, lines);
  tables.setTabDef(produced, "00HHHHTest");
}

}  // namespace veltrix
