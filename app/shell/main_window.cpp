/*
 * The main window: a multiple-document area with table and graph windows, an optional data view, a
 * start page behind them, a results dock, menus built from the menu table, and a toolbar with a
 * result-tool panel. Menu commands go to CommandDispatcher::choose, which calls back into the
 * owners registered in registerOwners; after a command, the onChange callback resets the result
 * windows and refreshes the start page and data view. The constructor builds the program state,
 * menus and toolbar, and startUp, which runs once on the first show, creates the document windows
 * and wires printing. Printed output goes through the print manager into a DeferredPrintSink,
 * whose job is finished at file changes, form feeds, automatic printing and exit.
 */
#include "app/shell/main_window.h"
#include "app/graphics/graph_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <cstring>
#include <utility>
#include <vector>

#include "app/analysis/selection_dialog.h"
#include "app/datafile/data_view_window.h"
#include "app/datafile/structure_dialogs.h"
#include "app/directtests/error_levels_dialog.h"
#include "app/entry/entry_check_dialog.h"
#include "app/entry/input_dialog.h"
#include "app/groups/group_management_dialog.h"
#include "app/io/export_dialog.h"
#include "app/manip/manip_editor_dialog.h"
#include "app/output/copy_file_dialog.h"
#include "app/output/deferred_print_sink.h"
#include "app/output/qt_print_sink.h"
#include "app/output/results_list.h"
#include "app/output/table_window.h"
#include "app/shell/help_window.h"
#include "app/shell/qt_canvas.h"
#include "app/shell/qt_text.h"
#include "app/shell/qt_ui.h"
#include "app/shell/start_page.h"
#include "app/shell/text_options_dialog.h"
#include "core/analysis/variable_selection.h"
#include "core/datafile/file_lock.h"
#include "core/directtests/calculator_dialogs.h"
#include "core/directtests/direct_tests.h"
#include "core/directtests/error_levels.h"
#include "core/entry/entry_checks.h"
#include "core/io/export_selection.h"
#include "core/output/print_manager.h"
#include "core/output/protocol_file.h"
#include "core/output/table_layout.h"
#include "core/procedures/families.h"
#include "core/shell/analysis_command.h"
#include "core/shell/entry_command.h"
#include "core/shell/file_opening.h"
#include "core/shell/io_commands.h"
#include "core/shell/manip_command.h"
#include "core/shell/recent_files.h"
#include "core/shell/settings_command.h"
#include "core/shell/sort_command.h"
#include "core/shell/structure_command.h"
#include "core/shell/sys_params.h"

