// The graph dialogs "Graphik-Auswahl" of the statistical parameters (TKGPlotDlg) and the frequency
// tables (THFPlotDlg): thin views of their presentation models in core/graphics.
#pragma once

#include <functional>

class QWidget;

namespace veltrix {

class KGPlotModel;
class HFPlotModel;
class Ui;

inline constexpr int kKGPlotHelp = 115;
inline constexpr int kHFPlotHelp = 315;

// True on "OK" with the model's choices set; false on "Abbrechen".
bool RunKGPlotDialog(QWidget* parent, KGPlotModel& model, const std::function<void(int)>& help);
bool RunHFPlotDialog(QWidget* parent, HFPlotModel& model, Ui& ui, const std::function<void(int)>& help);

}  // namespace veltrix
