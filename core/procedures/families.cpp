/*
 * Maps an analysis code to its procedure through the family table, keyed by ProcedureKind(code),
 * and runs one analysis. RunAnalysisPass clears the tables, creates the procedure, runs the data
 * pass through TRunIt, and only after a successful pass with a result lets the procedure write its
 * tables. It then stamps the tables with the code, help topic and caption.
 */
#include "core/procedures/families.h"

#include "core/analysis/descriptors.h"
#include "core/procedures/correlation.h"
#include "core/procedures/data_display.h"
#include "core/procedures/frequency_tables.h"
#include "core/procedures/multivariate.h"
#include "core/procedures/observed_values.h"
#include "core/procedures/statistical_parameters.h"
#include "core/procedures/time_event.h"

namespace veltrix {

namespace {

// Make turns each procedure type into a plain function pointer, so the family table can be a
// constexpr array.
template <class Procedure>
std::unique_ptr<AnalysisProcedure> Make(AnalysisContext& context) {
  return std::make_unique<Procedure>(context);
}

struct Family {
  int kind;
  std::unique_ptr<AnalysisProcedure> (*create)(AnalysisContext&);
};

// One row per family: the procedure kind (analysis code / 10) and its procedure.
constexpr Family kFamilies[] = {
    {1, &Make<TProcKG>},   // statistical parameters
    {2, &Make<TProcSC>},   // linear correlation
    {3, &Make<TProcHF>},   // frequency tables
    {4, &Make<TProcTE>},   // time-event analysis
    {5, &Make<TProcBW>},   // observed values
    {6, &Make<TProcDA>},   // data display
    {10, &Make<TProcMA>},  // multivariate analyses
};

}  // namespace

bool HasAnalysis(int code) {
  // A code counts as available only if it has descriptor text and its kind is in the table.
  if (DescriptorText(code).empty()) return false;
  for (const Family& family : kFamilies)
    if (family.kind == ProcedureKind(code)) return true;
  return false;
}

std::unique_ptr<AnalysisProcedure> CreateProcedure(AnalysisContext& context) {
  const int kind = ProcedureKind(context.code);
  for (const Family& family : kFamilies)
    if (family.kind == kind) return family.create(context);
  // An unknown kind gives nullptr, and RunAnalysisPass then returns a result with ok false.
  return nullptr;
}

}  // namespace veltrix

#include "core/analysis/data_pass.h"
#include "core/output/table_layout.h"

namespace veltrix {

AnalysisRunResult RunAnalysisPass(AnalysisContext& context, const std::string& statisticsFile,
                                  const std::string& title, void (*progress)(void*, double),
                                  void* progressContext) {
  AnalysisRunResult result;
  context.tables.ClearTables();
  context.testsAllowed = true;
  context.testsAllowed2 = true;
  std::unique_ptr<AnalysisProcedure> procedure = CreateProcedure(context);
  if (!procedure) return result;
  TRunIt run(context.ui, *procedure);
  if (progress) run.setProgressHook(progress, progressContext);
  const PassResult pass = run.run(statisticsFile, procedure->passCount());
  result.cancelled = pass.cancelled;
  result.progressShown = run.progressShown();
  result.records = pass.records;
  // A failed or cancelled pass returns before any table is written, keeping the cancelled flag and
  // the record count.
  if (!pass.ok) return result;
  if (!procedure->hasResultPart()) {
    result.noResult = true;
    return result;
  }
  procedure->writeTables();
  context.tables.AnalysisCode = static_cast<std::int16_t>(context.code);
  // The help topic is the code times 10 plus 1; for example, code 21 gives 211.
  context.tables.HelpTopic = context.code * 10 + 1;
  context.tables.setCaption(title);
  result.ok = true;
  return result;
}

}  // namespace veltrix
