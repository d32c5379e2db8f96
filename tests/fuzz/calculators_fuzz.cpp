// Any typed values through every calculator of the direct tests: each either refuses them with a
// message or writes a sheet that shows no NaN and no infinity, and none hangs.
//
// Input: byte 0 picks the calculator, byte 1 whether x or p is given (distributions) and the sides;
// the rest are numbers (strtod, so "inf", "nan" and "1e300" too) separated by line feeds: first the
// calculator's named values in the order below, then its list (cells, matrix, or limits and counts
// split in the middle).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/directtests/calculator_sheets.h"
#include "core/output/table_manager.h"

namespace {

struct Names {
  int code;
  std::vector<const char*> names;
};

const std::vector<Names>& calculators() {
  static const std::vector<Names> list = {
      {5020, {}},
      {5030, {"rows"}},
      {5060, {"alpha"}},
      {5210, {"mean", "sd", "xp"}},
      {5220, {"df", "xp"}},
      {5230, {"df", "xp"}},
      {5240, {"df1", "df2", "xp"}},
      {5250, {"n", "prob", "xp"}},
      {5260, {"population", "successes", "draws", "xp"}},
      {5270, {"lambda", "xp"}},
      {5410, {"diff", "sd", "power", "alpha"}},
      {5420, {"diff", "sd", "power", "alpha"}},
      {5430, {"p1", "p2", "power", "alpha"}},
      {5620, {"n"}},
      {5630, {}},
  };
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix;
  if (size < 2) return 0;
  const Names& calculator = calculators()[data[0] % calculators().size()];
  std::vector<double> numbers;
  const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  std::size_t from = 0;
  while (from < rest.size() && numbers.size() < 200) {
    const std::size_t end = std::min(rest.find('\n', from), rest.size());
    numbers.push_back(std::strtod(rest.substr(from, end - from).c_str(), nullptr));
    from = end + 1;
  }
  CalculatorInput input;
  std::size_t next = 0;
  for (const char* name : calculator.names) {
    if (next >= numbers.size()) break;
    const std::string key = std::string(name) == "xp" ? (data[1] & 1 ? "p" : "x") : name;
    input.named[key] = numbers[next++];
  }
  if (input.named.count("rows"))
    input.rows = static_cast<int>(std::fmin(std::fmax(input.named["rows"], -1), 100));
  input.named["sides"] = data[1] & 2 ? 2 : 1;
  for (; next < numbers.size(); ++next) input.values.push_back(numbers[next]);
  if (calculator.code == kClassedDataCode) {
    const std::size_t half = (input.values.size() + 1) / 2;
    input.limits.assign(input.values.begin(), input.values.begin() + static_cast<std::ptrdiff_t>(half));
    input.counts.assign(input.values.begin() + static_cast<std::ptrdiff_t>(half), input.values.end());
  }

  TTMng tables;
  if (!RunCalculator(calculator.code, input, MakeSignificanceLevels(1, 0.05, 0.01), tables)) {
    const TSTab* sheet = tables.table(1);
    if (!sheet || sheet->lines.empty()) std::abort();
    for (const std::string& line : sheet->lines)
      if (line.find("NaN") != std::string::npos || line.find("INF") != std::string::npos) std::abort();
  }
  return 0;
}
