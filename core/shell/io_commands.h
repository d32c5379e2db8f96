// Commands 1660 "KVT-Datei synchron hinzufügen", 1750 "Gruppe extrahieren" and 1760 "Variablenauswahl
// extrahieren" on the current statistics file.
#pragma once

#include <functional>

namespace veltrix {

struct GlobalState;
class ExportSelectionModel;

// The synchronous addition with its dialogs (TImpO). True when the extended file replaced the current
// one (the parameter object in the state is then extended and its selections cleared).
bool AddFileToCurrent(GlobalState& state);
// The group extraction with its dialogs; the current file is not changed.
bool ExtractGroupOfCurrent(GlobalState& state);
// The variable extraction; runDialog shows the variable selection (TExpDlg) and returns true on "OK".
bool ExtractVariablesOfCurrent(GlobalState& state,
                               const std::function<bool(ExportSelectionModel&)>& runDialog);

}  // namespace veltrix