namespace veltrix {
namespace {

// Besides the button size, this is the unit given to LayOutResultTools, and it sets the panel
// height (plus 4 for the 2-pixel top offset used in showResultTools).
constexpr int kToolButtonWidth = 26;
// A dynamic property marking the table and graph sub-windows; helpButtonNumber reads it to choose
// the help context.
constexpr const char* kTagProperty = "veltrixTag";

// The sample study to offer: the copy in the configuration folder's "data" (made at the first start),
// else the installed one; "" when there is none.
std::string SampleStudyFile(const GlobalState& state, const StartupEnvironment& environment) {
  const QString copy = toQPath(state.configDirectory) + QStringLiteral("/data/studie.dt1");
  // isFile makes a folder of that name not count as a copy.
  if (QFileInfo(copy).isFile()) return fromQPath(copy);
  return environment.sampleStudy;
}

QString cssColour(Color colour) {
  // QColor::name gives the "#rrggbb" form that the style sheets in applyColours expect.
  return QtCanvas::toQColor(colour).name();
}

}  // namespace

TMainForm::TMainForm(StartupEnvironment environment, QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<QtUi>(this)), m_environment(std::move(environment)) {
  // The order matters: GlobalState is built on the Ui created in the member initialiser, and the
  // dispatcher is built on the state.
  m_state = std::make_unique<GlobalState>(*m_ui);
  m_dispatcher = std::make_unique<CommandDispatcher>(*m_state);
  m_ui->setHelpHandler([this](int number) { helpWindow().showTopic(number, *m_ui); });

  m_mdi = new QMdiArea(this);
  setCentralWidget(m_mdi);
  statusBar()->show();
  // The menus must exist before registerOwners and before hideResultTools, which look actions up
  // by name, and the toolbar must exist before applyColours finds "ButtonBar".
  buildMenus();
  buildToolBar();
  registerOwners();

  // The program-wide state: companion files, data path, system parameters.
  BuildProgramState(*m_state, m_environment);
  // A 1×1 image gives the system parameters a painting surface to apply to before any window has
  // been shown.
  QImage measure(1, 1, QImage::Format_RGB32);
  QtCanvas canvas(&measure);
  m_state->sysParams->apply(canvas);
  setWindowTitle(toQString(m_state->baseName));
  applyColours();
  if (QAction* automatic = actionNamed("OptDrAuto"))
    automatic->setChecked(!m_state->sysParams->printSaveAutomaticOff());
  resize(1000, 700);
}

TMainForm::~TMainForm() = default;

THelpWindow& TMainForm::helpWindow() {
  // It is created on first use with this as parent, so Qt deletes it together with the main
  // window.
  if (!m_help) m_help = new THelpWindow(this);
  return *m_help;
}

void TMainForm::startUp() {
  // showEvent calls this again on every show, for example after a restore from minimised; the flag
  // makes the setup run once.
  if (m_started) return;
  m_started = true;
  hideResultTools();
  // A placeholder stands in for the table form, which needs the table manager, and that manager
  // exists only after FinishStartup.
  m_tableWindow = m_mdi->addSubWindow(new QWidget);
  m_tableWindow->setWindowTitle(QStringLiteral("Tabellen"));
  m_tableWindow->setProperty(kTagProperty, kTableTag);
  m_graphForm = new TGrfForm(*m_state, [this](int topic) { helpWindow().showTopic(topic, *m_ui); });
  m_graphWindow = m_mdi->addSubWindow(m_graphForm);
  m_graphWindow->setWindowTitle(QStringLiteral("Graphik"));
  m_graphWindow->setProperty(kTagProperty, kGraphTag);
  // Each document window brings its own result tools: a shown graph "1101", the tables theirs with the
  // switch to the graph while one is shown.
  connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
    if (window == nullptr) return;
    // Nothing is hidden here when another window becomes active; the tools change only for a shown
    // graph, or for shown tables while a graph is also showing.
    if (window == m_graphWindow && m_graphForm->showing()) showResultTools("1101");
    if (window == m_tableWindow && m_tableForm && m_tableForm->shown() && m_graphForm->showing())
      showResultTools(TTabForm::activationToolFlags(m_tableForm->toolFlags(), true));
  });
  // At this point m_tableForm is still null, so this only hides the tools and minimises the two
  // new windows.
  resetResultWindows();
  FinishStartup(*m_state, m_environment);

  // The table window shows the table manager's result; the manager exists from here on.
  m_tableForm = new TTabForm(*m_state->tables, *m_state->sysParams);
  QWidget* placeholder = m_tableWindow->widget();
  m_tableWindow->setWidget(m_tableForm);  // hands the old widget back without deleting it
  // Because setWidget does not delete it, the placeholder is deleted here by hand.
  delete placeholder;
  connect(m_tableForm, &TTabForm::resultToolsChanged, this,
          [this](const std::string& flags) { showResultTools(flags); });
  connect(m_tableForm, &TTabForm::extraActionRequested, this, [this](int action) {
    if (!m_state->ui.flags().ready) return;
    if (RunExtraAction(*m_state, action)) showTables();
  });
  connect(m_tableForm, &TTabForm::helpTopicChanged, this,
          [this](int topic) { m_state->tableHelpContext = topic; });
  // Tables printed from the window go into the printer buffer; its pages reach the printer chosen in
  // the print dialog when the buffer prints.
  setPrinterChooser([this](QPrinter& printer) {
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Drucken"));
    return dialog.exec() == QDialog::Accepted;
  });
  // Window printing goes around the buffer: buffered output is flushed and its job finished, the
  // manager is pointed at the given sink for this one table, and then the deferred sink is put
  // back.
  m_tableForm->setPrintHandler([this](PrintSink& sink) {
    TPrnManager& printer = *m_state->printer;
    printer.Flush();
    m_printSink->finishJob();
    printer.setPrintSink(&sink);
    printer.setPrinterFont(m_state->sysParams->printerFont());
    printer.setPrintingMode(true);
    m_tableForm->PrintTable(printer);
    printer.Flush();
    printer.setPrintSink(m_printSink.get());
    return true;
  });
  // The protocol file is chosen from the ten names of the file's folder.
  m_state->printer->setCopyFileChooser([this](CopyFileChoice& choice) {
    TSCopyDlg dialog(choice, *m_ui, this);
    return dialog.exec() == QDialog::Accepted;
  });
  // The caption is set only after FinishStartup, because m_state->titleWord is read from there.
  m_ui->setTitle(m_state->titleWord);
  updateTitle();
  updateStructureEntry();

  // The start page lies behind the document windows, filling the work area.
  m_startPage = new TStartPage(m_mdi->viewport());
  connect(m_startPage, &TStartPage::linkActivated, this, [this](const QString& key) { startLink(key); });
  updateRecentFiles();
  refreshStartPage();

  // The results list beside the work area, shown with the first result.
  auto* dock = new QDockWidget(QStringLiteral("Ergebnisse"), this);
  dock->setObjectName(QStringLiteral("ResultsDock"));
  m_results = new TResultsList(dock);
  dock->setWidget(m_results);
  addDockWidget(Qt::RightDockWidgetArea, dock);
  // The dock stays hidden until showTables stores the first non-empty result.
  dock->hide();
  connect(m_results, &TResultsList::resultChosen, this, [this](int i) { showEarlierResult(i); });
}

void TMainForm::showEarlierResult(int i) {
  if (!m_results || i < 0 || i >= m_results->count() || !m_state->ui.flags().ready) return;
  // Only the newest result has its work files; an older one comes back as tables.
  RestoreResult(m_results->result(i), *m_state->tables, i == m_results->count() - 1);
  // The flag stops showTables from adding the restored result to the list a second time; it is
  // cleared at once afterwards.
  m_showingEarlierResult = true;
  showTables();
  m_showingEarlierResult = false;
}

void TMainForm::refreshStartPage() {
  if (!m_startPage) return;
  // With a study open, the page shows its summary; without one, it shows the recent files and the
  // sample study, if any.
  if (m_state->fileSelected())
    m_startPage->showStudy(
        SummariseStudy(m_state->currentFile, m_state->displayName, m_state->params->variableCount()));
  else
    m_startPage->showNoStudy(m_recentFiles, SampleStudyFile(*m_state, m_environment));
}

void TMainForm::updateRecentFiles() {
  // RememberCurrentFile returns the list the menu shows; actions beyond its length are hidden.
  m_recentFiles = RememberCurrentFile(*m_state);
  for (std::size_t i = 0; i < m_recentActions.size(); ++i) {
    QAction* recent = m_recentActions[i];
    recent->setVisible(i < m_recentFiles.size());
    if (i >= m_recentFiles.size()) continue;
    const QString name = toQPath(m_recentFiles[i]);
    // The number is the mnemonic, and each "&" in a file name is doubled so it is not read as one.
    // For example, the second entry "a&b.dt1" becomes "&2 a&&b.dt1".
    recent->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(name).fileName().replace('&', "&&")));
    recent->setStatusTip(name);
    recent->setToolTip(name);
  }
  if (m_recentSeparator) m_recentSeparator->setVisible(!m_recentFiles.empty());
}

