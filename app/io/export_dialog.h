// TExpDlg: the variable selection of the exports and the variable extraction, a thin view of
// ExportSelectionModel.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace veltrix {

class ExportSelectionModel;

class TExpDlg : public QDialog {
 public:
  TExpDlg(ExportSelectionModel& model, int helpTopic, std::function<void(int)> help,
          QWidget* parent = nullptr);

  void accept() override;

 private:
  void refresh();
  std::vector<int> selectedRows(const QListWidget* list) const;

  ExportSelectionModel& m_model;
  QListWidget* m_names = nullptr;   // NamBox
  QListWidget* m_chosen = nullptr;  // AWBox
  QLabel* m_chosenLabel = nullptr;
  QPushButton* m_all = nullptr;
  QLineEdit* m_delimiter = nullptr;  // ETZ
  QLabel* m_delimiterLabel = nullptr;
  QCheckBox* m_comma = nullptr;  // CBK
};

// Shows the dialog; true when it was closed with "OK" (the model then holds the selection and options).
bool RunExportSelectionDialog(QWidget* parent, ExportSelectionModel& model, int helpTopic,
                              std::function<void(int)> help);

}  // namespace veltrix
