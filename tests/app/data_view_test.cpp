/*
 * Exercises the data view window on files written into a fresh temporary directory for each test,
 * using a three-variable structure and records of a fixed layout. Each test builds TParams on a
 * QtUi, writes the records, calls showFile and reads back what the model, the group chooser, the
 * variables tab and the summary show. cleanup has the ModalGuard confirm that no modal box was
 * left open. The million-record test also shows and scrolls the window, so it needs a platform
 * that exposes windows.
 */
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <memory>

#include "app/datafile/data_view_window.h"
#include "app/shell/qt_text.h"
#include "app/shell/qt_ui.h"
#include "core/datafile/params.h"
#include "core/groups/group_language.h"
#include "tests/app/modal_guard.h"

using namespace veltrix;

class DataViewTest : public QObject {
  Q_OBJECT

 private:
  test::ModalGuard m_guard;
  QtUi m_ui;
  std::unique_ptr<QTemporaryDir> m_dir;

  // Paths go through fromQPath, so the file system's bytes reach the core unchanged.
  std::string path(const char* name) const { return fromQPath(m_dir->filePath(QString::fromLatin1(name))); }

  // NR (1..7), GESCHL (8..8), NAME> (9..18).
  void structure(TParams& params) {
    params.putVariable(1, "NR", 1, 7);
    params.putVariable(2, "GESCHL", 8, 1);
    params.putVariable(3, "NAME>", 9, 10);
    params.setVariableCount(3);
  }

  // Record r: NR = r, GESCHL = 1 for odd r and 2 for even r, NAME = "N" + r.
  static QByteArray records(int count) {
    QByteArray bytes;
    bytes.reserve(count * 24);
    char line[40];
    for (int r = 1; r <= count; ++r) {
      // For r = 5 the line is 1, then 5 right-aligned in seven places, then 1 for odd, then N5 and
      // CR LF; the lines grow with r, to 19 bytes at one million.
      const int n = std::snprintf(line, sizeof line, "1%7d%dN%d\r\n", r, r % 2 == 1 ? 1 : 2, r);
      bytes.append(line, n);
    }
    return bytes + "\x1a";
  }

