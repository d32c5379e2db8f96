/*
 * Lays out three kinds of grid table in the table manager. Each Put method turns the given header
 * into a grid with the needed rows, columns and fixed rows, and sets the column widths. It then
 * begins the table and fills cells: row labels in column 1, column labels in the first row below
 * any title, and values formatted to fixed widths and marked for alignment. PutRowLabels and
 * PutColumnLabels write into whichever table is current, so they must follow BeginTable. Every
 * writer does nothing when current() returns 0.
 */
#include "core/output/table_layout.h"

#include <algorithm>
#include <cstdint>

#include "core/stats/item_labels.h"
#include "core/stats/marked_line.h"
#include "core/stats/number_format.h"

namespace veltrix {
namespace {

inline constexpr int kLabelColWidth = 11;
inline constexpr int kCodedLabelColWidth = 14;
inline constexpr int kMatrixValueWidth = 10;
inline constexpr int kLowerValueWidth = 9;
inline constexpr int kDefaultTextColWidth = 40;

// Row k's two characters of the code string, read as if the string were repeated without end.
std::string rowCode(std::string_view codes, int k) {
  // Precondition: codes must not be empty, since its size is the divisor; PutRowLabels checks
  // this. Example: codes "A:B:" (size 4) give "A:" for row 1, "B:" for row 2 and "A:" again for
  // row 3, because first is 4 and 4 % 4 = 0.
  const std::size_t size = codes.size();
  const std::size_t first = static_cast<std::size_t>(2 * k - 2);
  return {codes[first % size], codes[(first + 1) % size]};
}

// Values outside the 16-bit range are clamped rather than wrapped, so 40000 becomes 32767.
std::int16_t toInt16(int value) {
  return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

// Columns outside 1..kColWidthCount are ignored, so they keep whatever width the copied header
// had.
void setColWidth(TTabHeader& header, int col, int width) {
  if (col >= 1 && col <= kColWidthCount) {
    header.ColWidths[static_cast<std::size_t>(col - 1)] = toInt16(width);
  }
}

// The copy keeps the caller's titles and note; only the kind and the grid dimensions are replaced.
TTabHeader gridHeader(const TTabHeader& header, int rows, int cols, int fixedRows, int fixedCols) {
  TTabHeader grid = header;
  grid.Kind = 'B';
  grid.Rows = toInt16(rows);
  grid.Cols = toInt16(cols);
  grid.FixedRows = toInt16(fixedRows);
  grid.FixedCols = toInt16(fixedCols);
  return grid;
}

// An index outside the vector sets present to false and yields 0, so a short value vector leaves
// cells empty instead of reading past its end.
double valueAt(const std::vector<double>& values, int index, bool& present) {
  present = index >= 0 && static_cast<std::size_t>(index) < values.size();
  return present ? values[static_cast<std::size_t>(index)] : 0.0;
}

// The same bounds check applies to per-column settings; every call in this file falls back to 0.
int intAt(const std::vector<int>& values, int index, int fallback) {
  return index >= 0 && static_cast<std::size_t>(index) < values.size()
             ? values[static_cast<std::size_t>(index)]
             : fallback;
}

struct StatisticsColumns {
  std::vector<int> stats;  // statistic numbers, from 1
  int textWidth = 0;       // 0: no text column
  bool spread = false;
};

// "0402" with statCount 5 gives statistic 4, then statistic 2. "p25" gives all five plus a
// left-aligned text column 25 wide; "f" and "f00" give width 40. Pairs containing a non-digit and
// numbers outside 1..statCount are skipped. A repeated pair gives a repeated column, and an odd
// last character is ignored.
StatisticsColumns selectedStatistics(std::string_view selection, int statCount) {
  StatisticsColumns columns;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const bool textColumn = !selection.empty() && (selection[0] == 'f' || selection[0] == 'p');
  if (selection.empty() || textColumn) {
    for (int s = 1; s <= statCount; ++s) {
      columns.stats.push_back(s);
    }
    if (textColumn) {
      columns.spread = selection[0] == 'f';
      columns.textWidth = kDefaultTextColWidth;
      if (selection.size() >= 3 && digit(selection[1]) && digit(selection[2])) {
        const int width = (selection[1] - '0') * 10 + (selection[2] - '0');
        columns.textWidth = width > 0 ? width : kDefaultTextColWidth;
      }
    }
    return columns;
  }
  for (std::size_t i = 0; i + 1 < selection.size(); i += 2) {
    if (!digit(selection[i]) || !digit(selection[i + 1])) {
      continue;
    }
    const int s = (selection[i] - '0') * 10 + (selection[i + 1] - '0');
    if (s >= 1 && s <= statCount) {
      columns.stats.push_back(s);
    }
  }
  return columns;
}

}  // namespace

// Row start+1 takes the heading and the rows below take one label each; with start 1, row 1 is
// left free for the column-group title.
void TTMnX::PutRowLabels(int start, int count, const RowLabelling& rows) {
  if (current() == 0) {
    return;
  }
  AddCell(start + 1, 1, rows.heading);
  for (int k = 1; k <= count; ++k) {
    std::string cell;
    if (!rows.codes.empty()) {
      // The code takes a two-character segment of its own in front of the label.
      cell = std::string(1, kMarkWidth) + '2' + rowCode(rows.codes, k);
    }
    // One blank leaves the label left-aligned; kMarkRight aligns it to the right.
    cell += rows.labels.leftAligned ? ' ' : kMarkRight;
    cell += LabelOfItem(rows.labels.names, k);
    AddCell(start + 1 + k, 1, cell);
  }
}

void TTMnX::PutColumnLabels(int start, int count, const LabelSet& labels, bool padShort,
                            std::string_view columnTitle) {
  if (current() == 0) {
    return;
  }
  // The title always goes to row 1, column 2. PutMatrix passes start 1 exactly when a title is
  // given, so the labels then sit in row 2 below it.
  AddCell(1, 2, columnTitle);
  for (int k = 1; k <= count; ++k) {
    const std::string label = LabelOfItem(labels.names, k);
    // The blank keeps short labels clear of the mark that follows a value.
    const bool pad = padShort && label.size() < 8;
    AddCell(start + 1, k + 1, std::string(1, kMarkRight) + label + (pad ? " " : ""));
  }
}

void TTMnX::PutMatrix(int n, const TTabHeader& header, const MatrixTable& matrix) {
  // A column title shifts the whole grid down one row and adds a fixed row. For example, 3 rows
  // and 4 columns with a title give a grid of 5 rows by 5 columns, with 2 fixed rows and values in
  // rows 3 to 5.
  const int start = matrix.columnTitle.empty() ? 0 : 1;
  TTabHeader grid = gridHeader(header, matrix.rows + 1 + start, matrix.cols + 1, 1 + start, 1);
  setColWidth(grid, 1, matrix.rowLabels.codes.empty() ? kLabelColWidth : kCodedLabelColWidth);
  for (int c = 1; c <= matrix.cols; ++c) {
    setColWidth(grid, c + 1, intAt(matrix.colWidths, c - 1, 0));
  }
  BeginTable(n, grid);
  if (current() == 0) {
    return;
  }
  PutRowLabels(start, matrix.rows, matrix.rowLabels);
  PutColumnLabels(start, matrix.cols, matrix.colLabels, matrix.padShortColumnLabels, matrix.columnTitle);
  for (int r = 1; r <= matrix.rows; ++r) {
    for (int c = 1; c <= matrix.cols; ++c) {
      bool present = false;
      // Values are stored row by row: with 4 columns, row 2, column 3 reads index 6.
      const double value = valueAt(matrix.values, (r - 1) * matrix.cols + (c - 1), present);
      // A missing value stays an empty cell (mode 2 marks it).
      if (!present || (IsMissingValue(value) && matrix.mode != 2)) {
        continue;
      }
      std::string text;
      // Mode 1 tests for an exact zero only; a value that merely rounds to zero still prints as a
      // number.
      if (matrix.mode == 1 && value == 0.0) {
        text = "---";
      } else if (matrix.mode == 2 && IsMissingValue(value)) {
        text = " ! ";
      } else {
        text = FormatInWidth(intAt(matrix.decimals, c - 1, 0), kMatrixValueWidth, value);
      }
      AddCell(start + 1 + r, c + 1, MarkCell(text, 0, 1, 0));
    }
  }
}

void TTMnX::PutStatistics(int n, const TTabHeader& header, const StatisticsTable& statistics) {
  // Grid column c+1 shows statistic columns.stats[c-1]. Widths, captions and values below are
  // therefore looked up by that statistic number, not by the column.
  const StatisticsColumns columns = selectedStatistics(statistics.selection, statistics.statCount);
  const int start = statistics.title.empty() ? 0 : 1;
  const int statCols = static_cast<int>(columns.stats.size());
  // Example: selection "p" with 6 statistics gives 1 label column, 6 statistic columns and 1 text
  // column, 8 in all.
  const int cols = 1 + statCols + (columns.textWidth > 0 ? 1 : 0);
  TTabHeader grid = gridHeader(header, statistics.count + 1 + start, cols, 1 + start, 1);
  setColWidth(grid, 1, statistics.rowLabels.codes.empty() ? kLabelColWidth : kCodedLabelColWidth);
  for (int c = 1; c <= statCols; ++c) {
    setColWidth(grid, c + 1, intAt(statistics.widths, columns.stats[static_cast<std::size_t>(c - 1)] - 1, 0));
  }
  if (columns.textWidth > 0) {
    setColWidth(grid, cols, columns.textWidth);
  }
  BeginTable(n, grid);
  if (current() == 0) {
    return;
  }
  AddCell(1, 2, statistics.title);
  PutRowLabels(start, statistics.count, statistics.rowLabels);
  for (int c = 1; c <= statCols; ++c) {
    const int s = columns.stats[static_cast<std::size_t>(c - 1)];
    // A statistic without a caption leaves its heading cell empty.
    if (static_cast<std::size_t>(s) <= statistics.captions.size()) {
      AddCell(start + 1, c + 1, MarkCell(statistics.captions[static_cast<std::size_t>(s - 1)], 0, 1, 0));
    }
  }
  for (int r = 1; r <= statistics.count; ++r) {
    for (int c = 1; c <= statCols; ++c) {
      const int s = columns.stats[static_cast<std::size_t>(c - 1)];
      bool present = false;
      // Each row holds all statCount statistics, whichever are shown: with statCount 5, row 2's
      // statistic 4 is at index 8.
      const double value = valueAt(statistics.values, (r - 1) * statistics.statCount + (s - 1), present);
      if (!present || IsMissingValue(value)) {
        continue;
      }
      // A statistic with no width entry, or a width of 0, is formatted in kDefaultColWidth.
      const int width = intAt(statistics.widths, s - 1, 0);
      const std::string text =
          FormatInWidth(intAt(statistics.decimals, s - 1, 0), width > 0 ? width : kDefaultColWidth, value);
      AddCell(start + 1 + r, c + 1, MarkCell(text, 0, 1, 0));
    }
    // Rows beyond the texts vector, and empty texts, get no cell. -2 spreads the text and -1
    // left-aligns it, as the selection's "f" or "p" chose.
    if (columns.textWidth > 0 && static_cast<std::size_t>(r) <= statistics.texts.size()) {
      const std::string& text = statistics.texts[static_cast<std::size_t>(r - 1)];
      if (!text.empty()) {
        AddCell(start + 1 + r, cols, MarkCell(text, 0, columns.spread ? -2 : -1, 0));
      }
    }
  }
}

void TTMnX::PutLowerMatrix(int n, const TTabHeader& header, const LowerMatrixTable& matrix,
                           const SignificanceLevels& levels) {
  // The grid is square: one label row and one label column, plus size value rows and columns. Each
  // value column is one character wider than the value width to hold the significance mark.
  TTabHeader grid = gridHeader(header, matrix.size + 1, matrix.size + 1, 1, 1);
  setColWidth(grid, 1, kLabelColWidth);
  for (int c = 1; c <= matrix.size; ++c) {
    setColWidth(grid, c + 1, kLowerValueWidth + 1);
  }
  BeginTable(n, grid);
  if (current() == 0) {
    return;
  }
  // The same labels serve rows and columns, with no codes and no column-group title, so both start
  // at 0.
  PutRowLabels(0, matrix.size, RowLabelling{matrix.labels, matrix.heading, {}});
  PutColumnLabels(0, matrix.size, matrix.labels, true, {});
  for (int i = 1; i <= matrix.size; ++i) {
    // Row i stops at the diagonal unless full is set, so row 3 shows columns 1 to 3.
    const int last = matrix.full ? matrix.size : i;
    for (int j = 1; j <= last; ++j) {
      const int index = (i - 1) * matrix.size + (j - 1);
      bool present = false;
      const double value = valueAt(matrix.values, index, present);
      bool pPresent = false;
      const double p = valueAt(matrix.pValues, index, pPresent);
      if (!present) {
        continue;
      }
      char mark = ' ';
      // A p-value below -0.5 flags a coefficient that could not be computed and shows "!". A
      // p-value missing from the vector leaves the mark blank.
      if (pPresent && p < -0.5) {
        mark = '!';
      } else if (pPresent) {
        mark = SignificanceMark(levels, p);
      }
      // "}1": the mark stands beyond the alignment point, so values line up on their last digit.
      AddCell(i + 1, j + 1,
              MarkCell(FormatInWidth(matrix.decimals, kLowerValueWidth, value) + mark, 0, 1, 1));
    }
  }
}

}  // namespace veltrix