void TMainForm::openNamedFile(const std::string& name) {
  if (!m_state->ui.flags().ready) return;
  statusBar()->clearMessage();
  // These are the same steps as the ChooseFile owner, but with a given name instead of a file
  // dialog.
  OpenChosenStatisticsFile(*m_state, name, [this] { resetResultWindows(); });
  if (m_printSink) m_printSink->finishJob();
  updateTitle();
  updateStructureEntry();
  updateRecentFiles();
  refreshStartPage();
  if (m_dataView) {
    if (m_state->fileSelected())
      m_dataView->showFile(*m_state->params, m_state->currentFile);
    else
      m_dataView->clear();
  }
}

void TMainForm::startLink(const QString& key) {
  // Start-page links only trigger actions that are enabled, so a link to a disabled command does
  // nothing.
  const auto trigger = [](QAction* action) {
    if (action && action->isEnabled()) action->trigger();
  };
  // The cast makes the bool result fit the void return.
  if (key == QLatin1String(TStartPage::kDataView)) return (void)showDataView();
  if (key == QLatin1String(TStartPage::kDataEntry)) return trigger(action(MenuHandler::Datei, 1200));
  if (key == QLatin1String(TStartPage::kAnalysis)) return trigger(action(MenuHandler::Analyse, 11));
  if (key == QLatin1String(TStartPage::kImport)) return trigger(action(MenuHandler::Datei, 1620));
  if (key == QLatin1String(TStartPage::kHelp)) return trigger(actionNamed("HelpContents"));
  if (key == QLatin1String(TStartPage::kOpen) || key == QLatin1String(TStartPage::kCreate))
    return trigger(action(MenuHandler::Open, 1100));
  if (key == QLatin1String(TStartPage::kSample)) {
    const std::string sample = SampleStudyFile(*m_state, m_environment);
    if (!sample.empty()) openNamedFile(sample);
    return;
  }
  if (key.startsWith(QLatin1String(TStartPage::kRecent))) {
    bool ok = false;
    // The text after the prefix is the index into m_recentFiles, so the prefix followed by "2"
    // opens the third file. Text that is not a number, or is out of range, is ignored.
    const int i = key.mid(static_cast<int>(std::strlen(TStartPage::kRecent))).toInt(&ok);
    if (ok && i >= 0 && static_cast<std::size_t>(i) < m_recentFiles.size())
      openNamedFile(m_recentFiles[static_cast<std::size_t>(i)]);
  }
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  startUp();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // Once closing has begun, further close requests are accepted without asking again.
  if (m_closing) return event->accept();
  // In unattended mode MayClose is skipped, so no question is asked.
  if (!m_unattended && !MayClose(*m_state)) return event->ignore();
  m_closing = true;
  // The help window closes first, then the state shuts down, and the print job is finished last,
  // so output from shutdown still reaches the printer.
  if (m_help) m_help->closeAll();
  ShutDown(*m_state, m_unattended ? ShutDownMode::Unattended : ShutDownMode::Asking);
  if (m_printSink) m_printSink->finishJob();
  event->accept();
}

bool TMainForm::closeUnattended() {
  if (m_closing) return true;
  // Nothing happens while the Ui is busy or a modal dialog or popup is open; the false result
  // tells the caller that the window was not closed.
  if (!m_state->ui.flags().ready || QApplication::activeModalWidget() || QApplication::activePopupWidget())
    return false;
  m_unattended = true;
  close();
  return true;
}

QAction* TMainForm::action(MenuHandler handler, int code) const {
  const auto it = m_actions.find({handler, code});
  return it == m_actions.end() ? nullptr : it->second;
}

// Both lookups give null for an unknown key. The result-tool code dereferences actionNamed
// directly, so "ResPrint", "ResSave", "ResGrf", "ResEdit", "ResTest" and "ResETab" must be in the
// menu table.
QAction* TMainForm::actionNamed(std::string_view name) const {
  const auto it = m_actionsByName.find(name);
  return it == m_actionsByName.end() ? nullptr : it->second;
}

QToolButton* TMainForm::toolButton(ResultTool tool) const {
  const auto it = m_toolButtons.find(tool);
  return it == m_toolButtons.end() ? nullptr : it->second;
}

