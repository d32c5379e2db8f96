// Results kept: a copy of everything the table manager holds for one result (its tables, tab
// definitions, result tools, extra actions and caption), so that an earlier result can be put back
// into the manager and shown, printed and saved again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/output/table_manager.h"

namespace veltrix {

struct SavedResult {
  std::string title;  // the manager's caption, else the first title line of the first table
  std::int16_t analysisCode = 0;
  std::int32_t helpTopic = 0;
  std::int16_t firstTab = 0;
  std::string toolFlags;
  std::string caption;
  std::array<std::string, kTableCount> tabDefs;
  std::array<std::optional<TSTab>, kTableCount> tables;
  struct Extra {
    std::int32_t action = 0;
    std::string caption;
    std::string hint;
  };
  std::array<Extra, kExtraActionCount> extras;

  bool empty() const;
};

SavedResult SaveResult(const TTMng& tables);
// Empties the manager and fills it with the saved result. Its graph, additional test and extra
// actions read the work files of the analysis that ran last; without withTools (a result older than
// that) they are left off, so that they never show another result's data.
void RestoreResult(const SavedResult& result, TTMng& tables, bool withTools = true);

}  // namespace veltrix
