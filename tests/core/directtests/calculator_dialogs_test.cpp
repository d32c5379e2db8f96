/*
 * Drives RunCalculatorDialog through a scripted user interface. Each test queues, in order, the
 * texts a user types into a dialog, the error messages the run must show, and a std::nullopt
 * answer that ends a reopened dialog; it then runs a calculator by its numeric code. The fixture's
 * run() passes the significance levels built from 0.05 and 0.01 and writes into the fixture's
 * TTMng, whose table 1 is the sheet that sheetHas() searches. A run yields the typed texts when it
 * completes and nothing when it ends at a dialog, and allPlayed() confirms that the whole script
 * was used. CheckCalculatorValue applies the same field rules to named values outside any dialog.
 */
#include "core/directtests/calculator_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/win1252.h"
#include "core/output/table_manager.h"
#include "tests/support/scripted_ui.h"

namespace veltrix {
namespace {

using namespace veltrix::literals;
using Texts = std::vector<std::string>;

class CalculatorDialogsTest : public ::testing::Test {
 protected:
  // Returns the texts typed in all of the run's dialogs, or nothing when a dialog is ended without
  // a result; giving such texts back as preset opens the dialogs filled with them, as the
  // partial-correlation test does.
  std::optional<Texts> run(int code, const Texts* preset = nullptr) {
    return RunCalculatorDialog(code, ui, MakeSignificanceLevels(2, 0.05, 0.01), tables, preset);
  }
  // Looks for a substring in every line of table 1, so a number matches as printed, e.g. 2.228139
  // rounded to 2.22814; a missing table 1 counts as not found.
  bool sheetHas(const std::string& text) const {
    const TSTab* sheet = tables.table(1);
    if (!sheet) return false;
    for (const std::string& line : sheet->lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  // Shared by every run within one test, so queued steps are used across runs in their order and
  // allPlayed() covers all of them.
  test::ScriptedUi ui;
  // Collects the output of the runs; AnalysisCode holds the code of the calculator that was run.
  TTMng tables;
};

// R: qt(0.975, 10) = 2.228139; pt(2.228139, 10, lower.tail = FALSE) = 0.025.
TEST_F(CalculatorDialogsTest, ADistributionFromAProbabilityOrAValue) {
  // The fields are degrees of freedom, x and p; with x empty and p 0.975 the run gives the
  // quantile quoted from R above.
  ui.expectValues("t-Verteilung", Texts{"10", "", "0.975"});
  ASSERT_TRUE(run(5220));
  EXPECT_TRUE(sheetHas("2.22814"));
  EXPECT_EQ(tables.AnalysisCode, 5220);
  // Now x is given and p is left empty, so the upper-tail probability 0.025 is computed instead.
  ui.expectValues("t-Verteilung", Texts{"10", "2.228139", ""});
  ASSERT_TRUE(run(5220));
  EXPECT_TRUE(sheetHas("0.025"));
  EXPECT_TRUE(ui.allPlayed());
}

// Each field is judged by its own rule and named by its label; the dialog stays open on that field.
TEST_F(CalculatorDialogsTest, EachFieldIsCheckedAndNamed) {
  // message is the field's label, a blank line, three spaces and the rule text; cell is the index
  // of the field the dialog returns to.
  struct Case {
    int code;
    const char* caption;
    Texts typed;
    const char* message;
    int cell;
  };
  // Cell indices follow the typed texts: for the t distribution, df is 0, x is 1 and p is 2, so x
  // and p both missing points at x, while both given, or p equal to 1, points at p.
  const Case cases[] = {
      {5220, "t-Verteilung", {"", "1", ""}, "Freiheitsgrade:\r\n\r\n   Bitte einen Wert eingeben", 0},
      {5220, "t-Verteilung", {"zehn", "1", ""}, "Freiheitsgrade:\r\n\r\n   Unzulässige Eingabe", 0},
      {5220, "t-Verteilung", {"2.5", "1", ""}, "Freiheitsgrade:\r\n\r\n   Wert nicht ganzzahlig", 0},
      {5220, "t-Verteilung", {"0", "1", ""}, "Freiheitsgrade:\r\n\r\n   Wert  < 1", 0},
      {5220, "t-Verteilung", {"10", "", ""}, "Wert x:\r\n\r\n   Bitte x oder p eingeben", 1},
      {5220,
       "t-Verteilung",
       {"10", "1", "0.5"},
       "oder Wahrscheinlichkeit p:\r\n\r\n   Nur x oder p eingeben, nicht beides",
       2},
      {5220, "t-Verteilung", {"10", "", "1"}, "oder Wahrscheinlichkeit p:\r\n\r\n   Wert  >= 1", 2},
      {5250, "Binomial-Verteilung", {"10", "0", "3", ""}, "p (Erfolg):\r\n\r\n   Wert  <= 0", 1},
      {5410,
       "Fallzahlabschätzung, unabhängiger t-Test",
       {"1", "2", "0.8", "0.05", "3"},
       "Seiten 1|2 (leer: Einstellung):\r\n\r\n   Wert  > 2",
       4},
      {5020,
       "t-Test, verbundene Stichproben",
       {"1.5", "-2", "10", ""},
       "SD der Differenzen:\r\n\r\n   Wert  <= 0",
       1},
  };
  // Each case gets its own script and table manager, so no expectation or output carries over from
  // one case to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    test::ScriptedUi script;
    TTMng none;
    // Captions and messages are written in UTF-8 here and converted with utf8ToWin1252 before they
    // are compared with what the dialog shows.
    script.expectValues(utf8ToWin1252(c.caption), c.typed);
    script.expectError(utf8ToWin1252(c.message));
    script.expectValues(utf8ToWin1252(c.caption), std::nullopt);
    EXPECT_FALSE(RunCalculatorDialog(c.code, script, MakeSignificanceLevels(2, 0.05, 0.01), none, nullptr));
    // Exactly one refusal is expected, at the case's field.
    EXPECT_EQ(script.refusedCells(), (std::vector<int>{c.cell}));
    // A refused input writes no table.
    EXPECT_EQ(none.table(1), nullptr);
  }
}

// A value the calculation refuses is named, and the dialog opens again with what was typed.
TEST_F(CalculatorDialogsTest, ARefusalOfTheCalculationOpensTheDialogAgain) {
  // Each row of the class grid is lower limit, upper limit, count; these two rows give classes 0
  // to 20 and 20 to 10, whose limits fall.
  const Texts rows = {"0", "20", "1", "20", "10", "2"};
  // 15 rows of 3 columns; cells that are not set stay empty.
  Texts grid(15 * 3);
  std::copy(rows.begin(), rows.end(), grid.begin());
  // The _w literal yields Windows-1252 bytes, matching the converted captions of the previous
  // test.
  ui.expectValues(std::string("Kenngrößen aus klassierten Daten"_w), grid);
  ui.expectError("Die Klassengrenzen müssen aufsteigend sein!"_w);
  ui.expectValues(std::string("Kenngrößen aus klassierten Daten"_w), std::nullopt);
  // The dialog accepts the texts and the calculation refuses them; the dialog is then shown again
  // and ended by the script.
  EXPECT_FALSE(run(5630));
  EXPECT_EQ(ui.lastValuesShown(), grid) << "the typed texts are shown again";
  EXPECT_EQ(tables.table(1), nullptr);
  EXPECT_TRUE(ui.allPlayed());

  Texts gap = grid;
  gap[3] = "25";  // the second class starts above the end of the first
  ui.expectValues(std::string("Kenngrößen aus klassierten Daten"_w), gap);
  // With the second class starting at 25 instead of 20, the run names the gap rather than the
  // order of the limits.
  ui.expectError("Die untere Grenze einer Klasse muß die obere der vorigen sein!"_w);
  ui.expectValues(std::string("Kenngrößen aus klassierten Daten"_w), std::nullopt);
  EXPECT_FALSE(run(5630));
  EXPECT_TRUE(ui.allPlayed());
}

// Grids: the table's shape follows the filled rows and columns. Hand: the 2 x 3 table 10 20 30 / 20
// 20 20 has expected counts 15 20 25 / 15 20 25, chi-square 2 * (25/15 + 25/25) = 5.333 on 2 d.f.
// Classes 0-10: 4, 10-20: 6 give N 10 and mean (5*4 + 15*6)/10 = 11.
TEST_F(CalculatorDialogsTest, GridsGiveTheTableItsShape) {
  // A contingency grid of 15 rows by 8 columns with index row * 8 + column, so cells 0 to 2 and 8
  // to 10 fill a 2 x 3 table.
  Texts table(15 * 8);
  for (const auto& [cell, text] : std::vector<std::pair<int, std::string>>{
           {0, "10"}, {1, "20"}, {2, "30"}, {8, "20"}, {9, "20"}, {10, "20"}})
    table[static_cast<std::size_t>(cell)] = text;
  ui.expectValues("Chi-Quadrat-Test, Kontingenztafel", table);
  ASSERT_TRUE(run(5030));
  EXPECT_TRUE(sheetHas("Tafel (2 x 3)"));
  EXPECT_TRUE(sheetHas("Chi-Quadrat = 5.333"));

  // Rows of lower limit, upper limit and count: class 0 to 10 with 4 cases and class 10 to 20 with
  // 6.
  Texts classes(15 * 3);
  for (const auto& [cell, text] : std::vector<std::pair<int, std::string>>{
           {0, "0"}, {1, "10"}, {2, "4"}, {3, "10"}, {4, "20"}, {5, "6"}})
    classes[static_cast<std::size_t>(cell)] = text;
  ui.expectValues(std::string("Kenngrößen aus klassierten Daten"_w), classes);
  ASSERT_TRUE(run(5630));
  EXPECT_TRUE(sheetHas("11"));
  EXPECT_TRUE(ui.allPlayed());
}

// 5620: the number of cases first, then the upper triangle; every cell of it must be given.
// Hand: r12 = 0.5, r13 = r23 = 0: r12.3 = 0.5, t = 0.5 * sqrt(17) / sqrt(0.75) = 2.380 on 17 d.f.
TEST_F(CalculatorDialogsTest, PartialCorrelationsTakeTheCasesAndTheTriangle) {
  // The correlation grid is 8 x 8 with index row * 8 + column; cells 1, 2 and 10 are r12, r13 and
  // r23 of the upper triangle.
  Texts matrix(8 * 8);
  matrix[1] = "0.5";
  matrix[2] = "0";
  // The first dialog takes the number of cases, 20, and leaves its second field empty.
  ui.expectValues("Partielle Korrelationskoeffizienten", Texts{"20", ""});
  ui.expectValues("Partielle Korrelationskoeffizienten", matrix);
  // r23 is missing, so the run names that cell by its two variables; the script then answers both
  // dialogs again, this time with r23 given.
  ui.expectError("2. / 3.:\r\n\r\n   Bitte einen Wert eingeben");
  matrix[10] = "0";
  ui.expectValues("Partielle Korrelationskoeffizienten", Texts{"20", ""});
  ui.expectValues("Partielle Korrelationskoeffizienten", matrix);
  const auto texts = run(5620);
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->size(), 2u + 64u) << "both dialogs' texts, for a repetition";
  EXPECT_TRUE(sheetHas("2.380"));
  EXPECT_TRUE(ui.allPlayed());

