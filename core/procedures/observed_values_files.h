// The work files an observed-values result (code 51) leaves for its graph (the values against the
// normal distribution, raw or transformed). They are written with the test table, when the test is
// possible, and replaced by the next analysis.
//
// Matrix file (TMatWkFS, work file ".$$m"):
//   descriptor  bytes 0..3 "BW51"; the rest zero
//   slot A      the selection slot of the variable (box 1); slot B the group slot (box 7)
//   size        11 rows, 6 columns
//   [t][0..5]   t = 0..9 the transformations in order ("keine" .. "arcsin(sqrt(x/100))"): N of the
//               transformed values, their mean, their SD, 1 when the test was possible under t (else
//               0 and the rest of the row 0), TG = D * sqrt(N), D
//   [10][0..2]  the values counted, the number of distinct values, 10 (the transformations)
//
// Values (TMCDStore, work file ".$$x"): cases of 2 values, the distinct values in ascending order with
// their cumulative share of the values counted (0 < F <= 1, the last exactly 1).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrix {

class Ui;

inline constexpr std::string_view kObservedValuesTag = "BW51";
inline constexpr int kObservedValuesMatrixFile = 2;  // ".$$m"
inline constexpr int kObservedValuesListFile = 3;    // ".$$x"

struct StoredTransformation {
  double n = 0;
  double mean = 0;
  double sd = 0;
  bool tested = false;
  double tg = 0;
  double d = 0;
};

struct StoredObservedValues {
  double counted = 0;
  std::array<StoredTransformation, 10> transformations{};
  std::vector<double> values;      // ascending
  std::vector<double> cumulative;  // share of the values up to and including each
};

// Reads and checks both files; nullopt when one is missing, truncated or holds counts or values that
// do not fit the layout above.
std::optional<StoredObservedValues> ReadObservedValuesFiles(Ui& ui, const std::string& matrixFile,
                                                            const std::string& listFile);

}  // namespace veltrix
