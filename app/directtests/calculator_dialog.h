// The input dialog of a calculator among the direct tests: one edit field per input the calculator
// takes (a distribution chooses between a value x and a probability p), a field for the plain values
// of the table, matrix and summary calculators, and "OK" that computes the sheet or names what is
// wrong and stays open.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "core/stats/significance.h"

class QComboBox;
class QLineEdit;

namespace veltrix {

class TTMng;
class Ui;

class TCalcDlg : public QDialog {
 public:
  TCalcDlg(int code, Ui& ui, const SignificanceLevels& levels, TTMng& tables, QWidget* parent = nullptr);

  // The field of an input (by its name, "x|p" for the choice, "" for the plain values), for tests.
  QLineEdit* field(const std::string& name) const;
  QComboBox* xOrP() const { return m_xOrP; }

  void accept() override;

 private:
  int m_code;
  Ui& m_ui;
  const SignificanceLevels& m_levels;
  TTMng& m_tables;
  std::vector<std::pair<std::string, QLineEdit*>> m_fields;
  QComboBox* m_xOrP = nullptr;
};

}  // namespace veltrix
