// The work files a correlation result (code 21) leaves for the scatter-plot dialog. They are written
// when the matrix is shown (at least 4 complete records) and replaced by the next analysis.
//
// Matrix file (TMatWkFS, work file ".$$m"):
//   descriptor  bytes 0..3 "SC21"; the rest zero
//   slot A      the selection slot of the variables (box 1); slot B the group slot (box 7)
//   size        rows and columns k + 1 (k the number of variables, 2..30)
//   [v][w]      v, w < k: the sum of squares (v = w) or cross-products of deviations about the means
//   [k][v]      v < k: the mean of variable v
//   [0][k]      N, the complete records; [1][k] 1 when the plot sample was thinned, else 0
//   [k][k]      k
//   The reader derives r and p from the sums as the table does (CorrelationOf).
//
// Plot sample (TMCDStore, work file ".$$x"): cases of k values, the sampled records in file order, at
// most SampleCapacity(k) of them (8200 values at most).
//
// Extremes (TMCDStore, work file ".$$y"): cases of k values, for each variable in order its list of
// smallest values (up to 2 records, ascending), then for each variable its list of largest values (up
// to 2, descending); at most 4k cases.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrix {

class Ui;

inline constexpr std::string_view kCorrelationTag = "SC21";
inline constexpr int kCorrelationMatrixFile = 2;    // ".$$m"
inline constexpr int kCorrelationSampleFile = 3;    // ".$$x"
inline constexpr int kCorrelationExtremesFile = 4;  // ".$$y"

struct StoredCorrelation {
  int k = 0;
  double n = 0;
  bool thinned = false;
  std::vector<double> sums;  // k * k
  std::vector<double> means;
  std::vector<std::vector<double>> sample;    // records of k values
  std::vector<std::vector<double>> extremes;  // records of k values
  double sum(int v, int w) const { return sums[static_cast<std::size_t>(v * k + w)]; }
};

// Reads and checks the three files; nullopt when one is missing, truncated or holds counts or values
// that do not fit the layout above.
std::optional<StoredCorrelation> ReadCorrelationFiles(Ui& ui, const std::string& matrixFile,
                                                      const std::string& sampleFile,
                                                      const std::string& extremesFile);

}  // namespace veltrix
