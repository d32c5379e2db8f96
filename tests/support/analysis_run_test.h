// A fixture for running one analysis code through the data pass on a small statistics file: the
// parameter object, the selection as a user fills it, the run's work files and significance levels for
// the tools that read a result back, and the plain text of the result's cells. TestUi is the Ui of the
// run (a RecordingUi or one derived from it that answers the dialogs a family asks).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/analysis/descriptors.h"
#include "core/analysis/selection_slots.h"
#include "core/analysis/variable_selection.h"
#include "core/datafile/params.h"
#include "core/groups/group_language.h"
#include "core/output/plain_text.h"
#include "core/output/table_layout.h"
#include "core/procedures/families.h"
#include "core/stats/significance.h"
#include "core/stats/text_helpers.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_dir_test.h"

namespace veltrix::test {

template <class TestUi>
class AnalysisRunTestWith : public TempDirTest {
 protected:
  explicit AnalysisRunTestWith(const char* prefix) : TempDirTest(prefix), params(ui) {}

  // Group g (1..count) holds the records whose variable holds g.
  void defineGroups(const std::string& variable, int count) {
    for (int g = 1; g <= count; ++g) {
      const GroupCompileResult r =
          CompileGroupDefinition(params, {variable + " : " + std::to_string(g)},
                                 "Gruppe " + std::to_string(g), "G" + std::to_string(g));
      ASSERT_TRUE(r.ok) << r.message;
      params.putGroup(g, r.record);
    }
  }

  // Writes the records (each a line after the record mark "1") as the file s.dt1.
  void writeRecords(const std::vector<std::string>& records) {
    std::string content;
    for (const std::string& r : records) content += "1" + r + "\r\n";
    writeBytes(path("s.dt1"), content);
  }

  bool analyse(int code, const std::vector<std::pair<int, std::vector<std::string>>>& boxes) {
    const PreparedAnalysis prepared = PrepareDescriptor(code);
    VariableSelectionModel model(ui, params, code, prepared.descriptor, prepared.title);
    for (const auto& [box, items] : boxes) EXPECT_EQ(model.setEntries(box, items), "");
    if (!model.accept()) return false;
    AnalysisContext context(ui, params, tables, code);
    UseFileSettings(context, params.settings());
    for (std::size_t i = 0; i < 5; ++i) context.workFiles[i] = path("work" + std::to_string(i));
    workFiles = context.workFiles;
    levels = context.significance;
    return RunAnalysisPass(context, path("s.dt1"), prepared.title).ok;
  }

  // The plain text of a grid cell, blanks trimmed.
  std::string cellOf(int table, int row, int col) const {
    const FetchedTable t = tables.FetchTable(table);
    const int width = col <= static_cast<int>(t.grid.colWidths.size())
                          ? t.grid.colWidths[static_cast<std::size_t>(col - 1)]
                          : 40;
    return TrimBlanks(PlainTextField(t.grid.cell(row, col), width), 0);
  }

  // Every text of every table of the result (lines, and cells as plain text), for checks that hold
  // for the whole result.
  std::vector<std::string> allTexts() const {
    std::vector<std::string> texts;
    for (int n = 1; n <= 26; ++n) {
      if (tables.table(n) == nullptr) continue;
      const FetchedTable t = tables.FetchTable(n);
      for (const std::string& line : t.lines) texts.push_back(PlainTextField(line, 100));
      if (t.header.Kind != 'B') continue;
      for (int row = 1; row <= t.grid.rows; ++row)
        for (int col = 1; col <= t.grid.cols; ++col)
          texts.push_back(
              PlainTextField(t.grid.cell(row, col), t.grid.colWidths[static_cast<std::size_t>(col - 1)]));
    }
    return texts;
  }

  TestUi ui;
  TParams params;
  TTMnX tables;
  std::array<std::string, 5> workFiles;
  SignificanceLevels levels;
};

class AnalysisRunTest : public AnalysisRunTestWith<RecordingUi> {
 protected:
  using AnalysisRunTestWith::AnalysisRunTestWith;
};

}  // namespace veltrix::test
