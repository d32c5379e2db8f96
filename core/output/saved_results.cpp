/*
 * Copies a table manager's state into a SavedResult and later writes it back. SaveResult reads the
 * scalar fields, the caption, the tab definitions, every present table and every extra action,
 * then derives a title. RestoreResult clears the manager and replays the same data through its
 * setters, rebuilding each table line by line with BeginTable and AddLine.
 */
#include "core/output/saved_results.h"

namespace veltrix {
namespace {

// Strips leading and trailing blanks only, not tabs. An empty string, or one made only of blanks,
// gives an empty string.
std::string Trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

}  // namespace

// A result counts as empty when no table slot holds a table, whatever its caption or extras.
bool SavedResult::empty() const {
  for (const auto& table : tables)
    if (table) return false;
  return true;
}

SavedResult SaveResult(const TTMng& tables) {
  SavedResult result;
  result.analysisCode = tables.AnalysisCode;
  result.helpTopic = tables.HelpTopic;
  result.firstTab = tables.FirstTab;
  result.toolFlags = tables.toolFlags();
  result.caption = tables.caption();
  result.tabDefs = tables.tabDefs();
  // Table numbers run from 1 in the manager and from 0 in the array; a number with no table leaves
  // its slot empty.
  for (int n = 1; n <= kTableCount; ++n)
    if (const TSTab* table = tables.table(n)) result.tables[static_cast<std::size_t>(n - 1)] = *table;
  for (int i = 1; i <= kExtraActionCount; ++i)
    result.extras[static_cast<std::size_t>(i - 1)] = {tables.extraAction(i), tables.extraCaption(i),
                                                      tables.extraHint(i)};
  // With a blank caption, the first non-blank title line is taken, searching tables in order. A
  // table whose title lines are all blank passes the choice to the next table.
  result.title = Trimmed(result.caption);
  for (std::size_t n = 0; result.title.empty() && n < result.tables.size(); ++n)
    if (result.tables[n])
      for (const std::string& line : result.tables[n]->header.LeftTitle)
        if (result.title.empty()) result.title = Trimmed(line);
  return result;
}

void RestoreResult(const SavedResult& result, TTMng& tables, bool withTools) {
  // Clearing first stops tables of the result shown before from surviving in slots that this
  // result leaves empty.
  tables.ClearTables();
  tables.AnalysisCode = result.analysisCode;
  tables.HelpTopic = result.helpTopic;
  tables.FirstTab = result.firstTab;
  tables.setToolFlags(withTools ? result.toolFlags : std::string());
  tables.setCaption(result.caption);
  // Every tab definition is written, including empty ones, so none from the previous result
  // remains.
  for (int k = 1; k <= kTableCount; ++k) tables.setTabDef(k, result.tabDefs[static_cast<std::size_t>(k - 1)]);
  for (int i = 1; i <= kExtraActionCount; ++i) {
    const SavedResult::Extra& extra = result.extras[static_cast<std::size_t>(i - 1)];
    if (withTools)
      tables.setExtraAction(i, extra.action, extra.caption, extra.hint);
    else
      tables.setExtraAction(i, 0, "", "");
  }
  for (int n = 1; n <= kTableCount; ++n) {
    const auto& table = result.tables[static_cast<std::size_t>(n - 1)];
    if (!table) continue;
    tables.BeginTable(n, table->header);
    for (const std::string& line : table->lines) tables.AddLine(line);
  }
  tables.SelectTable(0);
}

}  // namespace veltrix
