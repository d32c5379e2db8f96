/*
 * Checks that SaveResult captures a table manager's whole state (codes, tool flags, tab
 * definitions, extra action, tables) and that RestoreResult puts it back over another result, so
 * tables the other result added are gone. With a false third argument the tool flags and extra
 * action come back empty while the tables still return.
 */
#include "core/output/saved_results.h"

#include <gtest/gtest.h>

#include "core/output/table_layout.h"

namespace veltrix {
namespace {

// Every table gets the same three-by-two shape, so only the kind and the first left title set
// tables apart.
TTabHeader Header(char kind, const char* title) {
  TTabHeader header;
  header.Kind = kind;
  header.Rows = 3;
  header.Cols = 2;
  header.LeftTitle[0] = title;
  header.ColWidths[0] = 12;
  return header;
}

void FillFrequencies(TTMnX& tables) {
  tables.ClearTables();
  tables.AnalysisCode = 31;
  tables.HelpTopic = 131;
  tables.FirstTab = 2;
  tables.setToolFlags("10011");
  // With an empty caption, the saved title comes from the first table's left title with its
  // leading blanks dropped: "  Häufigkeiten" gives "Häufigkeiten".
  tables.setCaption("");
  tables.setTabDef(1, "1 131 Tabelle");
  tables.setExtraAction(2, 7, "&Test", "Zusatztest");
  tables.BeginTextTableList(1, Header('A', "  Häufigkeiten"), {"Zeile 1", "Zeile 2"});
  // Table number 3 with table 2 unused, so restoring must bring back exactly tables 1 and 3.
  tables.BeginTable(3, Header('B', "Vierfeldertafel"));
  tables.AddCell(1, 1, "12");
  tables.AddCell(2, 2, "7");
}

TEST(SavedResults, AnEarlierResultComesBackWhole) {
  TTMnX tables;
  FillFrequencies(tables);
  const SavedResult saved = SaveResult(tables);
  EXPECT_EQ(saved.title, "Häufigkeiten");
  EXPECT_EQ(saved.analysisCode, 31);
  EXPECT_FALSE(saved.empty());

  // Another result takes the manager's place, then the first one is put back.
  tables.ClearTables();
  tables.AnalysisCode = 11;
  tables.setCaption("Kenngrößen");
  tables.BeginTextTableList(2, Header('A', "Andere"), {"x"});
  const SavedResult other = SaveResult(tables);
  // A caption that is set wins over the left title.
  EXPECT_EQ(other.title, "Kenngrößen");

  RestoreResult(saved, tables);
  TTMnX expected;
  FillFrequencies(expected);
  EXPECT_EQ(tables.AnalysisCode, 31);
  EXPECT_EQ(tables.HelpTopic, 131);
  EXPECT_EQ(tables.FirstTab, 2);
  EXPECT_EQ(tables.toolFlags(), expected.toolFlags());
  EXPECT_EQ(tables.tabDefs(), expected.tabDefs());
  EXPECT_EQ(tables.extraAction(2), 7);
  EXPECT_EQ(tables.extraCaption(2), "&Test");
  EXPECT_EQ(tables.extraHint(2), "Zusatztest");
  EXPECT_EQ(tables.table(2), nullptr) << "the other result's table is gone";
  for (const int n : {1, 3}) {
    ASSERT_NE(tables.table(n), nullptr) << n;
    EXPECT_EQ(tables.table(n)->header, expected.table(n)->header) << n;
    EXPECT_EQ(tables.table(n)->lines, expected.table(n)->lines) << n;
  }
  EXPECT_EQ(tables.table(1)->lines, (std::vector<std::string>{"Zeile 1", "Zeile 2"}));
  // Each AddCell call adds one line, so the two cells give two lines.
  EXPECT_EQ(tables.table(3)->lines.size(), 2u);

  TTMnX none;
  // A manager with no tables saves an empty result.
  EXPECT_TRUE(SaveResult(none).empty());

  // A result older than the last analysis comes back without the tools that read the work files.
  RestoreResult(saved, tables, false);
  EXPECT_EQ(tables.toolFlags(), "");
  EXPECT_EQ(tables.extraAction(2), 0);
  EXPECT_EQ(tables.extraCaption(2), "");
  ASSERT_NE(tables.table(3), nullptr);
  EXPECT_EQ(tables.table(3)->lines, expected.table(3)->lines);
}

}  // namespace
}  // namespace veltrix
