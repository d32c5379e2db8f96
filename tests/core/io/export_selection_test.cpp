/*
 * Checks ExportSelectionModel, the two lists behind choosing variables to export. The left list
 * shows every variable padded so that its number sits in characters 41 to 44, and the chosen list
 * records variable numbers as they are taken, moved or removed. A limit on the chosen count shows
 * in the label and hides the All button, and both overflow and an empty accept beep.
 */
#include "core/io/export_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile/params.h"
#include "tests/support/recording_ui.h"

namespace veltrix {
namespace {

using test::RecordingUi;

class ExportSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    params.setVariableCount(3);
    params.putVariable(1, "ZETA", 1, 2);
    params.putVariable(2, "ALPHA", 3, 2);
    params.putVariable(3, "MID>", 5, 4);
  }
  RecordingUi ui;
  TParams params{ui};
};

TEST_F(ExportSelectionTest, EntriesCarryTheNumberInCharacters41To44) {
  ExportSelectionModel model(ui, params, "Teilmenge Variablen", kMaxVariables, false);
  EXPECT_EQ(model.caption(), "Teilmenge Variablen - Variablenauswahl");
  ASSERT_EQ(model.leftItems().size(), 3u);
  EXPECT_EQ(model.leftItems()[1], "ALPHA" + std::string(35, ' ') + "   2");
  model.setSorted(true);
  EXPECT_EQ(model.leftItems()[0].substr(0, 5), "ALPHA");
  EXPECT_EQ(model.leftItems()[2].substr(0, 4), "ZETA");
  // Indexes refer to the sorted list, where 2 is ZETA and 0 is ALPHA; they are taken in list
  // order, so variable 2 comes before variable 1.
  model.take({2, 0});  // ZETA, ALPHA in list order: ALPHA first
  model.take({0});     // ALPHA again: not twice
  EXPECT_EQ(model.chosenIndexes(), (std::vector<int>{2, 1}));
  EXPECT_EQ(model.moveDown(0), 1);
  EXPECT_EQ(model.chosenIndexes(), (std::vector<int>{1, 2}));
  EXPECT_EQ(model.moveDown(1), -1);
  EXPECT_EQ(model.moveUp(0), -1);
  EXPECT_EQ(ui.beeps, 2);
  model.remove({0});
  EXPECT_EQ(model.chosenIndexes(), (std::vector<int>{2}));
  model.takeAll();
  // takeAll adds the sorted list's entries that are not yet chosen: MID> (3), then ZETA (1).
  EXPECT_EQ(model.chosenIndexes(), (std::vector<int>{2, 3, 1}));
  EXPECT_TRUE(model.allButtonVisible());
  EXPECT_EQ(model.selectionLabel(), "Auswahl ");
}

TEST_F(ExportSelectionTest, ALimitShowsMaxAndBeeps) {
  ExportSelectionModel model(ui, params, "Export", 2, true);
  EXPECT_FALSE(model.allButtonVisible());
  EXPECT_EQ(model.selectionLabel(), "Auswahl (max. 2)");
  EXPECT_TRUE(model.delimiterVisible());
  EXPECT_FALSE(model.accept());
  EXPECT_EQ(ui.beeps, 1);
  model.take({0, 1, 2});
  EXPECT_EQ(model.chosenIndexes(), (std::vector<int>{1, 2}));
  EXPECT_EQ(ui.beeps, 2);
  EXPECT_TRUE(model.accept());
}

}  // namespace
}  // namespace veltrix
