// The multivariate analyses (procedure kind 10): multiple regression (101), variance analysis (102),
// discriminant analysis (103) and factor analysis (104). They all read the file twice: the first pass
// gives each variable's mean and standard deviation, the second the cross-products of the standardised
// values per group and in total. Variance and factor analysis then compute from these sums; 101 and
// 103 stop after the passes without a result.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/analysis_procedure.h"
#include "core/analysis/record_services.h"
#include "core/analysis/selection_slots.h"
#include "core/procedures/correlation.h"
#include "core/stats/matrix.h"

namespace veltrix {

class TTMnX;

inline constexpr int kMultivariateMaxVariables = 30;
inline constexpr int kMultivariateMaxGroups = 5;
// Variables whose standard deviation is below this are not scaled (and cannot be correlated).
inline constexpr double kMultivariateMinSd = 1e-7;
inline constexpr double kDefaultFaLimit = 0.02;

// The sums of one group (or of the whole sample) in standardised units z = (x - centre) / scale.
struct MultivariateGroup {
  double n = 0;
  MatVector mean{};  // elements 1..p: the mean of z in the group
  Matrix sscp;       // 1..p: sums of squares and cross-products of z about the group mean
};

// What the passes leave for the result part, and what a repetition reads back from the work files.
struct MultivariateData {
  int code = 0;
  int p = 0;       // variables of the passes (101: the target last)
  int groups = 0;  // selected groups (1 for 101, 103 with one group, 104)
  bool overlap = false;
  std::vector<std::string> names;       // p names, blanks trimmed
  std::vector<std::string> groupNames;  // groups names
  MatVector centre{};                   // pass-1 means
  MatVector scale{};                    // pass-1 standard deviations, 1 where below 1e-7
  MatVector sd{};                       // pass-1 standard deviations
  // [0] the whole sample, [1..groups] the groups.
  std::array<MultivariateGroup, kMultivariateMaxGroups + 1> group{};
  // State of the repetitions from the table window.
  std::vector<int> reductions;  // 1-based numbers of the variables taken out, in order
  int factors = 0;              // the number of factors last chosen (0: none yet)
  int presetFactors = 0;        // eigenvalues above 0.998 of the complete solution
  double limitVarimax = kDefaultFaLimit;
  double limitCommunality = kDefaultFaLimit;

  // Mean of variable i (1-based) in group g in original units.
  double originalMean(int g, int i) const;
};

class TProcMA : public AnalysisProcedure {
 public:
  explicit TProcMA(AnalysisContext& context) : m_context(context) {}

  bool event(int code, const RecordBuffer& record) override;
  bool finishPass() override;
  void cancel() override;
  void writeTables() override;
  int passCount() const override { return 2; }
  bool hasResultPart() const override { return m_context.code == 102 || m_context.code == 104; }

  const MultivariateData& data() const { return m_data; }
  // Complete records in the selected groups (pass 1).
  double complete() const { return m_n; }

 private:
  void start();
  bool valuesOf(std::string_view record);

  AnalysisContext& m_context;
  SelectionSlot m_slotVars{}, m_slotTarget{}, m_slotGroups{};
  bool m_target = false;  // 101: the target variable follows the independent ones
  std::unique_ptr<SlotGroups> m_groupSet;
  std::vector<SlotVariable> m_fields;  // the analysed fields in order (101: the target last)
  std::vector<double> m_x, m_z;
  int m_pass = 1;
  bool m_secondPass = false;
  double m_n = 0;
  std::vector<double> m_mean, m_ss;
  std::vector<CrossProducts> m_sums;  // [0] total, [1..groups]
  MultivariateData m_data;
};

// ---- the matrix work files of a result (variance and factor analysis)
//
// Matrix file (TMatWkFS, work file ".$$m"): descriptor bytes 0..4 "MA102" or "MA104"; slot A the
// variable slot (box 1), slot B the group slot (box 7); size p + 1 rows, 31 columns.
//   row 0       0 the code, 1 p, 2 the number of groups G, 3 1 when the groups overlap, 4 the number
//               of reductions R, 5 the last number of factors, 6 the preset number of factors, 7 the
//               varimax limit, 8 the communality limit
//   column 0    rows 1..R the variables taken out, in order
//   rows 1..p   columns 1..p the cross-products of the whole sample (standardised)
// Case file (TMCDStore, work file ".$$x"), cases of p + 2 values [owner, row, v1..vp]: owner -1 rows
// 0, 1, 2 the centres, scales and standard deviations; then for g = 0 (whole sample), 1..G: row 0 the
// count in v1, rows 1..p the cross-products, row p + 1 the means of z. Every row once, in that order.
inline constexpr int kMultivariateMatrixFile = 2;  // ".$$m"
inline constexpr int kMultivariateCaseFile = 3;    // ".$$x"
inline constexpr std::string_view kMultivariateTag = "MA";

bool WriteMultivariateFiles(Ui& ui, const std::array<std::string, 5>& workFiles, const MultivariateData& data,
                            const SelectionSlot& variables, const SelectionSlot& groups);
// Reads the files back, checking every count, size and value it takes from them; nothing when they are
// missing, of another analysis or damaged.
std::optional<MultivariateData> ReadMultivariateFiles(Ui& ui, const std::array<std::string, 5>& workFiles);
// Rewrites only the repetition state (reductions, factors, limits) into the matrix file.
bool StoreMultivariateState(Ui& ui, const std::array<std::string, 5>& workFiles,
                            const MultivariateData& data);

// The actions of the table window's extra buttons for a multivariate result.
enum MultivariateAction : int {
  kActionReduce = 1021,
  kActionUndoReduction = 1022,
  kActionStartFa = 1041,
  kActionLimits = 1042,
};

// Runs an extra action on the result the tables hold: its dialog (the variable list for 1021, the
// number of factors for 1041, the two limits for 1042; 1022 asks nothing), then the repetition. answer
// replaces the dialog's input where given (the batch run): a variable name for 1021, the number of
// factors for 1041, "LV,LK" for 1042; it is checked as the dialog checks typed text. False when the
// action is not offered by the result, the user cancelled, an answer failed its check or the work
// files are missing or damaged (a message says which).
bool RunMultivariateAction(Ui& ui, TTMnX& tables, const std::array<std::string, 5>& workFiles,
                           const SignificanceLevels& levels, int action,
                           const std::optional<std::string>& answer = std::nullopt);

}  // namespace veltrix
