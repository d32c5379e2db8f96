// The calculators' input as value dialogs: labelled fields each with its entry check (the
// distributions, sample sizes and the paired t-test), the four-fold table, and grids for the r x c
// table, the correlation matrix and classed data. The same checks judge what a batch run passes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/directtests/calculator_sheets.h"
#include "core/directtests/entry_check.h"

namespace veltrix {

class Ui;

// A field of a calculator's dialog: the input's name as the batch run spells it ("x" and "p": the
// distributions take exactly one of the two), its label, its rule, and whether it may stay empty
// (alpha and sidedness then come from the settings).
struct CalculatorField {
  const char* name;
  const char* label;
  CellRule rule;
  bool optional;
};

// The fields of a calculator with named inputs; empty for the table, matrix and classed-data
// calculators.
std::vector<CalculatorField> CalculatorFieldList(int code);

// The dialog's message for one value of a named input, or nothing when it passes: the field's label,
// an empty line and the entry check's words, as the value dialogs say it.
std::optional<std::string> CheckCalculatorValue(int code, const std::string& name, std::string_view text);

// A dialog of labelled fields, one per named input. check() refuses the first field that breaks its
// rule (and names x and p when neither or both are given); when it passes, input() holds the values.
class CalculatorFieldsDialog : public ValueDialog {
 public:
  CalculatorFieldsDialog(Ui& ui, int code);
  int check() override;
  const CalculatorInput& input() const { return m_input; }

 private:
  Ui& m_ui;
  int m_code;
  std::vector<CalculatorField> m_fields;
  CalculatorInput m_input;
};

// Runs a calculator from its dialog (5620: the number of cases first, then the matrix), preset with
// the texts of an earlier run when given. A value the calculation refuses is named and the dialog
// opens again with what was typed; "Abbrechen" ends it. Returns the texts of every dialog in order
// (for a repetition) once the sheet is in table 1.
std::optional<std::vector<std::string>> RunCalculatorDialog(int code, Ui& ui,
                                                            const SignificanceLevels& levels, TTMng& tables,
                                                            const std::vector<std::string>* preset);

}  // namespace veltrix
