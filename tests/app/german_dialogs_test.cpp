// Qt's standard dialogs in German: the translation is loaded, the file dialog's labels are German and
// show no "&", and "Drucker einrichten" opens the page setup.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/shell/file_dialog_frame.h"
#include "app/shell/german_translations.h"
#include "app/shell/main_window.h"
#include "app/shell/qt_text.h"
#include "app/shell/qt_ui.h"
#include "core/base/ui.h"
#include "tests/app/modal_guard.h"

using namespace veltrix;

class GermanDialogsTest : public QObject {
  Q_OBJECT

 private:
  // Answers modal dialogs announced by the tests; cleanup calls verifyClean after each test.
  test::ModalGuard m_guard;

 private slots:
  // Runs once before all tests, so every test sees Qt's German texts. The failure message names
  // the translation file the install must find.
  void initTestCase() { QVERIFY2(InstallGermanTranslations(*QCoreApplication::instance()), "qtbase_de.qm"); }
  void cleanup() { m_guard.verifyClean(); }

  void qtsOwnTextsAreGerman() {
    // Translates in Qt's own QFileDialog context, so this checks Qt's catalogue rather than the
    // program's texts.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Back"), QString::fromUtf8("Zurück"));
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    // Buttons keep the "&" as a mnemonic marker; only labels must show none.
    QCOMPARE(box.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Ja"));
  }

  void theFileDialogsLabelsAreGermanWithoutAmpersands() {
    QtUi ui;
    QTemporaryDir dir;
    FileRequest request;
    request.title = "Datei";
    // The dialog starts in an empty temporary directory, so no file entries are listed.
    request.initialDirectory = fromQPath(dir.path());
    request.modes = "RC";
    request.filter = "Statistikdateien (*.dt*)|*.dt*";
    TDlgFFrame dialog(nullptr, ui, request, {});
    dialog.show();
    QCOMPARE(dialog.labelText(QFileDialog::LookIn), QStringLiteral("Suchen in:"));
    QCOMPARE(dialog.labelText(QFileDialog::FileName), QStringLiteral("Dateiname:"));
    QCOMPARE(dialog.labelText(QFileDialog::FileType), QStringLiteral("Dateityp:"));
    // Every label the dialog shows, its own and Qt's: German, and no "&" shown as a character.
    QStringList shown;
    // Looks at every label in the dialog's widget tree, whether created by the dialog frame or by
    // Qt's file dialog.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
      // Hidden and empty labels are skipped, so only text the user can see is checked for "&".
      if (!label->isVisible() || label->text().isEmpty()) continue;
      shown << label->text();
      QVERIFY2(!label->text().contains(QLatin1Char('&')), qPrintable(label->text()));
    }
    QVERIFY2(shown.contains(QStringLiteral("Suchen in:")), qPrintable(shown.join(QLatin1Char('|'))));
    // A tool tip of Qt's own buttons in German.
    QStringList tips;
    // Collects the tool tips of every child widget, empty ones included; contains then needs an
    // exact match of "Zurück".
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) tips << widget->toolTip();
    QVERIFY2(tips.contains(QString::fromUtf8("Zurück")), qPrintable(tips.join(QLatin1Char('|'))));
    dialog.reject();
  }

  void printerSetupOpensThePageSetup() {
    QTemporaryDir programDir;
    StartupEnvironment env;
    // Only the executable path and screen size are set; the remaining environment fields keep
    // their defaults.
    env.executablePath = fromQPath(programDir.filePath(QStringLiteral("veltrix")));
    env.screenWidth = 1280;
    env.screenHeight = 800;
    TMainForm window(env);
    window.show();
    QString title;
    // The page setup dialog is captured for its title and rejected, so no printer settings change.
    m_guard.onNext<QPageSetupDialog>([&](QPageSetupDialog* dialog) {
      title = dialog->windowTitle();
      dialog->reject();
    });
    // The printer setup command is reached through its action name, as the menu would trigger it.
    window.actionNamed("PrnInst")->trigger();
    QVERIFY(m_guard.allAnswered());
    QCOMPARE(title, QStringLiteral("Drucker einrichten"));
    m_guard.answerNextMessageBox(QStringLiteral("Ja"));
    window.close();
  }
};

QTEST_MAIN(GermanDialogsTest)
#include "german_dialogs_test.moc"