void TMainForm::buildMenus() {
  // The menus open while the table is walked; a deeper item belongs to the last menu one level up.
  std::vector<QMenu*> open(3, nullptr);
  QAction* lastSeparator = nullptr;
  for (const MenuItem& item : MainMenuItems()) {
    QMenu* owner = item.depth == 0 ? nullptr : open[static_cast<std::size_t>(item.depth - 1)];
    const QString caption = toQString(item.caption);
    switch (item.kind) {
      case MenuItemKind::Menu: {
        QMenu* menu = owner ? owner->addMenu(caption) : menuBar()->addMenu(caption);
        menu->menuAction()->setStatusTip(toQString(item.hint));
        open[static_cast<std::size_t>(item.depth)] = menu;
        lastSeparator = nullptr;
        break;
      }
      case MenuItemKind::Separator:
        // A separator at depth 0 has no menu to go into and is dropped.
        if (owner) lastSeparator = owner->addSeparator();
        break;
      case MenuItemKind::Command:
      case MenuItemKind::Check: {
        QAction* action = owner ? owner->addAction(caption) : menuBar()->addAction(caption);
        action->setObjectName(toQString(item.name));
        action->setStatusTip(toQString(item.hint));
        action->setCheckable(item.kind == MenuItemKind::Check);
        if (!item.shortcut.empty()) action->setShortcut(QKeySequence(toQString(item.shortcut)));
        // Items with code 0 are not registered for action(); they can only be found by name.
        if (item.code != 0) m_actions.emplace(std::pair(item.handler, item.code), action);
        // Entries of "Tests direkt" without a test or calculator stay inactive.
        if (item.handler == MenuHandler::DirTest && !HasDirectTest(item.code) && !IsCalculator(item.code))
          action->setEnabled(false);
        if (item.handler == MenuHandler::Analyse && !HasAnalysis(item.code)) action->setEnabled(false);
        if (!item.name.empty()) m_actionsByName.emplace(std::string(item.name), action);
        // The separator just before an item is recorded under the item's name, so showResultTools
        // and hideResultTools can hide it together with its entry.
        if (lastSeparator) m_separatorsBefore.emplace(std::string(item.name), lastSeparator);
        lastSeparator = nullptr;

        const MenuHandler handler = item.handler;
        const int code = item.code;
        // The name is copied so the lambda owns its own string.
        const std::string name(item.name);
        connect(action, &QAction::triggered, this, [this, handler, code, name] {
          if (handler == MenuHandler::Result) return resultAction(name);
          if (handler == MenuHandler::Window) return windowAction(name);
          if (name == "OptDrAuto") {  // no action: the check mark mirrors the system parameters
            actionNamed(name)->setChecked(!m_state->sysParams->printSaveAutomaticOff());
            return;
          }
          m_dispatcher->choose(handler, code);
        });
        break;
      }
    }
  }
  // "Datenansicht" in the Datei menu, before "&Dateneingabe".
  if (QAction* entry = actionNamed("Eingabe")) {
    auto* view = new QAction(QStringLiteral("Datenan&sicht"), this);
    view->setObjectName(QStringLiteral("DataView"));
    view->setStatusTip(QStringLiteral("Statistikdatei als Tabelle ansehen"));
    if (auto* menu = qobject_cast<QMenu*>(entry->parent())) menu->insertAction(entry, view);
    connect(view, &QAction::triggered, this, [this] { showDataView(); });
    m_actionsByName.emplace("DataView", view);
  }
  // "Drucker einrichten": the page setup of the printer the print manager prints on.
  if (QAction* setup = actionNamed("PrnInst")) {
    // This removes the dispatcher lambda connected in the loop (whose receiver is this), so only
    // the page setup below runs.
    setup->disconnect(this);
    connect(setup, &QAction::triggered, this, [this] {
      if (!m_printSink || !m_state->ui.flags().ready) return;
      QPageSetupDialog dialog(&m_printSink->printer(), this);
      dialog.setWindowTitle(QStringLiteral("Drucker einrichten"));
      dialog.exec();
    });
  }
  // Command 1300 "Eingabekontrolle": the editor of the entry-check file of the current file.
  if (QAction* control = actionNamed("Control")) {
    // As for "PrnInst": the generic dispatcher connection is removed and replaced by the editor
    // below.
    control->disconnect(this);
    connect(control, &QAction::triggered, this, [this] {
      if (!m_state->ui.flags().ready || !m_dispatcher->requireFile()) return;
      // The command is recorded by hand because this path bypasses choose.
      m_dispatcher->recordCommand(1300);
      // One writer at a time: the editor holds the study's lock while it is open.
      StudyLock lock;
      if (!TakeStudyLock(*m_ui, lock, m_state->currentFile, "Eingabekontrolle")) return;
      const EntryChecks checks = EntryChecks::read(*m_ui, m_state->currentFile);
      if (!checks.usable()) return;  // reported; a damaged file is not written over
      TEntryCheckDlg dialog(
          *m_state->params, checks, m_state->currentFile, *m_ui,
          [this](int number) { helpWindow().showTopic(number, *m_ui); }, this);
      dialog.exec();
    });
  }
  if (QAction* exit = actionNamed("ExitItem")) {
    if (auto* menu = qobject_cast<QMenu*>(exit->parent())) {
      // The kMaxRecentFiles hidden actions and their separator all go before "Beenden", in the
      // same menu; updateRecentFiles fills and shows them later.
      for (std::size_t i = 0; i < kMaxRecentFiles; ++i) {
        auto* recent = new QAction(this);
        recent->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
        recent->setVisible(false);
        menu->insertAction(exit, recent);
        connect(recent, &QAction::triggered, this, [this, i] {
          // The bound is checked when the action fires, because the list can be shorter than the
          // number of actions.
          if (i < m_recentFiles.size()) openNamedFile(m_recentFiles[i]);
        });
        m_recentActions.push_back(recent);
      }
      m_recentSeparator = menu->insertSeparator(exit);
      m_recentSeparator->setVisible(false);
    }
  }
}

