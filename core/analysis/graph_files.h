// The graph data the statistical parameters (codes 11, 12, 13, 19) and the frequency tables (codes
// 31-34) leave for their graph dialogs, in the matrix work file (TMatWkFS, ".$$m"). The analyses write
// it after their tables; the graph dialogs read it back. A file that is short, carries another tag or
// claims more rows or columns than a matrix holds is refused, naming the file.
//
// Statistical parameters:
//   descriptor  0..3 "KG" + the analysis code; 4..7 the graph definition: the four graph types "Punkt /
//               Bereich", "Säule / Bereich", "Punkte-Diagramm", "Box- und Whisker-Plot", each '0' (not
//               offered), '1' (offered) or '2' (offered and preselected); 8 the decimals of the data;
//               9 the number of cells; 10..33 factor A, factor B, quantile percentages A and B (six-byte
//               reals); 34..73 the title (the variable), 74..93 the x-axis title; the rest zero
//   slot A      the labels of the cells (1..n), slot B zero
//   rows 0..n-1 the cells; columns 0..22 the statistics 1..23 (-1E10 where a statistic is missing)
//
// Frequency tables:
//   descriptor  0..3 "HF" + the analysis code; 4 rows R and 5 columns C without the totals; 6 1 when
//               the table has a total column; 7 1 after an overlap; 8..23 the transformation codes of
//               the tables produced, two digits each in table order ("00", "01", ...); 24..63 the
//               title, 64..103 the row heading
//   slot A      the row labels, slot B the column labels
//   matrix      the counts with the total row (row R) and, where there is one, the total column
//               (column C); size R + 1 by C (+ 1)
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/datafile/work_files.h"

namespace veltrix {

class Ui;

inline constexpr int kGraphStatistics = 23;
// The work file of the graph data by its index in the run's work files (".$$m").
inline constexpr int kGraphMatrixFile = 2;
inline constexpr int kGraphTypes = 4;

struct KGGraphData {
  int code = 11;
  std::string typeMarks = "2111";
  int decimals = 0;
  double factorA = 2;
  double factorB = 3;
  double quantileA = 10;
  double quantileB = 90;
  std::string title;
  std::string axisTitle;
  std::vector<std::string> labels;                               // one per cell
  std::vector<std::array<double, kGraphStatistics>> statistics;  // one per cell; NaN where missing
};

struct HFGraphData {
  int code = 31;
  int rows = 0;  // without the total row
  int cols = 0;  // without the total column
  bool totalColumn = true;
  bool overlap = false;
  std::vector<int> tables;  // transformation codes of the tables produced
  std::string title;
  std::string rowHeading;
  std::vector<std::string> rowLabels;
  std::vector<std::string> colLabels;
  std::vector<double> counts;  // (rows + 1) x (cols + totalColumn), row by row
  int allCols() const { return cols + (totalColumn ? 1 : 0); }
  double at(int r, int c) const { return counts[static_cast<std::size_t>(r * allCols() + c)]; }
};

// A selection slot holding these labels (10 characters each, at most 30) and their count.
SlotBytes LabelSlot(const std::vector<std::string>& labels);

bool WriteKGGraphFile(Ui& ui, const std::string& name, const KGGraphData& data);
bool WriteHFGraphFile(Ui& ui, const std::string& name, const HFGraphData& data);
// False after an error message naming the file (the file layer's, or "<name>: Graphik-File
// unbrauchbar" for a damaged one).
bool ReadKGGraphFile(Ui& ui, const std::string& name, KGGraphData& data);
bool ReadHFGraphFile(Ui& ui, const std::string& name, HFGraphData& data);

}  // namespace veltrix
