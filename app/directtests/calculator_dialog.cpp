/*
 * Builds and checks the input form of one calculator. The constructor asks CalculatorFieldsOf for
 * the calculator's named inputs and adds one line edit per input, plus one more for
 * space-separated plain values when the calculator takes them. m_fields keeps the edits in
 * creation order. accept walks m_fields in that order to build a command-line style argument list,
 * which ReadCalculatorArguments parses and RunCalculator computes. Any refusal is shown through
 * Ui, and the dialog stays open until the run succeeds.
 */
#include "app/directtests/calculator_dialog.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

#include "app/shell/qt_text.h"
#include "core/base/ui.h"
#include "core/base/win1252.h"
#include "core/directtests/calculator_sheets.h"

namespace veltrix {
namespace {

using namespace veltrix::literals;

// Looks up the German label of an input name and shows any name missing from the table as it
// stands.
QString labelOf(const std::string& name, int code) {
  static const std::map<std::string, std::string> labels = {
      {"mean", "Mittelwert"},
      {"sd", "SD"},
      {"df", "Freiheitsgrade"},
      {"df1", "Freiheitsgrade 1"},
      {"df2", "Freiheitsgrade 2"},
      {"n", "N"},
      {"prob", "p (Erfolg)"},
      {"population", "Grundgesamtheit N"},
      {"successes", "Erfolge K"},
      {"draws", "Ziehungen n"},
      {"lambda", "Lambda"},
      {"diff", "Differenz"},
      {"power", "Power"},
      {"p1", "Anteil 1"},
      {"p2", "Anteil 2"},
      {"alpha", "Alpha (leer: Einstellung)"},
      {"sides", "Seiten 1|2 (leer: Einstellung)"},
      {"rows", "Zeilen"},
      {"limits", "Klassengrenzen (durch Komma getrennt)"},
      {"counts", std::string("Häufigkeiten (durch Komma getrennt)"_w)},
  };
  // An empty name stands for the field of plain values, whose label depends on which calculator
  // the code names.
  if (name.empty()) {
    switch (code) {
      case kPairedTTestCode:
        return QStringLiteral("MW-Differenz  SD  N");
      case kOddsRatioCode:
        return QStringLiteral("a  b  c  d");
      case kContingencyCode:
        return QStringLiteral("Zellen zeilenweise");
      default:
        return QStringLiteral("r12 r13 ... r23 ...");
    }
  }
  const auto it = labels.find(name);
  return toQString(it == labels.end() ? name : it->second);
}

}  // namespace

// If CalculatorFieldsOf gives nothing for the code, the dialog has no fields at all, only OK and
// Cancel.
TCalcDlg::TCalcDlg(int code, Ui& ui, const SignificanceLevels& levels, TTMng& tables, QWidget* parent)
    : QDialog(parent), m_code(code), m_ui(ui), m_levels(levels), m_tables(tables) {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  const CalculatorFields* fields = CalculatorFieldsOf(code);
  if (fields) {
    // Required inputs come first and optional ones follow. accept relies on this order only for
    // where each argument sits in the list.
    std::vector<std::string> names = fields->required;
    names.insert(names.end(), fields->optional.begin(), fields->optional.end());
    for (const std::string& name : names) {
      auto* edit = new QLineEdit(this);
      // The "x|p" input gets a combo box in place of a text label, and the combo chooses which
      // option the entered value is passed as.
      if (name == "x|p") {
        m_xOrP = new QComboBox(this);
        m_xOrP->addItems({QStringLiteral("Wert x"), QStringLiteral("Wahrscheinlichkeit p")});
        form->addRow(m_xOrP, edit);
      } else {
        form->addRow(labelOf(name, code), edit);
      }
      m_fields.emplace_back(name, edit);
    }
    // The plain-values field is stored under the empty name, which is how accept and field()
    // recognise it.
    if (fields->positional != 0) {
      auto* edit = new QLineEdit(this);
      form->addRow(labelOf("", code), edit);
      m_fields.emplace_back("", edit);
    }
  }
  setWindowTitle(QStringLiteral("Tests direkt"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TCalcDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TCalcDlg::reject);
  layout->addWidget(buttons);
}

QLineEdit* TCalcDlg::field(const std::string& name) const {
  for (const auto& [n, edit] : m_fields)
    if (n == name) return edit;
  return nullptr;
}

void TCalcDlg::accept() {
  const CalculatorFields* fields = CalculatorFieldsOf(m_code);
  std::vector<std::string> args;
  for (const auto& [name, edit] : m_fields) {
    // Surrounding blanks are dropped, so a field holding only spaces counts as empty.
    const std::string text = fromQString(edit->text().trimmed());
    // An empty field that the calculator needs is named before anything is computed; what the
    // field holds is judged by the calculator itself.
    const bool required = fields != nullptr &&
                          (name.empty() ? fields->positional != 0
                                        : std::find(fields->required.begin(), fields->required.end(), name) !=
                                              fields->required.end());
    if (required && text.empty()) {
      // For the x/p input, the message names whichever of the two the combo currently shows.
      const QString label = name == "x|p" ? m_xOrP->currentText() : labelOf(name, m_code);
      m_ui.error(fromQString(QStringLiteral("Bitte einen Wert eingeben: ") + label));
      edit->setFocus();
      return;
    }
    // Plain values are split on spaces into one argument each, so "12 5 3 7" becomes four
    // arguments. Repeated spaces produce no empty arguments.
    if (name.empty()) {
      for (const QString& value : edit->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        args.push_back(fromQString(value));
      continue;
    }
    // Empty optional fields are left out, so the calculator uses its own default, such as the
    // settings named in the labels.
    if (text.empty()) continue;
    // Each named input becomes an option and its value, for example "--mean" and "5". The x/p
    // input becomes "--x" or "--p" depending on the combo.
    args.push_back("--" + (name == "x|p" ? std::string(m_xOrP->currentIndex() == 0 ? "x" : "p") : name));
    args.push_back(text);
  }
  CalculatorInput input;
  if (const std::string usage = ReadCalculatorArguments(m_code, args, input); !usage.empty()) {
    // The reader speaks in the batch command's options; the window says it in its own words.
    m_ui.error("Unzulässige Eingabe"_w);
    return;
  }
  // A returned text is a refusal to compute. It is shown, and the dialog stays open so the input
  // can be corrected.
  if (const auto refused = RunCalculator(m_code, input, m_levels, m_tables)) {
    m_ui.error(*refused);
    return;
  }
  // The dialog closes only after a successful run.
  QDialog::accept();
}

}  // namespace veltrix
