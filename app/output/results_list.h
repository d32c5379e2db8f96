// TResultsList "Ergebnisse": every result shown since the program started, newest last, with its
// title, time and analysis. Choosing one asks for its tables to be shown again.
#pragma once

#include <QDateTime>
#include <QWidget>
#include <vector>

#include "core/output/saved_results.h"

class QListWidget;

namespace veltrix {

class TResultsList : public QWidget {
  Q_OBJECT

 public:
  explicit TResultsList(QWidget* parent = nullptr);

  // Adds the result at the end and marks it as the one shown.
  void addResult(SavedResult result, const QDateTime& time);
  int count() const { return static_cast<int>(m_results.size()); }
  const SavedResult& result(int i) const { return m_results[static_cast<std::size_t>(i)]; }
  QListWidget* list() const { return m_list; }
  // The line of a result in the list.
  static QString itemText(const SavedResult& result, const QDateTime& time);

 signals:
  void resultChosen(int index);

 private:
  QListWidget* m_list = nullptr;
  std::vector<SavedResult> m_results;
};

}  // namespace veltrix
