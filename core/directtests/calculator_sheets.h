// The calculators among the direct tests (paired t from a summary, r x c table, odds ratio, the seven
// distributions, sample sizes, partial correlations, classed data): their inputs by name, the check,
// the computation (calculators.h) and the result sheet.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/stats/significance.h"

namespace veltrix {

class TTMng;

inline constexpr int kPairedTTestCode = 5020;
inline constexpr int kContingencyCode = 5030;
inline constexpr int kOddsRatioCode = 5060;
inline constexpr int kNormalDistributionCode = 5210;
inline constexpr int kPoissonDistributionCode = 5270;
inline constexpr int kSampleSizeIndependentCode = 5410;
inline constexpr int kSampleSizePairedCode = 5420;
inline constexpr int kSampleSizeProportionsCode = 5430;
inline constexpr int kPartialCorrelationCode = 5620;
inline constexpr int kClassedDataCode = 5630;

bool IsCalculator(int code);

// What the user gave: named values (for example "df", "x", "p", "alpha", "sides") and the lists of
// the table, matrix and classed-data calculators.
struct CalculatorInput {
  std::map<std::string, double> named;
  std::vector<double> values;  // 5020: mean diff, SD, N; 5030: cells row by row; 5060: a b c d;
                               // 5620: the upper triangle row by row
  int rows = 0;                // 5030
  std::vector<double> limits;  // 5630
  std::vector<double> counts;  // 5630
};

// The inputs of a calculator by name: those it requires ("x|p": exactly one of x and p), those it may
// take, how many plain values follow (kAnyValueCount: any), and the call that shows them.
inline constexpr std::size_t kAnyValueCount = 999;
struct CalculatorFields {
  int code;
  std::vector<std::string> required;
  std::vector<std::string> optional;
  std::size_t positional;
  const char* usage;
};
const CalculatorFields* CalculatorFieldsOf(int code);

// Reads a calculator's arguments as on the command line ("--name value" and plain values; --limits and
// --counts take comma lists); returns the usage message when they do not fit, else an empty text.
std::string ReadCalculatorArguments(int code, const std::vector<std::string>& args, CalculatorInput& input);

// Computes the calculator of code and writes its sheet in table 1; returns the message that refuses
// the input instead (then the tables are unchanged). alpha and sidedness come from levels unless the
// input names "alpha" and "sides".
std::optional<std::string> RunCalculator(int code, const CalculatorInput& input,
                                         const SignificanceLevels& levels, TTMng& tables);

}  // namespace veltrix