void TMainForm::buildToolBar() {
  QToolBar* bar = addToolBar(QStringLiteral("Schalter"));
  bar->setObjectName(QStringLiteral("ButtonBar"));
  bar->setMovable(false);
  QStyle* style = QApplication::style();
  const auto add = [&](QStyle::StandardPixmap icon, const char* hint, auto slot) {
    QAction* action = bar->addAction(style->standardIcon(icon), QString::fromUtf8(hint));
    action->setStatusTip(QString::fromUtf8(hint));
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  add(QStyle::SP_DialogOpenButton, "Datei auswählen", [this] {
    m_dispatcher->choose(MenuHandler::Open, 1100);
  })->setObjectName(QStringLiteral("OpenBtn"));
  add(QStyle::SP_FileDialogDetailedView, "Datenansicht", [this] {
    showDataView();
  })->setObjectName(QStringLiteral("DataViewBtn"));
  add(QStyle::SP_DialogHelpButton, "Hilfe", [this] {
    helpWindow().showTopic(helpButtonNumber(), *m_ui);
  })->setObjectName(QStringLiteral("HelpBtn"));
  add(QStyle::SP_DialogCloseButton, "Beenden", [this] { close(); })->setObjectName(QStringLiteral("ExitBtn"));
  bar->addSeparator();

  // The result tool panel: buttons placed by the result tool layout.
  m_toolPanel = new QWidget(bar);
  m_toolPanel->setObjectName(QStringLiteral("ResultTools"));
  const auto button = [&](QStyle::StandardPixmap icon, const char* name, const char* hint, auto slot) {
    auto* b = new QToolButton(m_toolPanel);
    b->setObjectName(QString::fromUtf8(name));
    b->setIcon(style->standardIcon(icon));
    b->setToolTip(QString::fromUtf8(hint));
    b->setStatusTip(QString::fromUtf8(hint));
    b->setAutoRaise(true);
    b->setFixedSize(kToolButtonWidth, kToolButtonWidth);
    connect(b, &QToolButton::clicked, this, slot);
    return b;
  };
  // The order print, form feed, save must match the three positions in layout.fixedButtons.
  m_fixedButtons[0] =
      button(QStyle::SP_FileDialogDetailedView, "PrBtn", "Drucken", [this] { resultAction("ResPrint"); });
  m_fixedButtons[1] =
      button(QStyle::SP_ArrowForward, "FFBtn", "Blattvorschub", [this] { resultAction("ResFF"); });
  m_fixedButtons[2] =
      button(QStyle::SP_DialogSaveButton, "SavBtn", "Kopie auf Platte", [this] { resultAction("ResSave"); });
  // The ResultTool keys must match the index order that showResultTools walks, which also indexes
  // kMenuNames.
  m_toolButtons[ResultTool::Graph] =
      button(QStyle::SP_FileDialogContentsView, "PltBtn", "Graphik", [this] { resultAction("ResGrf"); });
  m_toolButtons[ResultTool::Edit] =
      button(QStyle::SP_FileDialogInfoView, "EdiBtn", "Editieren", [this] { resultAction("ResEdit"); });
  m_toolButtons[ResultTool::Test] =
      button(QStyle::SP_MessageBoxQuestion, "TestBtn", "Test", [this] { resultAction("ResTest"); });
  m_toolButtons[ResultTool::Switch] = button(QStyle::SP_BrowserReload, "UBtn", "Umschalten Graphik - Tabelle",
                                             [this] { resultAction("UBtn"); });
  m_toolButtons[ResultTool::SingleTable] = button(
      QStyle::SP_FileDialogListView, "SelBtn", "Zeile/Spalte auswählen", [this] { resultAction("ResETab"); });
  bar->addWidget(m_toolPanel);
}

void TMainForm::registerOwners() {
  // Called by the dispatcher after a command; structureEntry asks for the new-structure entry to
  // be re-checked.
  m_dispatcher->setOnChange([this](bool structureEntry) {
    resetResultWindows();
    if (structureEntry) updateStructureEntry();
    if (m_dataView && m_state->fileSelected()) m_dataView->showFile(*m_state->params, m_state->currentFile);
    refreshStartPage();
  });
  m_dispatcher->setOwner(CommandOwner::ChooseFile, [this] {
    statusBar()->clearMessage();
    ChooseStatisticsFile(*m_state, [this] { resetResultWindows(); });
    if (m_printSink) m_printSink->finishJob();  // the buffer of the previous file was printed
    updateTitle();
    updateStructureEntry();
    updateRecentFiles();
    refreshStartPage();
    if (m_dataView) {
      if (m_state->fileSelected())
        m_dataView->showFile(*m_state->params, m_state->currentFile);
      else
        m_dataView->clear();
    }
    return false;
  });
  m_dispatcher->setOwner(CommandOwner::PathPreset, [this] { return PresetDataPath(*m_state); });
  // The comma operator runs close and then returns false.
  m_dispatcher->setOwner(CommandOwner::Exit, [this] { return close(), false; });
  m_dispatcher->setOwner(CommandOwner::TextOptions, [this] { return openTextOptions(); });
  m_dispatcher->setOwner(CommandOwner::ErrorLevels, [this] { return openErrorLevels(); });
  m_dispatcher->setOwner(CommandOwner::Structure, [this] { return structureCommand(); });
  m_dispatcher->setOwner(CommandOwner::GroupsClasses, [this] {
    return ManageGroupsAndClasses(
        *m_state->params, m_state->ui, this, [this](int number) { helpWindow().showTopic(number, *m_ui); },
        std::exchange(m_state->ui.flags().placementHint, 0),
        [this](PrintAction action, const TTabHeader& header, const std::vector<std::string>& lines) {
          printLines(action, header, lines);
        });
  });
  m_dispatcher->setOwner(CommandOwner::DataEntry, [this] {
    return EnterData(*m_state, [this](InputModel& model) {
      // Set by enterDataAt; the exchange uses the record number once and clears it.
      if (m_entryStartRecord > 0) model.goToRecord(std::exchange(m_entryStartRecord, 0));
      RunDataEntry(
          this, model, m_state->ui, [this](int number) { helpWindow().showTopic(number, *m_ui); },
          [this](PrintAction action, const TTabHeader& header, const std::vector<std::string>& lines) {
            printLines(action, header, lines);
          });
    });
  });
  m_dispatcher->setOwner(CommandOwner::Manipulation, [this] {
    return EditAndRunCommands(*m_state, [this](ManipEditorModel& model) {
      return RunManipEditor(
          this, model, m_state->ui, [this](int number) { helpWindow().showTopic(number, *m_ui); },
          [this](PrintAction action, const TTabHeader& header, const std::vector<std::string>& lines) {
            printLines(action, header, lines);
          });
    });
  });
  m_dispatcher->setOwner(CommandOwner::Sorting, [this] { return SortCurrentFile(*m_state); });
  m_dispatcher->setOwner(CommandOwner::SyncAddition, [this] { return AddFileToCurrent(*m_state); });
  m_dispatcher->setOwner(CommandOwner::GroupExtract, [this] { return ExtractGroupOfCurrent(*m_state); });
  m_dispatcher->setOwner(CommandOwner::VariableExtract, [this] {
    return ExtractVariablesOfCurrent(*m_state, [this](ExportSelectionModel& model) {
      return RunExportSelectionDialog(this, model, 17601,
                                      [this](int topic) { helpWindow().showTopic(topic, *m_ui); });
    });
  });
  m_dispatcher->setOwner(CommandOwner::HelpContents, [this] { return helpWindow().showContents(), false; });
  m_dispatcher->setOwner(CommandOwner::HelpIndex, [this] { return helpWindow().showIndex(), false; });
  m_dispatcher->setOwner(CommandOwner::About, [this] { return showAbout(), false; });
  m_dispatcher->setOwner(CommandOwner::DirectTest,
                         [this] { return runDirectTest(m_state->commandCode, false), false; });
  m_dispatcher->setOwner(CommandOwner::Analysis, [this] { return runAnalysis(m_state->commandCode), false; });
}

void TMainForm::runAnalysis(int code) {
  // The tables are shown only when the analysis reports that it is done; a cancelled selection
  // leaves the windows as they are.
  const bool done = RunAnalysis(*m_state, code, [this](VariableSelectionModel& model) {
    return RunSelectionDialog(this, model, [this](int topic) { helpWindow().showTopic(topic, *m_ui); });
  });
  if (done) showTables();
}

void TMainForm::runDirectTest(int code, bool repeat) {
  const bool calculator = IsCalculator(code);
  // A code that has neither a test nor a calculator only beeps.
  if (!calculator && !HasDirectTest(code)) return QApplication::beep();
  // A new run forgets the last test's inputs; a repeat keeps them as the preset of the dialog.
  if (!repeat) {
    m_state->directTestCode = 0;
    m_state->directTestInputs.clear();
  }
  // The preset is copied because directTestInputs is overwritten below, after the dialog.
  const std::vector<std::string> preset = m_state->directTestInputs;
  const auto inputs = calculator ? RunCalculatorDialog(code, m_state->ui, m_state->significance,
                                                       *m_state->tables, repeat ? &preset : nullptr)
                                 : TDTest(code, m_state->ui, m_state->significance, *m_state->tables,
                                          repeat ? &preset : nullptr);
  // A cancelled dialog leaves the stored code and inputs unchanged.
  if (!inputs) return;
  m_state->directTestCode = code;
  m_state->directTestInputs = *inputs;
  showTables();
}

bool TMainForm::openTextOptions() {
  TTxtOptDlg dialog(*m_state->sysParams, this);
  dialog.setHelpHandler([this](int number) { helpWindow().showTopic(number, *m_ui); });
  if (dialog.exec() != QDialog::Accepted || !dialog.changed()) return false;
  applyColours();
  // Lay the window out again with the new fonts.
  resize(width(), height() - 1);
  // The net size does not change; the shrink and grow only force a new layout.
  resize(width(), height() + 1);
  return true;
}

bool TMainForm::openErrorLevels() {
  TErrLvlDlg dialog(this);
  dialog.setForm(ErrorLevelFormOf(m_state->params->settings()));
  dialog.setHelpHandler([this](int number) { helpWindow().showTopic(number, *m_ui); });
  // The placement hint is used once and reset to 0.
  dialog.setPlacementHint(std::exchange(m_state->ui.flags().placementHint, 0));
  if (dialog.exec() != QDialog::Accepted) return false;
  return StoreErrorLevels(*m_state, dialog.form());
}

void TMainForm::showAbout() {
  QMessageBox::about(this, QStringLiteral("Info"),
                     QStringLiteral("<h3>Veltrix</h3><p>Statistik für Fallsammlungen</p><p>Version %1</p>")
                         .arg(QStringLiteral(VELTRIX_VERSION)));
}

void TMainForm::showResultTools(std::string_view flags) {
  // An x below 0 means the tool has no button. menuEntries decides whether each result menu entry,
  // and the separator before it, is shown.
  const ResultToolLayout layout = LayOutResultTools(flags, kToolButtonWidth);
  m_toolPanel->setFixedSize(layout.panelWidth, kToolButtonWidth + 4);
  for (int k = 0; k < 3; ++k) m_fixedButtons[k]->move(layout.fixedButtons[static_cast<std::size_t>(k)], 2);
  static constexpr const char* kMenuNames[] = {"ResGrf", "ResEdit", "ResTest", "", "ResETab"};
  for (int i = 0; i < kResultToolCount; ++i) {
    QToolButton* b = m_toolButtons[static_cast<ResultTool>(i)];
    const int x = layout.toolButtons[static_cast<std::size_t>(i)];
    b->setVisible(x >= 0);
    if (x >= 0) b->move(x, 2);
    // The empty name marks the tool that has no menu entry.
    if (*kMenuNames[i] == '\0') continue;
    const bool shown = layout.menuEntries[static_cast<std::size_t>(i)];
    actionNamed(kMenuNames[i])->setVisible(shown);
    if (const auto sep = m_separatorsBefore.find(std::string_view(kMenuNames[i]));
        sep != m_separatorsBefore.end())
      sep->second->setVisible(shown);
  }
  m_toolPanel->show();
  // Print and save are enabled whenever there is a result; hideResultTools disables them again.
  actionNamed("ResPrint")->setEnabled(true);
  actionNamed("ResSave")->setEnabled(true);
}

void TMainForm::hideResultTools() {
  m_toolPanel->hide();
  actionNamed("ResPrint")->setEnabled(false);
  actionNamed("ResSave")->setEnabled(false);
  // These are the four entries that showResultTools can show, each hidden together with its
  // separator.
  for (const char* name : {"ResGrf", "ResEdit", "ResTest", "ResETab"}) {
    actionNamed(name)->setVisible(false);
    if (const auto sep = m_separatorsBefore.find(std::string_view(name)); sep != m_separatorsBefore.end())
      sep->second->setVisible(false);
  }
}

bool TMainForm::showDataView() {
  if (!m_dispatcher->requireFile()) return false;
  if (!m_dataView) {
    m_dataView = new TDataViewForm;
    m_dataViewWindow = m_mdi->addSubWindow(m_dataView);
    m_dataViewWindow->setWindowTitle(QStringLiteral("Datenansicht"));
    // Closing the sub-window then only hides it, so m_dataView and m_dataViewWindow stay valid for
    // the next call.
    m_dataViewWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(m_dataView, &TDataViewForm::entryRequested, this,
            [this](std::int64_t number) { enterDataAt(number); });
  }
  // A different file is loaded fresh; the same file is reloaded only if it has changed.
  if (m_dataView->fileName() != m_state->currentFile)
    m_dataView->showFile(*m_state->params, m_state->currentFile);
  else
    m_dataView->refreshIfChanged(*m_state->params);
  m_dataViewWindow->showMaximized();
  m_mdi->setActiveSubWindow(m_dataViewWindow);
  return true;
}

void TMainForm::enterDataAt(std::int64_t recordNumber) {
  m_entryStartRecord = recordNumber;
  m_dispatcher->choose(MenuHandler::Datei, 1200);
  // Reset in case the entry owner did not run and so did not use the record number.
  m_entryStartRecord = 0;
}

void TMainForm::resetResultWindows() {
  hideResultTools();
  // The tables are cleared before the forms show empty output and both document windows are
  // minimised and lined up.
  if (m_state->tables) m_state->tables->ClearTables();
  if (m_tableForm) m_tableForm->showNoOutput();
  if (m_graphForm) m_graphForm->clear();
  for (QMdiSubWindow* window : {m_tableWindow, m_graphWindow})
    if (window) window->showMinimized();
  // The help context goes back to the main context because no result is shown any more.
  m_state->currentHelpContext = m_state->mainHelpContext;
  arrangeIcons();
}

void TMainForm::updateTitle() {
  setWindowTitle(toQString(WindowCaption(*m_state)));
}

void TMainForm::updateStructureEntry() {
  if (QAction* entry = actionNamed("StruktNeu")) entry->setEnabled(StructureEntryEnabled(*m_state));
}

void TMainForm::applyColours() {
  const ScreenColours colours = m_state->sysParams->publishColours();
  m_mdi->setBackground(QtCanvas::toQColor(colours[1]));
  statusBar()->setStyleSheet(QStringLiteral("QStatusBar { background: %1; color: %2; }")
                                 .arg(cssColour(colours[10]), cssColour(colours[11])));
  if (QToolBar* bar = findChild<QToolBar*>(QStringLiteral("ButtonBar")))
    bar->setStyleSheet(QStringLiteral("QToolBar { background: %1; }").arg(cssColour(colours[0])));
}

int TMainForm::helpButtonNumber() const {
  const QMdiSubWindow* active = m_mdi->activeSubWindow();
  // No active window, or a minimised one, gives the main help context. So does any window whose
  // tag is neither the table nor the graph tag, such as the data view.
  if (!active || active->isMinimized()) return m_state->mainHelpContext;
  const int tag = active->property(kTagProperty).toInt();
  if (tag == kTableTag) return m_state->tableHelpContext;
  if (tag == kGraphTag) return m_state->graphHelpContext;
  return m_state->mainHelpContext;
}

void TMainForm::resultAction(std::string_view name) {
  if (!m_state->ui.flags().ready) return;
  if (name == "UBtn") {
    // Switch between table and graph: the other document window is maximised.
    const QMdiSubWindow* active = m_mdi->activeSubWindow();
    // From the table window this switches to the graph; from any other window it switches to the
    // tables.
    QMdiSubWindow* other = active == m_tableWindow ? m_graphWindow : m_tableWindow;
    if (other) {
      other->showMaximized();
      m_mdi->setActiveSubWindow(other);
    }
    return;
  }
  if (name == "ResFF") {
    // The form feed is followed by finishing the job, so the buffered pages go to the printer now.
    m_state->printer->FormFeed();
    m_printSink->finishJob();
    return;
  }
  const QMdiSubWindow* active = m_mdi->activeSubWindow();
  // Tables count as shown only when the table window is active and not minimised.
  const bool tableShown =
      m_tableForm && m_tableForm->shown() && active == m_tableWindow && !active->isMinimized();
  if (name == "ResPrint" && tableShown) return printShownTable();
  if (name == "ResSave" && tableShown) return saveShownTable();
  // The test button of a direct test's sheet repeats the test with the inputs of the last run.
  if (name == "ResTest" && tableShown && m_state->directTestCode != 0 &&
      m_state->tables->AnalysisCode == m_state->directTestCode)
    return runDirectTest(m_state->directTestCode, true);
  // The test of a time-event result at a chosen time point.
  if (name == "ResTest" && tableShown && OffersTimePointTest(*m_state)) {
    if (RunTimePointTest(*m_state)) showTables();
    return;
  }
  if (name == "ResGrf" && tableShown) return showGraphOfResult();
  const bool graphShown =
      m_graphForm && m_graphForm->showing() && active == m_graphWindow && !active->isMinimized();
  if (name == "ResPrint" && graphShown) {
    QPrinter printer;
    // Only with this setting at 1 is the print dialog shown; otherwise the graph prints on a
    // default QPrinter.
    if (m_state->sysParams->graphSettings().printDialog == 1) {
      QPrintDialog dialog(&printer, this);
      dialog.setWindowTitle(QStringLiteral("Drucken"));
      if (dialog.exec() != QDialog::Accepted) return;
    }
    if (!m_graphForm->print(printer)) m_ui->error("Graphik: Schreibfehler!");
    return;
  }
  if (name == "ResSave" && graphShown) return m_graphForm->save();
  // The graph editor and the additional test of other results are not there; a minimised window has
  // nothing to print or save.
  QApplication::beep();
}

void TMainForm::showGraphOfResult() {
  if (!m_graphForm || !m_graphForm->requestGraph()) return;
  m_graphWindow->showMaximized();
  m_mdi->setActiveSubWindow(m_graphWindow);
  m_graphForm->showGraph();
  showResultTools("1101");
}

bool TMainForm::structureCommand() {
  const auto help = [this](int number) { helpWindow().showTopic(number, *m_ui); };
  StructureDialogs dialogs;
  dialogs.append = [this, help](TNeuVar& model) { return RunAppendDialog(this, model, help); };
  dialogs.free = [this, help](TFreiV& model) { return RunFreeDialog(this, model, help); };
  dialogs.warning = [this, help] { return RunStructureWarning(this, help); };
  dialogs.showListing = [this] { showTables(); };
  return RunStructureCommand(*m_state, dialogs);
}

void TMainForm::showTables() {
  if (!m_tableForm) return;
  // Each new result is stored in the results list, and the dock appears with the first one; a
  // restored earlier result is not stored again.
  if (!m_showingEarlierResult && m_results) {
    SavedResult result = SaveResult(*m_state->tables);
    if (!result.empty()) {
      m_results->addResult(std::move(result), QDateTime::currentDateTime());
      m_results->parentWidget()->show();
    }
  }
  m_tableForm->showResult();
  m_tableWindow->showMaximized();
  m_mdi->setActiveSubWindow(m_tableWindow);
}

bool TMainForm::printTable(PrintSink& sink) {
  return m_tableForm && m_tableForm->printCurrent(sink);
}

void TMainForm::setPrinterChooser(std::function<bool(QPrinter&)> chooser) {
  // The old sink's pending job is finished before it is replaced, so its buffered pages are not
  // lost; the print manager then holds a raw pointer to the new sink.
  if (m_printSink) m_printSink->finishJob();
  m_printSink = std::make_unique<DeferredPrintSink>(std::move(chooser));
  m_state->printer->setPrintSink(m_printSink.get());
}

void TMainForm::printLines(PrintAction action, const TTabHeader& header,
                           const std::vector<std::string>& lines) {
  TPrnManager& printer = *m_state->printer;
  switch (action) {
    case PrintAction::Print:
      printer.setPrinterFont(m_state->sysParams->printerFont());
      printer.setPrintingMode(true);
      printer.PrintTable(header, lines);
      // With automatic printing, the pages go out at once; otherwise they stay in the buffer.
      if (printer.autoPrint()) m_printSink->finishJob();
      return;
    case PrintAction::FormFeed:
      printer.FormFeed();
      m_printSink->finishJob();
      return;
    case PrintAction::SaveCopy:
      // Saving runs the manager outside printing mode, so the table goes to the copy instead of
      // the printer buffer.
      printer.setPrintingMode(false);
      printer.SaveTable(header, lines);
      return;
  }
}

std::vector<int> TMainForm::tablesToOutput(std::string_view caption) {
  // A result of several tables: the shown one or all of them, in the order of their tabs.
  const int shown = m_tableForm->currentTab();
  // With fewer than two tabs, no question is asked.
  if (m_tableForm->tabCount() < 2) return {shown};
  ListRequest request;
  request.caption = caption;
  request.label = "Ausgeben:";
  request.items = {"Aktuelle Tabelle", "Alle Tabellen des Ergebnisses"};
  const int chosen = m_ui->selectFromList(request);
  if (chosen == 0) return {shown};
  // 0 means the shown tab, 1 means all tabs; any other answer (such as a cancel) gives an empty
  // list, so nothing is output. With three tabs, 1 gives {0, 1, 2}.
  if (chosen != 1) return {};
  std::vector<int> all;
  for (int tab = 0; tab < m_tableForm->tabCount(); ++tab) all.push_back(tab);
  return all;
}

void TMainForm::printShownTable() {
  const int shown = m_tableForm->currentTab();
  const std::vector<int> tabs = tablesToOutput("Drucken");
  TPrnManager& printer = *m_state->printer;
  printer.setPrinterFont(m_state->sysParams->printerFont());
  printer.setPrintingMode(true);
  for (const int tab : tabs) {
    // Each tab is selected in turn because PrintTable prints the selected one; the tab the user
    // had is selected again afterwards.
    m_tableForm->selectTab(tab);
    m_tableForm->PrintTable(printer);
  }
  m_tableForm->selectTab(shown);
  // Automatic printing has printed everything: the pages go out now.
  if (printer.autoPrint()) m_printSink->finishJob();
}

void TMainForm::saveShownTable() {
  const int shown = m_tableForm->currentTab();
  const std::vector<int> tabs = tablesToOutput("Speichern");
  TPrnManager& printer = *m_state->printer;
  printer.setPrintingMode(false);
  for (const int tab : tabs) {
    m_tableForm->selectTab(tab);
    m_tableForm->SaveTable(printer);
  }
  m_tableForm->selectTab(shown);
}

void TMainForm::windowAction(std::string_view name) {
  if (name == "TileHorz") return tileDocumentWindows(true);
  if (name == "TileVert") return tileDocumentWindows(false);
  if (name == "Cascade") return m_mdi->cascadeSubWindows();
  if (name == "MinimizeAll") {
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    // The windows are minimised from the newest to the oldest.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) (*it)->showMinimized();
    return;
  }
  if (name == "ArrangeIcons") return arrangeIcons();
}

void TMainForm::tileDocumentWindows(bool horizontally) {
  // "Untereinander" stacks the document windows, "Nebeneinander" puts them side by side.
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::CreationOrder))
    if (!w->isMinimized()) windows.append(w);
  if (windows.isEmpty()) return;
  // Sizes come from the viewport rect, so the windows are placed in its coordinates starting at
  // 0,0.
  const QRect area = m_mdi->viewport()->rect();
  const int n = static_cast<int>(windows.size());
  for (int i = 0; i < n; ++i) {
    windows[i]->showNormal();
    if (horizontally) {
      // Integer division leaves the rest unused: a 700-pixel height and 3 windows give 233 pixels
      // each, and the last pixel row stays empty.
      const int h = area.height() / n;
      windows[i]->setGeometry(0, i * h, area.width(), h);
    } else {
      const int w = area.width() / n;
      windows[i]->setGeometry(i * w, 0, w, area.height());
    }
  }
}

void TMainForm::arrangeIcons() {
  // Minimised document windows line up along the bottom edge.
  const QRect area = m_mdi->viewport()->rect();
  int x = 0;
  for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
    if (!w->isMinimized()) continue;
    // Icons are placed left to right in creation order, each aligned to the bottom edge by its own
    // height.
    w->move(x, area.height() - w->height());
    x += w->width();
  }
}

}  // namespace veltrix
