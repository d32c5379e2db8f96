// The graph dialogs' models of the statistical parameters and the frequency tables, their work files,
// and the graph dialog object's file check.
#include "core/graphics/graph_dialogs.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/base/win1252.h"
#include "tests/support/recording_ui.h"

namespace veltrix {
namespace {

class GraphDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() / ("veltrix-graph-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }
  std::string file(const char* name) const { return (m_dir / name).string(); }

  // Two cells: A with mean 10, SD 2, min 6, max 15, median 9; B with mean 20, SD 4, min 12, max 30,
  // median 21; the box statistics by hand.
  static KGGraphData kg() {
    KGGraphData d;
    d.code = 11;
    d.typeMarks = "1121";
    d.title = "Stat. Kenngrößen : GROESSE"_w;
    d.axisTitle = "Gruppe:";
    d.labels = {"Standard", "Neu"};
    std::array<double, kGraphStatistics> a{}, b{};
    a.fill(std::nan(""));
    b.fill(std::nan(""));
    a[0] = 10, a[1] = 2, a[4] = 6, a[5] = 15, a[6] = 9, a[15] = 8, a[16] = 12, a[17] = 6, a[18] = 15;
    b[0] = 20, b[1] = 4, b[4] = 12, b[5] = 30, b[6] = 21, b[15] = 17, b[16] = 24, b[17] = 12, b[18] = 30;
    d.statistics = {a, b};
    return d;
  }

  std::string lastMessage() const { return m_ui.messages.empty() ? "" : m_ui.messages.back(); }

  test::RecordingUi m_ui;
  std::filesystem::path m_dir;
};

TEST_F(GraphDialogsTest, StatisticalParametersChoicesFollowTheGraphDefinition) {
  ASSERT_TRUE(WriteKGGraphFile(m_ui, file("kg.$$m"), kg()));
  KGGraphData read;
  ASSERT_TRUE(ReadKGGraphFile(m_ui, file("kg.$$m"), read));
  EXPECT_EQ(read.labels, (std::vector<std::string>{"Standard", "Neu"}));
  EXPECT_TRUE(std::isnan(read.statistics[0][2]));  // SEM missing stays missing
  KGPlotModel model(read);
  // "1121": all four offered, the third ("Punkte-Diagramm") preselected.
  EXPECT_EQ(model.offeredTypes(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(model.choices.type, 2);
  EXPECT_FALSE(model.rangeVisible());
  EXPECT_FALSE(model.connectVisible());
  model.choices.type = 3;
  EXPECT_TRUE(model.connectVisible());
  EXPECT_FALSE(model.valuesVisible());
  model.choices.connect = true;
  EXPECT_TRUE(model.valuesVisible());
  EXPECT_EQ(model.rangeCodes().front(), "010200");
  EXPECT_EQ(model.rangeCaptions().front(), "Mittelw.±SD"_w);
  EXPECT_EQ(model.rangeCaptions()[2], "Mittelw.±2*SD"_w);  // factor A 2
  // A definition without "2" preselects the first offered type; "0" leaves a type out.
  KGGraphData partial = kg();
  partial.typeMarks = "0101";
  KGPlotModel second(partial);
  EXPECT_EQ(second.offeredTypes(), (std::vector<int>{1, 3}));
  EXPECT_EQ(second.choices.type, 1);
}

TEST_F(GraphDialogsTest, MeanPlusMinusSdDrawsTheRangesAroundTheMeans) {
  KGPlotModel model(kg());
  model.choices.type = 0;
  model.choices.range = 0;  // mean +- SD: A 8..12, B 16..24
  TPic pic;
  model.build(pic);
  EXPECT_EQ(pic.layout.kind, kKindPointRange);
  ASSERT_EQ(pic.layout.seriesCount, 3);
  const auto y = [&pic](int series, int i) {
    const PicSeries& s = pic.layout.series[static_cast<std::size_t>(series)];
    return pic.value(s.yStart + i * s.yStep);
  };
  EXPECT_DOUBLE_EQ(y(0, 0), 10);
  EXPECT_DOUBLE_EQ(y(1, 0), 8);
  EXPECT_DOUBLE_EQ(y(2, 0), 12);
  EXPECT_DOUBLE_EQ(y(1, 1), 16);
  EXPECT_DOUBLE_EQ(y(2, 1), 24);
  // y axis over 8..24: 7.84..24.16, R = 16.32, s = 10 -> 5; start 5, n = 4: 5..25.
  EXPECT_DOUBLE_EQ(pic.layout.world[2], 5);
  EXPECT_DOUBLE_EQ(pic.layout.world[3], 25);
  EXPECT_EQ(pic.layout.x.texts[1], "Neu");
  // The box plot: whisker, box edges and median per group, means connected on request.
  model.choices.type = 3;
  model.choices.connect = true;
  model.build(pic);
  EXPECT_EQ(pic.layout.kind, kKindBoxWhisker);
  EXPECT_EQ(pic.layout.seriesCount, 6);
  EXPECT_DOUBLE_EQ(y(0, 1), 12);  // lower whisker of B
  EXPECT_DOUBLE_EQ(y(3, 0), 12);  // upper box edge of A
  EXPECT_DOUBLE_EQ(y(5, 1), 20);  // the mean of B
  model.choices.values = 1;
  model.build(pic);
  EXPECT_DOUBLE_EQ(y(5, 1), 21);  // the median of B
}

TEST_F(GraphDialogsTest, FrequencyTablesGiveTheChosenTransformation) {
  // 2 x 2 counts 10 30 / 20 40 with totals: rows 40, 60; columns 30, 70; N 100.
  HFGraphData d;
  d.code = 31;
  d.rows = 2;
  d.cols = 2;
  d.tables = {0, 1, 2, 11, 22, 10, 20, 3};
  d.rowLabels = {"jung", "alt"};
  d.colLabels = {"Standard", "Neu"};
  d.counts = {10, 30, 40, 20, 40, 60, 30, 70, 100};
  ASSERT_TRUE(WriteHFGraphFile(m_ui, file("hf.$$m"), d));
  HFGraphData read;
  ASSERT_TRUE(ReadHFGraphFile(m_ui, file("hf.$$m"), read));
  EXPECT_EQ(read.tables, d.tables);
  EXPECT_EQ(read.counts, d.counts);
  HFPlotModel model(read);
  EXPECT_EQ(model.offered(), (std::vector<std::string>{"Standard", "Neu", "GESAMT"}));
  EXPECT_EQ(model.selectionCaption(), "Auswahl (max. 6) :");
  // By hand: column % of (alt, Neu) = 40 / 70; row % of (jung, Neu) = 30 / 40; expected (jung,
  // Standard) = 40 * 30 / 100; cumulated down: 10 / 30 + 20 / 30 = 100; across: 10 + 30.
  EXPECT_NEAR(model.value(1, 1, 1), 4000.0 / 70, 1e-12);
  EXPECT_NEAR(model.value(2, 0, 1), 75, 1e-12);
  EXPECT_NEAR(model.value(3, 0, 0), 12, 1e-12);
  EXPECT_NEAR(model.value(11, 1, 0), 100, 1e-12);
  EXPECT_NEAR(model.value(20, 0, 1), 40, 1e-12);
  // An empty selection is refused with the dialog's message.
  EXPECT_FALSE(model.check(m_ui));
  EXPECT_EQ(lastMessage(), "error: " + std::string("Keine Zeilen/Spalten ausgewählt!"_w));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(model.select(i));
  EXPECT_FALSE(model.select(0));  // already chosen
  model.choices.table = 3;        // "Sp.-%, kum."
  TPic pic;
  model.build(pic);
  EXPECT_EQ(pic.layout.kind, kKindLines);
  EXPECT_EQ(pic.layout.legend[1], "Neu-kum.");
  EXPECT_EQ(pic.layout.seriesCount, 3);
}

TEST_F(GraphDialogsTest, DamagedOrMissingWorkFilesAreRefusedByName) {
  TGrafDlg dialog;
  dialog.files = {file("a.$$m"), "", file("b.$$m"), ""};
  std::ofstream(file("a.$$m")) << "x";
  EXPECT_FALSE(dialog.checkFiles(m_ui));
  EXPECT_EQ(lastMessage(), "error: Fehlender Graphik-File " + file("b.$$m"));
  // A short file, and a matrix claiming 32 rows.
  KGGraphData data;
  EXPECT_FALSE(ReadKGGraphFile(m_ui, file("a.$$m"), data));
  EXPECT_NE(lastMessage().find(file("a.$$m")), std::string::npos);
  ASSERT_TRUE(WriteKGGraphFile(m_ui, file("kg.$$m"), kg()));
  {
    std::fstream f(file("kg.$$m"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(128);
    f.put(32);
  }
  EXPECT_FALSE(ReadKGGraphFile(m_ui, file("kg.$$m"), data));
  // A frequency file read as statistical parameters is refused, too.
  HFGraphData hf;
  EXPECT_FALSE(ReadHFGraphFile(m_ui, file("kg.$$m"), hf));
  EXPECT_EQ(GraphCodeOf(13), "1");
  EXPECT_EQ(GraphCodeOf(34), "4");
  EXPECT_EQ(GraphCodeOf(61), "");
}

}  // namespace
}  // namespace veltrix
