/*
 * Lists the saved results in the order they were added, keeping each SavedResult next to its line
 * so that a row index is also the index into m_results.
 */
#include "app/output/results_list.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "app/shell/qt_text.h"

namespace veltrix {

TResultsList::TResultsList(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Ergebnisse"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("ResultsList"));
  m_list->setMinimumWidth(320);
  layout->addWidget(m_list);
  connect(m_list, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { emit resultChosen(m_list->row(item)); });
  // A click and an activation both report the row, which matches the stored result of the same
  // index.
  connect(m_list, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { emit resultChosen(m_list->row(item)); });
}

QString TResultsList::itemText(const SavedResult& result, const QDateTime& time) {
  QString text = time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + toQString(result.title);
  // E.g. "14:03:27  Mittelwerte  (Auswertung 5)"; an analysis code of 0 leaves out the bracketed
  // part.
  if (result.analysisCode != 0) text += QStringLiteral("  (Auswertung %1)").arg(result.analysisCode);
  return text;
}

void TResultsList::addResult(SavedResult result, const QDateTime& time) {
  auto* item = new QListWidgetItem(itemText(result, time), m_list);
  item->setToolTip(item->text());
  m_results.push_back(std::move(result));
  // The list's signals are blocked while the new item becomes current.
  const QSignalBlocker blocker(m_list);
  m_list->setCurrentItem(item);
}

}  // namespace veltrix
