// Any bytes as the work files that the time-event test at a time point reads back: a small analysis
// writes valid files once; the first byte then chooses code 41 or 42, which file is damaged (the
// matrix or the value counter) and how - replaced by the remaining bytes, or patched with them as
// (offset, byte) triples so that most of the file stays valid. The test must give a message or a
// sheet with finite numbers, never crash or read out of bounds.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/analysis/selection_slots.h"
#include "core/output/table_manager.h"
#include "core/procedures/time_event.h"
#include "core/stats/significance.h"
#include "tests/fuzz/fuzz_study.h"
#include "tests/support/class_divisions.h"

namespace {

using namespace veltrix;
using namespace veltrix::fuzz;

// A valid result of code 41 or 42 in its own folder: the tables and the work files' bytes.
struct Result {
  std::array<std::string, 5> files;
  std::string matrix, store;
  TTMnX tables;
};

void Analyse(const std::string& dir, int code, Result& result) {
  std::filesystem::create_directories(dir);
  WriteAll(dir + "/s.dt1",
           "11           1\r\n"
           "12+          1\r\n"
           "13           1\r\n"
           "15           1\r\n"
           "12           2\r\n"
           "14           2\r\n"
           "17           2\r\n"
           "19+          2\r\n");
  AnsweringUi ui;
  TParams params(ui);
  PutTimeEventVariables(params);
  params.putClassDivision(1, test::numericDivision({2, 4, 6}));
  PutGroups(params, {"G : 1", "G : 2"});
  AnalysisContext context(ui, params, result.tables, code);
  const bool ok = RunPass(context, nullptr, dir, [&](VariableSelectionModel& model) {
    model.setEntries(kVariableBox1, {"T"});
    if (code == 42) model.setEntries(kClassBox1, {"1"});
    model.setEntries(kGroupBox1, {"1", "2"});
  });
  result.files = context.workFiles;
  if (!ok || !result.tables.toolOffered(3)) std::abort();
  result.matrix = ReadAll(result.files[kTimeEventMatrixFile]);
  result.store = ReadAll(result.files[kTimeEventStoreFile]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static Result* results = [] {
    const std::string base = MakeFuzzDir("te-files");
    auto* r = new Result[2];
    Analyse(base + "/41", 41, r[0]);
    Analyse(base + "/42", 42, r[1]);
    return r;
  }();
  const std::uint8_t choice = data[0];
  Result& result = results[choice & 1];
  const bool damageStore = (choice & 2) != 0 && (choice & 1) == 0;  // code 42 reads the matrix only
  std::string bytes = damageStore ? result.store : result.matrix;
  if ((choice & 4) != 0) {
    bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  } else {
    for (std::size_t i = 1; i + 2 < size; i += 3) {
      const std::size_t offset = (static_cast<std::size_t>(data[i]) << 8 | data[i + 1]) % (bytes.size() + 1);
      if (offset == bytes.size())
        bytes.resize(offset / 2);  // a truncated file
      else
        bytes[offset] = static_cast<char>(data[i + 2]);
    }
  }
  WriteAll(result.files[damageStore ? kTimeEventStoreFile : kTimeEventMatrixFile], bytes);
  AnsweringUi ui;
  TTMnX& tables = result.tables;
  const SignificanceLevels levels = MakeSignificanceLevels(1, 0.05, 0.01);
  static const char* const kTimes[] = {"0", "3", "5", "1E30", "-2", "2", "9", "100"};
  TTMHC(ui, tables, result.files, levels, std::string(kTimes[(choice >> 3) & 7]));
  for (int n = 1; n <= kTableCount; ++n)
    for (const std::string& line : tables.FetchTable(n).lines)
      if (line.find("nan") != std::string::npos || line.find("INF") != std::string::npos) std::abort();
  // The valid files again for the next input.
  WriteAll(result.files[kTimeEventMatrixFile], result.matrix);
  WriteAll(result.files[kTimeEventStoreFile], result.store);
  return 0;
}
