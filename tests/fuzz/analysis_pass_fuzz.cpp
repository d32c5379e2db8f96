// Any bytes as a statistics file through the statistical parameters and the frequency tables: the
// first byte chooses the analysis (11, 13 with two or three variables, 19, 31 to 34, numeric or text
// classes) and the test method; every record reaches the
// cells, the counting work file and the tests. Nothing may crash, read out of bounds, or print a
// number that is not finite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/analysis/selection_slots.h"
#include "core/base/ui.h"
#include "tests/fuzz/fuzz_study.h"
#include "tests/support/class_divisions.h"

namespace {

class QuietUi : public veltrix::Ui {
 protected:
  bool doMessage(BoxKind, std::string_view, int) override { return false; }
  void doBeep() override {}
  void doTerminate() override {}
  int doSelectFromList(const veltrix::ListRequest&, int) override { return kListCancelled; }
  bool doValueDialog(veltrix::ValueDialog&, int) override { return false; }
  std::optional<std::string> doSelectFile(const veltrix::FileRequest&) override { return std::nullopt; }
  std::optional<std::string> doChoosePath(const veltrix::PathRequest&) override { return std::nullopt; }
  void doOpenProgress(std::string_view, std::string_view, int) override {}
  void doCloseProgress() override {}
  void doOpenCancelDialog(std::string_view, veltrix::CancelMode, bool) override {}
  void doProcessPendingInput() override {}
  void doShowCancelValue(veltrix::CancelMode, double) override {}
  void doCloseCancelDialog() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix;
  using namespace veltrix::fuzz;
  if (size == 0) return 0;
  static const std::string dir = MakeFuzzDir("analysis");
  const std::uint8_t choice = data[0];
  WriteStudyFile(dir, data, size);
  QuietUi ui;
  TParams params(ui);
  params.putVariable(1, "X", 1, 5);
  params.putVariable(2, "G", 7, 1);
  params.putVariable(3, "Y", 9, 9);
  params.putVariable(4, "Z", 80, 4);
  params.setVariableCount(4);
  params.putClassDivision(1, test::numericDivision({1, 2, 3}));
  params.putClassDivision(19, test::textDivision(2, {"1", "2"}));  // contains "1" or "2"
  PutGroups(params, {"G : 1", "G : 2"});
  ParamSettings settings = params.settings();
  settings.testMethod = (choice >> 3) & 1;
  settings.testKind = 1 + ((choice >> 4) & 1);
  params.setSettings(settings);

  static constexpr int kCodes[] = {11, 13, 13, 19, 31, 32, 33, 34};
  const int code = kCodes[(choice & 3) + ((choice >> 5) & 1) * 4];
  TTMnX tables;
  AnalysisContext context(ui, params, tables, code);
  const bool ok = RunPass(context, &settings, dir, [&](VariableSelectionModel& model) {
    if (code == 11) {
      model.setEntries(kVariableBox1, {"X"});
      model.setEntries(kGroupBox1, {"0", "1", "2"});
    } else if (code == 13) {
      model.setEntries(kVariableBox1, (choice & 3) == 1 ? std::vector<std::string>{"X", "Y"}
                                                        : std::vector<std::string>{"X", "Y", "Z"});
      model.setEntries(kGroupBox1, {"0"});
      model.setCompleteCases((choice & 4) != 0);
    } else if (code == 19) {
      model.setEntries(kVariableBox1, {"X", "Y", "Z"});
      model.setEntries(kGroupBox1, {"1", "2"});
    } else if (code == 34) {
      model.setEntries(kGroupBox1, {"0", "1", "2"});
      model.setEntries(kGroupBox2, {"1", "2"});
    } else {
      // Class divisions: 1 of the standard ones (1, 2, 3 ...), 19 a text division.
      model.setEntries(kVariableBox1,
                       code == 33 ? std::vector<std::string>{"X", "Y", "Z"} : std::vector<std::string>{"X"});
      model.setEntries(kClassBox1, {(choice & 4) != 0 ? "19" : "1"});
      model.setEntries(kGroupBox1, {code == 31 ? "1" : "0"});
      if (code == 32) {
        model.setEntries(kVariableBox2, {"Y"});
        model.setEntries(kClassBox2, {"1"});
      }
    }
  });
  if (ok) CheckFinite(tables, 9);
  return 0;
}
