// Data display (code 61) through the data pass: tables of 100 records, the limit of 20 tables, the
// record numbers counted over the whole file, and field texts shown as stored. Expected values are
// counted by hand from the fixtures.
#include "core/procedures/data_display.h"

#include <string>
#include <vector>

#include "core/base/win1252.h"
#include "tests/support/analysis_run_test.h"

namespace veltrix {
namespace {

// Records: N in columns 1..6, G in column 8, T (text) in 10..21.
std::string Record(int n, int group, const std::string& text = "abc") {
  std::string line(21, ' ');
  const std::string number = std::to_string(n);
  line.replace(6 - number.size(), number.size(), number);
  line[7] = static_cast<char>('0' + group);
  line.replace(9, text.size(), text);
  return line;
}

class DataDisplayTest : public test::AnalysisRunTest {
 protected:
  DataDisplayTest() : AnalysisRunTest("veltrix-da") {}
  void SetUp() override {
    AnalysisRunTest::SetUp();
    params.reset();
    params.putVariable(1, "N", 1, 6);
    params.putVariable(2, "G", 8, 1);
    params.putVariable(3, "T>", 10, 12);
    params.setVariableCount(3);
    defineGroups("G", 2);
  }
  bool display(const std::string& group) {
    return analyse(61, {{kVariableBox1, {"N", "T>"}}, {kGroupBox1, {group}}});
  }
};

TEST_F(DataDisplayTest, TablesOfAHundredRecords) {
  struct Case {
    int records;
    int tables;
    int lastRows;  // records in the last table
    std::string lastTab;
    std::string note;
  };
  const Case cases[] = {
      {100, 1, 100, "01HHHH1-100", ""},
      {101, 2, 1, "01HHHH101-101", ""},
      {2000, 20, 100, "01HHHH1901-2000", ""},
      {2001, 20, 100, "01HHHH1901-2000", std::string("Ausgabe unvollständig (> 2000 Fälle )"_w)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    tables.ClearTables();
    std::vector<std::string> records;
    for (int i = 1; i <= c.records; ++i) records.push_back(Record(i, 1));
    writeRecords(records);
    ASSERT_TRUE(display("1"));
    for (int t = 1; t <= c.tables; ++t) {
      ASSERT_NE(tables.table(t), nullptr) << t;
      // The note and the ratio of records stand on every table.
      EXPECT_EQ(tables.FetchTable(t).header.Note, c.note);
      EXPECT_EQ(tables.FetchTable(t).header.RightTitle[0],
                "(" + std::to_string(c.records) + "/" + std::to_string(c.records) + ")");
    }
    EXPECT_EQ(tables.table(c.tables + 1), nullptr);
    const FetchedTable last = tables.FetchTable(c.tables);
    EXPECT_EQ(last.header.Rows, c.lastRows + 1);
    EXPECT_EQ(tables.tabDef(c.tables), c.lastTab);
    EXPECT_EQ(tables.tabDef(1), c.records >= 100 ? "01HHHH1-100" : "");
  }
}

TEST_F(DataDisplayTest, RecordNumbersCountEveryRecordRead) {
  writeRecords({Record(10, 1), Record(20, 2), Record(30, 2), Record(40, 1, "@{~|x"), Record(50, 2)});
  ASSERT_TRUE(display("1"));
  const FetchedTable t = tables.FetchTable(1);
  ASSERT_EQ(t.header.Rows, 3);
  ASSERT_EQ(t.header.Cols, 3);
  EXPECT_EQ(cellOf(1, 1, 1), "DSNR");
  EXPECT_EQ(cellOf(1, 1, 2), "N");
  EXPECT_EQ(cellOf(1, 1, 3), "T>");
  EXPECT_EQ(cellOf(1, 2, 1), "1");
  EXPECT_EQ(cellOf(1, 3, 1), "4");
  EXPECT_EQ(cellOf(1, 3, 2), "40");
  // Mark characters in a field are shown as stored.
  EXPECT_EQ(cellOf(1, 3, 3), "@{~|x");
  EXPECT_EQ(t.header.RightTitle[0], "(2/5)");
  EXPECT_EQ(t.header.LeftTitle[0], "1: Gruppe 1");
  // Widths: the longer of field and name, plus 2.
  EXPECT_EQ(t.header.ColWidths[1], 8);
  EXPECT_EQ(t.header.ColWidths[2], 14);
}

TEST_F(DataDisplayTest, AnEmptyGroupSaysSo) {
  writeRecords({Record(1, 2), Record(2, 2)});
  ASSERT_TRUE(display("1"));
  const FetchedTable t = tables.FetchTable(1);
  EXPECT_EQ(t.header.Kind, 'A');
  ASSERT_FALSE(t.lines.empty());
  EXPECT_EQ(t.lines[0], std::string("Keine Fälle in dieser Gruppe"_w));
  EXPECT_EQ(tables.table(2), nullptr);
}

}  // namespace
}  // namespace veltrix