  // The repetition shows both dialogs with those texts.
  ui.expectValues("Partielle Korrelationskoeffizienten", std::nullopt);
  // With the preset, the first dialog opens holding the earlier texts; ending it makes the run
  // return nothing.
  EXPECT_FALSE(run(5620, &*texts));
  EXPECT_EQ(ui.lastValuesShown(), (Texts{"20", ""}));
}

// The batch run judges a named value by the dialog's rule and gives the dialog's message.
TEST(CalculatorValueCheckTest, TheBatchValuesMeetTheDialogsRules) {
  // The arguments are the calculator code, the value's name and its text; the result is the
  // dialog's message, or empty when the value is accepted.
  EXPECT_EQ(CheckCalculatorValue(5240, "df2", "0"), std::string("Freiheitsgrade 2:\r\n\r\n   Wert  < 1"));
  EXPECT_EQ(CheckCalculatorValue(5430, "alpha", "1.5"),
            std::string("Alpha (leer: Einstellung):\r\n\r\n   Wert  >= 1"));
  EXPECT_EQ(CheckCalculatorValue(5260, "population", "2000000"),
            std::string("Grundgesamtheit N:\r\n\r\n   Wert  > 1000000"));
  // 12 degrees of freedom and a negative x both meet their rules, so no message is returned.
  EXPECT_FALSE(CheckCalculatorValue(5240, "df2", "12"));
  EXPECT_FALSE(CheckCalculatorValue(5220, "x", "-3.5"));
}

}  // namespace
}  // namespace veltrix
