// Data display (analysis code 61): the raw fields of up to 20 selected variables for every record of
// one group, 100 records a table, at most 20 tables.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/analysis_procedure.h"
#include "core/analysis/record_services.h"
#include "core/analysis/selection_slots.h"

namespace veltrix {

inline constexpr int kDisplayRowsPerTable = 100;
inline constexpr int kDisplayTables = 20;
inline constexpr int kDisplayColumns = 20;

struct DisplayColumn {
  std::string name;
  SlotVariable variable;
  int width = 0;
};

// The columns of the selection: a variable is taken while its field length plus 5 stays below 361;
// the first longer one ends the list. Width: the longer of field and name, plus 2.
std::vector<DisplayColumn> DisplayColumns(const SelectionSlot& slot);

class TProcDA : public AnalysisProcedure {
 public:
  explicit TProcDA(AnalysisContext& context) : m_context(context) {}

  bool event(int code, const RecordBuffer& record) override;
  bool finishPass() override { return true; }
  void cancel() override { m_rows.clear(); }
  void writeTables() override;

 private:
  void start();
  void addRecord(std::string_view record);

  AnalysisContext& m_context;
  SelectionSlot m_slot7{};
  std::unique_ptr<SlotGroups> m_groups;
  std::vector<DisplayColumn> m_columns;
  // The cell texts of the shown records, one row after the other, the record number first.
  std::vector<std::string> m_rows;
  std::uint64_t m_read = 0;
  std::uint64_t m_inGroup = 0;
  std::uint64_t m_shown = 0;
  bool m_incomplete = false;
};

}  // namespace veltrix
