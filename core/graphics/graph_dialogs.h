// The graph dialog object TGrafDlg (which graph dialog belongs to the shown result, which work files
// hold its data, the dialogs' last choices) and the presentation models of the graph dialogs of the
// statistical parameters (TKGPlotDlg, graph code "1") and the frequency tables (THFPlotDlg, "4"). The
// models hold the choices and their rules and fill the picture model; the window's dialogs and the
// batch command only show them and pass the user's choices on.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/analysis/graph_files.h"
#include "core/graphics/picture.h"

namespace veltrix {

class Ui;

// The graph code of a result of the analysis code: "1" statistical parameters, "4" frequency tables,
// "5" time-event analysis; "" when its graph dialog does not exist.
std::string GraphCodeOf(int analysisCode);

struct KGChoices {
  int type = -1;         // 0 "Punkt / Bereich", 1 "Säule / Bereich", 2 "Punkte-Diagramm", 3 box plot
  int range = 0;         // index into the range list
  bool connect = false;  // "&Verbinden"
  int values = 0;        // "&Werte": 0 "Mittelwerte", 1 "Mediane"
  friend bool operator==(const KGChoices&, const KGChoices&) = default;
};

struct HFChoices {
  int table = 0;              // index into the tables produced
  bool byRows = false;        // "Darstellung von": "Spalten" (false) or "Zeilen"
  std::vector<int> selected;  // indexes into the offered rows or columns
  friend bool operator==(const HFChoices&, const HFChoices&) = default;
};

class TGrafDlg {
 public:
  std::string code;                  // first character selects the dialog; "" = no graph
  std::array<std::string, 4> files;  // the work files of the result
  // The last choices, and the result they were made for.
  KGChoices kgChoices;
  HFChoices hfChoices;
  long long resultSerial = -1;

  void reset();
  // The first named file that does not exist: "Fehlender Graphik-File " + name, false.
  bool checkFiles(Ui& ui) const;
};

class KGPlotModel {
 public:
  explicit KGPlotModel(KGGraphData data);

  static const char* typeCaption(int type);
  // The types offered, in order (indexes 0..3).
  const std::vector<int>& offeredTypes() const { return m_types; }
  // Range codes (six digits) and captions, in order.
  const std::vector<std::string>& rangeCodes() const { return m_codes; }
  const std::vector<std::string>& rangeCaptions() const { return m_captions; }

  bool rangeVisible() const { return choices.type == 0 || choices.type == 1; }
  bool connectVisible() const { return choices.type != 2; }
  bool valuesVisible() const { return choices.type == 3 && choices.connect; }
  // Keeps a type that is offered and a range within the list.
  void normalise();

  const KGGraphData& data() const { return m_data; }
  void build(TPic& pic) const;

  KGChoices choices;

 private:
  KGGraphData m_data;
  std::vector<int> m_types;
  std::vector<std::string> m_codes;
  std::vector<std::string> m_captions;
};

class HFPlotModel {
 public:
  static constexpr int kMaxSelection = 6;
  explicit HFPlotModel(HFGraphData data);

  // Captions of the tables produced ("Abs. Hfgk.", "Sp.-%", ...).
  std::vector<std::string> tableCaptions() const;
  // The rows or columns offered as series, by the current "Darstellung von".
  std::vector<std::string> offered() const;
  std::string selectionCaption() const;  // "Auswahl (max. 6) :"
  // Moves an offered entry into the selection (false when full or already there) or out of it.
  bool select(int index);
  void deselect(int index);
  // "Keine Zeilen/Spalten ausgewählt!" for an empty selection.
  bool check(Ui& ui) const;
  void normalise();

  const HFGraphData& data() const { return m_data; }
  // The value of the chosen table at row r, column c (c == cols: the total column).
  double value(int transformation, int r, int c) const;
  void build(TPic& pic) const;

  HFChoices choices;

 private:
  HFGraphData m_data;
};

}  // namespace veltrix
