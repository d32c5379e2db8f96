/*
 * Builds each calculator's value dialogs, turns what passed their checks into a CalculatorInput
 * and hands it to RunCalculator. dialogsOf picks a field dialog, a grid, or both by code, with the
 * fields first. RunCalculatorDialog presets their texts, shows them in turn, reads the input
 * through inputOf, and repeats until the calculation accepts it or the user cancels.
 * CalculatorFieldsDialog::check holds the per-field rules and the x-or-p rule, and
 * CheckCalculatorValue applies the same field rules to single values given outside the dialog.
 */
#include "core/directtests/calculator_dialogs.h"

#include <algorithm>
#include <utility>

#include "core/base/ui.h"
#include "core/base/win1252.h"
#include "core/stats/text_helpers.h"

namespace veltrix {
namespace {

using namespace veltrix::literals;

// Entry rules shared by several fields; each is passed unchanged to TDlgChk, which judges a typed
// text by it.
constexpr CellRule kAny{0, 0, 0};
constexpr CellRule kPositive{20, 0, 0};
constexpr CellRule kProbability{22, 0, 1};
constexpr CellRule kSides{111, 1, 2};
constexpr CellRule kDegreesOfFreedom{111, 1, 1e10};
constexpr CellRule kCount{110, 0, 0};

// Fields reused by several lists. kAlpha and kSidesField are optional, so they may stay blank. kX
// and kP are both marked optional because check() itself demands exactly one of them.
const CalculatorField kAlpha{"alpha", "Alpha (leer: Einstellung)", kProbability, true};
const CalculatorField kSidesField{"sides", "Seiten 1|2 (leer: Einstellung)", kSides, true};
const CalculatorField kX{"x", "Wert x", kAny, true};
const CalculatorField kP{"p", "oder Wahrscheinlichkeit p", kProbability, true};

// Adds a trailing colon only when the label lacks one, so "Lambda" becomes "Lambda:" while "Wert
// x:" stays as it is.
std::string fieldLabel(std::string label) {
  if (LastChar(label) != ':') label += ':';
  return label;
}

// The layout of every refusal here: the label with its colon, an empty line, then the reason
// indented by three blanks.
std::string refusalOf(const std::string& label, const std::string& reason) {
  return fieldLabel(label) + "\r\n\r\n   " + reason;
}

// True for an empty text too, since all_of over no characters holds. Only blanks count as empty,
// so a tab or any other character makes the cell filled.
bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// The table calculators' grids. Row and column labels name a refused cell.
std::unique_ptr<CheckedValueDialog> contingencyDialog(Ui& ui) {
  auto dialog = std::make_unique<CheckedValueDialog>(ui, ValueLayout::Grid, kMaxValueGridRows,
                                                     kMaxValueGridColumns, std::vector<CellRule>{kCount});
  dialog->prompt = std::string("Eingabe : beobachtete Häufigkeiten, eine Zeile der Tafel je Zeile"_w);
  for (int r = 1; r <= kMaxValueGridRows; ++r) dialog->rowLabels.push_back(std::to_string(r) + ".");
  for (int c = 1; c <= kMaxValueGridColumns; ++c)
    dialog->columnLabels.push_back("Spalte " + std::to_string(c));
  dialog->minimumRows = 2;
  dialog->tooFewRowsMessage = "Mindestens 2 Zeilen und 2 Spalten eingeben!";
  return dialog;
}

std::unique_ptr<CheckedValueDialog> oddsRatioDialog(Ui& ui) {
  // A fixed 2 x 2 grid that inputOf reads in the order a, b, c, d: the row Exponiert gives a and
  // b, the row Nicht exponiert gives c and d.
  auto dialog = std::make_unique<CheckedValueDialog>(ui, ValueLayout::TwoByTwo, 2, 2,
                                                     std::vector<CellRule>{CellRule{111, 0, 1e9}});
  dialog->prompt = "Vierfeldertafel :";
  dialog->rowLabels = {"Exponiert", "Nicht exponiert"};
  dialog->columnLabels = {"Ereignis", "kein Ereignis"};
  return dialog;
}

std::unique_ptr<CheckedValueDialog> correlationMatrixDialog(Ui& ui) {
  // A square grid, because row i and column j both stand for a variable; inputOf reads only the
  // cells above the diagonal.
  auto dialog =
      std::make_unique<CheckedValueDialog>(ui, ValueLayout::Grid, kMaxValueGridColumns, kMaxValueGridColumns,
                                           std::vector<CellRule>{CellRule{11, -1, 1}});
  dialog->prompt = "Eingabe : Korrelationen r(i,j) oberhalb der Diagonalen";
  for (int r = 1; r <= kMaxValueGridColumns; ++r) {
    dialog->rowLabels.push_back(std::to_string(r) + ".");
    dialog->columnLabels.push_back(std::to_string(r) + ".");
  }
  return dialog;
}

std::unique_ptr<CheckedValueDialog> classedDataDialog(Ui& ui) {
  // Three columns: lower limit, upper limit and count. Only the count column uses kCount; the
  // limits take any number.
  auto dialog = std::make_unique<CheckedValueDialog>(ui, ValueLayout::Grid, kMaxValueGridRows, 3,
                                                     std::vector<CellRule>{kAny, kAny, kCount});
  dialog->prompt = std::string("Eingabe : je Klasse untere und obere Grenze und die Häufigkeit"_w);
  for (int r = 1; r <= kMaxValueGridRows; ++r) dialog->rowLabels.push_back(std::to_string(r) + ".");
  dialog->columnLabels = {"untere Grenze", "obere Grenze", std::string("Häufigkeit"_w)};
  return dialog;
}

// The dialogs of a calculator in the order they are shown.
std::vector<std::unique_ptr<ValueDialog>> dialogsOf(int code, Ui& ui) {
  std::vector<std::unique_ptr<ValueDialog>> dialogs;
  switch (code) {
    case kContingencyCode:
      dialogs.push_back(contingencyDialog(ui));
      break;
    case kOddsRatioCode:
      dialogs.push_back(oddsRatioDialog(ui));
      break;
    // Partial correlations need two dialogs: the field dialog (N and sidedness) first and the
    // matrix second. inputOf relies on the field dialog being at the front and the grid at the
    // back.
    case kPartialCorrelationCode:
      dialogs.push_back(std::make_unique<CalculatorFieldsDialog>(ui, code));
      dialogs.push_back(correlationMatrixDialog(ui));
      break;
    case kClassedDataCode:
      dialogs.push_back(classedDataDialog(ui));
      break;
    default:
      // Every other calculator has only the named-field dialog built from CalculatorFieldList.
      dialogs.push_back(std::make_unique<CalculatorFieldsDialog>(ui, code));
      break;
  }
  return dialogs;
}

// The input from dialogs that passed their checks; a message when the grid's shape does not fit.
std::optional<std::string> inputOf(int code, const std::vector<std::unique_ptr<ValueDialog>>& dialogs,
                                   CalculatorInput& input) {
  // Named values come from the front dialog when it is a field dialog. This copy happens before
  // the grid is looked at, so input.named keeps n and sides for the partial correlations.
  if (const auto* fields = dynamic_cast<const CalculatorFieldsDialog*>(dialogs.front().get()))
    input = fields->input();
  // Calculators that have only a field dialog stop here, with their named input and no message.
  const auto* grid = dynamic_cast<const CheckedValueDialog*>(dialogs.back().get());
  if (!grid) return std::nullopt;
  // Columns are found from the content. In a grid whose filled rows use columns 1 to 4, columns
  // becomes 4, and blank cells within that width still enter through grid->value.
  const int rows = grid->checkedRows();
  // The last column that holds an entry in any of the filled rows.
  int columns = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < grid->columns(); ++c)
      if (!isBlank(grid->text(r, c))) columns = std::max(columns, c + 1);
  switch (code) {
    case kContingencyCode:
      // Values go in row by row, rows x columns of them. For example, 2 rows of 3 give six values,
      // with cell (1,0) at index 3.
      input.rows = rows;
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) input.values.push_back(grid->value(r, c));
      return std::nullopt;
    case kOddsRatioCode:
      // cell/2 and cell%2 walk (0,0), (0,1), (1,0), (1,1), which gives a, b, c, d in that order.
      for (int cell = 0; cell < 4; ++cell) input.values.push_back(grid->value(cell / 2, cell % 2));
      return std::nullopt;
    case kPartialCorrelationCode: {
      // k variables: the upper triangle of k columns, each cell of it filled.
      const int k = columns;
      if (k < 3) return std::string("Mindestens 3 Variablen eingeben!");
      // Reads the upper triangle row by row. In label terms, k = 4 gives the order (1,2), (1,3),
      // (1,4), (2,3), (2,4), (3,4): six values, the count from which RunCalculator recovers k.
      for (int r = 0; r < k - 1; ++r)
        for (int c = r + 1; c < k; ++c) {
          // A blank cell inside the triangle is refused with its row and column labels, e.g. "2. /
          // 4.:" after refusalOf adds the colon.
          if (isBlank(grid->text(r, c)))
            return refusalOf(grid->rowLabels[static_cast<std::size_t>(r)] + " / " +
                                 grid->columnLabels[static_cast<std::size_t>(c)],
                             "Bitte einen Wert eingeben");
          input.values.push_back(grid->value(r, c));
        }
      return std::nullopt;
    }
    case kClassedDataCode:
      // Classes follow one another: each lower limit is the upper limit of the class before.
      for (int r = 0; r < rows; ++r) {
        // The first row supplies the first limit; every later lower limit must equal the last
        // upper limit pushed. Rows 0-10 (count 5) and 10-20 (count 3) give limits {0, 10, 20} and
        // counts {5, 3}, so limits hold one more entry than counts.
        if (r == 0)
          input.limits.push_back(grid->value(r, 0));
        else if (grid->value(r, 0) != input.limits.back())
          return std::string("Die untere Grenze einer Klasse muß die obere der vorigen sein!"_w);
        input.limits.push_back(grid->value(r, 1));
        input.counts.push_back(grid->value(r, 2));
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The title for every dialog of the calculator; any code not listed falls to the Poisson caption.
std::string captionOf(int code) {
  switch (code) {
    case kPairedTTestCode:
      return "t-Test, verbundene Stichproben";
    case kContingencyCode:
      return "Chi-Quadrat-Test, Kontingenztafel";
    case kOddsRatioCode:
      return "Odds Ratio / Relatives Risiko";
    case kSampleSizeIndependentCode:
      return std::string("Fallzahlabschätzung, unabhängiger t-Test"_w);
    case kSampleSizePairedCode:
      return std::string("Fallzahlabschätzung, abhängiger t-Test"_w);
    case kSampleSizeProportionsCode:
      return std::string("Fallzahlabschätzung, Vergleich %-Anteile"_w);
    case kPartialCorrelationCode:
      return "Partielle Korrelationskoeffizienten";
    case kClassedDataCode:
      return std::string("Kenngrößen aus klassierten Daten"_w);
    case 5210:
      return "Normalverteilung";
    case 5220:
      return "t-Verteilung";
    case 5230:
      return "Chi-Quadrat-Verteilung";
    case 5240:
      return "F-Verteilung";
    case 5250:
      return "Binomial-Verteilung";
    case 5260:
      return "Hypergeometrische Verteilung";
    default:
      return "Poisson-Verteilung";
  }
}

}  // namespace

// Order matters. check() puts the paired t-test's required fields into values in this order, and
// every distribution list ends with x then p, which check() uses to point at x.
std::vector<CalculatorField> CalculatorFieldList(int code) {
  switch (code) {
    case kPairedTTestCode:
      return {{"meandiff", "Mittelwert der Differenzen", kAny, false},
              {"sd", "SD der Differenzen", kPositive, false},
              {"n", "N (Paare)", CellRule{111, 2, 1e9}, false},
              kSidesField};
    // Mean and SD may stay blank here; the normal sheet then uses 0 and 1.
    case 5210:
      return {{"mean", "Mittelwert (leer: 0)", kAny, true}, {"sd", "SD (leer: 1)", kPositive, true}, kX, kP};
    case 5220:
    case 5230:
      return {{"df", "Freiheitsgrade", kDegreesOfFreedom, false}, kX, kP};
    case 5240:
      return {{"df1", "Freiheitsgrade 1", kDegreesOfFreedom, false},
              {"df2", "Freiheitsgrade 2", kDegreesOfFreedom, false},
              kX,
              kP};
    case 5250:
      return {{"n", "n (Versuche)", CellRule{111, 0, 1e9}, false},
              {"prob", "p (Erfolg)", kProbability, false},
              kX,
              kP};
    case 5260:
      return {{"population", "Grundgesamtheit N", CellRule{111, 1, 1e6}, false},
              {"successes", "Erfolge K", kCount, false},
              {"draws", "Ziehungen n", kCount, false},
              kX,
              kP};
    case kPoissonDistributionCode:
      return {{"lambda", "Lambda", CellRule{21, 0, 1e9}, false}, kX, kP};
    case kSampleSizeIndependentCode:
    case kSampleSizePairedCode:
      return {{"diff", "Differenz", kAny, false},
              {"sd", "SD", kPositive, false},
              {"power", "Power", kProbability, false},
              kAlpha,
              kSidesField};
    case kSampleSizeProportionsCode:
      return {{"p1", "Anteil 1", kProbability, false},
              {"p2", "Anteil 2", kProbability, false},
              {"power", "Power", kProbability, false},
              kAlpha,
              kSidesField};
    case kPartialCorrelationCode:
      return {{"n", "N (Fälle)", CellRule{111, 3, 1e9}, false}, kSidesField};
    default:
      return {};
  }
}

std::optional<std::string> CheckCalculatorValue(int code, const std::string& name, std::string_view text) {
  // A name found in the calculator's own list is judged only by that field's rule, and the message
  // uses the dialog's label.
  for (const CalculatorField& field : CalculatorFieldList(code)) {
    if (name != field.name) continue;
    CheckedValue value;
    if (const auto refusal = TDlgChk(text, field.rule, false, value)) return refusalOf(field.label, *refusal);
    return std::nullopt;
  }
  // Alpha and sidedness are judged alike wherever a calculator takes them.
  for (const CalculatorField* field : {&kAlpha, &kSidesField}) {
    // Reached for a name the calculator's list lacks. Alpha and sides are still checked here, e.g.
    // alpha for the odds ratio, whose field list is empty although its batch form accepts alpha.
    // Any other unknown name passes.
    if (name != field->name) continue;
    CheckedValue value;
    if (const auto refusal = TDlgChk(text, field->rule, false, value))
      return refusalOf(field->label, *refusal);
  }
  return std::nullopt;
}

// One row per field and one column. The list is built twice, once for the row count and once for
// m_fields, both from the same code.
CalculatorFieldsDialog::CalculatorFieldsDialog(Ui& ui, int code)
    : ValueDialog(ValueLayout::TwoValues, static_cast<int>(CalculatorFieldList(code).size()), 1),
      m_ui(ui),
      m_code(code),
      m_fields(CalculatorFieldList(code)) {
  for (const CalculatorField& field : m_fields) rowLabels.emplace_back(field.label);
  prompt = "Eingabe :";
}

// Walks the fields in order and stops at the first refusal, returning that field's index. A return
// of -1 means every field passed and m_input was replaced; a refusal leaves m_input as it was.
int CalculatorFieldsDialog::check() {
  CalculatorInput input;
  int xOrP = -1;
  for (int i = 0; i < static_cast<int>(m_fields.size()); ++i) {
    const CalculatorField& field = m_fields[static_cast<std::size_t>(i)];
    const std::string& typed = text(i, 0);
    const std::string name = field.name;
    // A blank optional field adds nothing to the input, so the calculation falls back to its
    // default or setting for it.
    if (isBlank(typed)) {
      if (field.optional) continue;
      m_ui.error(refusalOf(field.label, "Bitte einen Wert eingeben"));
      return i;
    }
    // When both x and p are typed, the refusal falls on whichever comes second, p, whatever it
    // holds.
    if (name == "x" || name == "p") {
      if (xOrP >= 0) {
        m_ui.error(refusalOf(field.label, "Nur x oder p eingeben, nicht beides"));
        return i;
      }
      xOrP = i;
    }
    CheckedValue value;
    if (const auto refusal = TDlgChk(typed, field.rule, false, value)) {
      m_ui.error(refusalOf(field.label, *refusal));
      return i;
    }
    // For the paired t-test the three required values go into values in field order (mean
    // difference, SD, N), which matches RunCalculator's values[0..2]. Its optional sidedness goes
    // to named, like every field of the other calculators.
    if (m_code == kPairedTTestCode && !field.optional)
      input.values.push_back(value.value);
    else
      input.named[name] = value.value;
  }
  // True whenever the list holds an x field, which is the case for the distributions; these must
  // then have one of x and p.
  const auto hasXAndP = std::any_of(m_fields.begin(), m_fields.end(),
                                    [](const CalculatorField& f) { return std::string_view(f.name) == "x"; });
  if (hasXAndP && xOrP < 0) {
    // x and p are the last two fields of every list that has x, so size - 2 is x's index.
    const int first = static_cast<int>(m_fields.size()) - 2;
    m_ui.error(refusalOf(kX.label, "Bitte x oder p eingeben"));
    return first;
  }
  m_input = std::move(input);
  return -1;
}

std::optional<std::vector<std::string>> RunCalculatorDialog(int code, Ui& ui,
                                                            const SignificanceLevels& levels, TTMng& tables,
                                                            const std::vector<std::string>* preset) {
  // A code that is no calculator gets no dialog at all.
  if (!IsCalculator(code)) return std::nullopt;
  std::vector<std::unique_ptr<ValueDialog>> dialogs = dialogsOf(code, ui);
  // Preset texts are one flat list for all dialogs, and offset walks it so each dialog takes the
  // next cells. With a 2-field dialog and a 30-cell grid, texts 0-1 go to the fields and 2-31 to
  // the grid; a shorter preset fills only the first cells.
  std::size_t offset = 0;
  for (const auto& dialog : dialogs) {
    dialog->caption = captionOf(code);
    // The help number is the code times ten, e.g. 5210 gives 52100.
    dialog->helpNumber = code * 10;
    const std::size_t cells = dialog->texts().size();
    if (preset && offset < preset->size()) {
      const auto begin = preset->begin() + static_cast<std::ptrdiff_t>(offset);
      const auto end =
          preset->begin() + static_cast<std::ptrdiff_t>(std::min(preset->size(), offset + cells));
      dialog->setTexts(std::vector<std::string>(begin, end));
    }
    offset += cells;
  }
  for (;;) {
    // Every dialog is shown on each round and keeps what was typed; cancelling any of them ends
    // the run.
    for (const auto& dialog : dialogs)
      if (!ui.valueDialog(*dialog)) return std::nullopt;
    // An empty grid closes like "Abbrechen".
    if (const auto* grid = dynamic_cast<const CheckedValueDialog*>(dialogs.back().get());
        grid && grid->layout() == ValueLayout::Grid && grid->checkedRows() == 0)
      return std::nullopt;
    // A fresh input on each round, so values from a refused round do not pile up in its vectors.
    CalculatorInput input;
    std::optional<std::string> refused = inputOf(code, dialogs, input);
    // The calculation runs only when inputOf found no fault; on success it writes the sheet.
    if (!refused) refused = RunCalculator(code, input, levels, tables);
    // The texts of all dialogs, joined in order, take exactly the shape that the preset argument
    // expects next time.
    if (!refused) {
      std::vector<std::string> texts;
      for (const auto& dialog : dialogs)
        texts.insert(texts.end(), dialog->texts().begin(), dialog->texts().end());
      return texts;
    }
    ui.error(*refused);
    // Where the answers cannot change, showing the dialog again would only repeat the refusal.
    if (!ui.answersCanChange()) return std::nullopt;
  }
}

}  // namespace veltrix