  void write(const std::string& file, const QByteArray& bytes) {
    QFile out(toQPath(file));
    // QVERIFY and QCOMPARE return only from this helper, so a failed write does not by itself stop
    // the calling test.
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(bytes), bytes.size());
  }

  static QString cell(const TDataViewForm& view, int row, int column) {
    // The cell's text under the default display role.
    return view.model()->data(view.model()->index(row, column)).toString();
  }

 private slots:
  void init() {
    // A new directory for each test; replacing the pointer destroys the previous QTemporaryDir,
    // which removes its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
  }
  void cleanup() { m_guard.verifyClean(); }

  void aMillionRecordsOpenAndScrollToTheLast() {
    TParams params(m_ui);
    structure(params);
    const std::string file = path("gross.dt1");
    // Up to 19 bytes a record, so the file is far larger than the index the last check allows.
    write(file, records(1000000));
    TDataViewForm view;
    view.resize(800, 600);
    view.show();
    // The window must be exposed before scrolling, so the viewport has its real height.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.showFile(params, file);
    QCOMPARE(view.model()->rowCount(), 1000000);
    QCOMPARE(view.model()->columnCount(), 3);
    view.table()->scrollToBottom();
    QCoreApplication::processEvents();
    // The row two pixels above the viewport's bottom edge is the last visible row; after
    // scrollToBottom it must be the last record's row, 999999.
    const int lastRow = view.table()->rowAt(view.table()->viewport()->height() - 2);
    QCOMPARE(lastRow, 999999);
    QCOMPARE(view.model()->headerData(lastRow, Qt::Vertical).toString(), QStringLiteral("1000000"));
    QCOMPARE(cell(view, lastRow, 0), QStringLiteral("1000000"));
    // Record 1000000 is even, so GESCHL is 2.
    QCOMPARE(cell(view, lastRow, 1), QStringLiteral("2"));
    QCOMPARE(cell(view, lastRow, 2), QStringLiteral("N1000000"));
    QCOMPARE(cell(view, 0, 2), QStringLiteral("N1"));
    // Numbers to the right, texts to the left; position, length and kind in the header's tool tip.
    QCOMPARE(view.model()->data(view.model()->index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                 Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
    QCOMPARE(view.model()->data(view.model()->index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                 Qt::AlignHorizontal_Mask,
             Qt::AlignLeft);
    QCOMPARE(view.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("NR"));
    QCOMPARE(view.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("NAME>"));
    QCOMPARE(view.model()->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("9.10 Text"));
    QCOMPARE(view.model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("8.1 Zahl"));
    // The index holds eight bytes a record; the file itself is not kept in memory.
    QVERIFY(view.model()->recordIndex().indexBytes() < 9u * 1000000u);
  }

  void theGroupChooserShowsTheMembersOnly() {
    TParams params(m_ui);
    structure(params);
    // The condition picks GESCHL 2, which records() gives to the even records.
    const GroupCompileResult group = CompileGroupDefinition(params, {"GESCHL : 2"}, "Frauen", "F");
    QVERIFY2(group.ok, group.message.c_str());
    // Stored as group 3, which the chooser lists with its number after the entry at index 0.
    params.putGroup(3, group.record);
    const std::string file = path("klein.dt1");
    write(file, records(9));
    TDataViewForm view;
    view.showFile(params, file);
    QCOMPARE(view.groupChooser()->count(), 2);
    QCOMPARE(view.groupChooser()->itemText(1), QStringLiteral("3: Frauen"));
    view.groupChooser()->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, since Qt emits it only on user interaction,
    // so the test emits it.
    emit view.groupChooser()->activated(1);
    // Records 2, 4, 6, 8 by hand.
    QCOMPARE(view.model()->rowCount(), 4);
    QStringList numbers;
    for (int row = 0; row < 4; ++row) numbers << view.model()->headerData(row, Qt::Vertical).toString();
    QCOMPARE(numbers, QStringList({"2", "4", "6", "8"}));
    QCOMPARE(cell(view, 3, 2), QStringLiteral("N8"));
    // rowOfRecord maps a record number to its row among the shown members, and gives -1 for a
    // record outside the group.
    QCOMPARE(view.model()->rowOfRecord(6), 2);
    QCOMPARE(view.model()->rowOfRecord(5), -1);
    // A double click asks for data entry at the record of the row.
    std::int64_t asked = 0;
    connect(&view, &TDataViewForm::entryRequested, [&](std::int64_t number) { asked = number; });
    emit view.table()->doubleClicked(view.model()->index(2, 1));
    // Row 2 of the group holds record 6, so the request carries the record number, not the row.
    QCOMPARE(asked, 6);
    // The group stays chosen when the file is shown again after a change.
    write(file, records(12));
    // Twelve records hold six even ones, the last being 12.
    view.refreshIfChanged(params);
    QCOMPARE(view.model()->rowCount(), 6);
    QCOMPARE(view.model()->headerData(5, Qt::Vertical).toString(), QStringLiteral("12"));
  }

  void theVariablesTabListsTheStructure() {
    TParams params(m_ui);
    structure(params);
    const std::string file = path("klein.dt1");
    write(file, records(3));
    TDataViewForm view;
    view.showFile(params, file);
    QCOMPARE(view.tabs()->tabText(1), QStringLiteral("Variablen"));
    QTableWidget* table = view.variableTable();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(2, 0)->text(), QStringLiteral("NAME>"));
    QCOMPARE(table->item(2, 1)->text(), QStringLiteral("9"));
    QCOMPARE(table->item(2, 2)->text(), QStringLiteral("10"));
    QCOMPARE(table->item(2, 3)->text(), QStringLiteral("Text"));
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("Zahl"));
  }

  void aFileThatCannotBeReadShowsWhy() {
    TParams params(m_ui);
    structure(params);
    TDataViewForm view;
    // No file is written here, so reading fails, the model stays empty and the summary names the
    // file.
    view.showFile(params, path("fehlt.dt1"));
    QCOMPARE(view.model()->rowCount(), 0);
    QVERIFY(view.summary()->text().contains(QStringLiteral("fehlt.dt1")));
  }
};

QTEST_MAIN(DataViewTest)
#include "data_view_test.moc"
