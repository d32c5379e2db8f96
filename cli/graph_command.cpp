// STATFILE graph CODE [selection as for analyse] [choices] --save FILE: runs the analysis, answers
// its graph dialog with the choices of the command line (with the dialog's checks and messages),
// renders the picture off screen and saves it by the extension of FILE.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cli/batch.h"
#include "cli/batch_commands.h"
#include "cli/batch_options.h"
#include "core/analysis/analysis_procedure.h"
#include "core/analysis/graph_files.h"
#include "core/base/win1252.h"
#include "core/graphics/graph_dialogs.h"
#include "core/graphics/image_writers.h"
#include "core/output/table_layout.h"
#include "core/stats/text_helpers.h"
#include "gui/picture_output.h"

namespace veltrix::cli {
namespace {

// The graph options taken from the command line; fields left at their defaults keep the dialog's
// own preselection, and 1-based numbers are turned into the model's 0-based indexes only when they
// are applied.
struct GraphArguments {
  int tab = 0;   // 1.. (0: the first table)
  int type = 0;  // 1..4 (0: the preselected one)
  std::string range;
  bool connect = false;
  // 0 for mean and 1 for median, as --values sets it.
  int values = 0;
  bool byRows = false;
  bool seriesGiven = false;
  std::vector<std::string> series;
  std::string save;
  // Default picture size is 800x600; --size replaces both sides, each within 16..8000.
  int width = 800;
  int height = 600;
  // Multiplies both sides, both for the 64-megapixel limit and when the picture is saved; 1..3.
  int factor = 1;
  bool monochrome = false;
};

// Accepts only plain decimal digits, with no sign or blanks. The six-digit cap keeps v below
// 1,000,000, so the int cannot overflow. value is written only on success, so a refused text
// leaves the default as it was. Example: "8000" with 16..8000 gives 8000, while "-5" and "8001"
// are refused.
bool Whole(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  value = v;
  return true;
}

// Takes the graph options out of args, leaving the analysis arguments; usage errors are reported
// here (false: exit 1).
bool ParseGraphOptions(BatchUi& ui, std::vector<std::string>& args, GraphArguments& g) {
  std::vector<std::string> rest;
  // Steps i onto the option's value so the main loop skips it; returns null with a message when
  // the option is the last argument.
  const auto value = [&](std::size_t& i, const std::string& option) -> const std::string* {
    if (i + 1 >= args.size()) {
      ui.error(option + " erwartet einen Wert");
      return nullptr;
    }
    return &args[++i];
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--connect") {
      g.connect = true;
    } else if (a == "--mono") {
      g.monochrome = true;
    } else if (a == "--colour" || a == "--color") {
      g.monochrome = false;
    } else if (a == "--tab" || a == "--type" || a == "--factor") {
      const std::string* v = value(i, a);
      if (v == nullptr) return false;
      // Chooses the target field and its upper bound by option (tab 99, type 4, factor 3). Because
      // the lower bound is always 1, the value 0 meaning "default" cannot be typed in.
      int* target = a == "--tab" ? &g.tab : a == "--type" ? &g.type : &g.factor;
      const int high = a == "--tab" ? 99 : a == "--type" ? 4 : 3;
      if (!Whole(*v, 1, high, *target)) {
        ui.error(a + " erwartet eine Zahl 1.." + std::to_string(high));
        return false;
      }
    } else if (a == "--range") {
      const std::string* v = value(i, a);
      if (v == nullptr) return false;
      g.range = *v;
    } else if (a == "--values") {
      const std::string* v = value(i, a);
      if (v == nullptr) return false;
      if (*v != "mean" && *v != "median") {
        ui.error("--values erwartet mean oder median");
        return false;
      }
      // A later --values overrides an earlier one.
      g.values = *v == "median" ? 1 : 0;
    } else if (a == "--by") {
      const std::string* v = value(i, a);
      if (v == nullptr) return false;
      if (*v != "rows" && *v != "columns") {
        ui.error("--by erwartet rows oder columns");
        return false;
      }
      g.byRows = *v == "rows";
    } else if (a == "--series") {
      const std::string* v = value(i, a);
      if (v == nullptr) return false;
      g.seriesGiven = true;
      // Converted to Win-1252 before splitting so that the names compare with the model's offered
      // names; a repeated --series replaces the earlier list.
      g.series = SplitItems(utf8ToWin1252(*v));
    } else if (a == "--save") {
      const std::string* v = value(i, a);
      if (v == nullptr) return false;
      g.save = *v;
    } else if (a == "--size") {
      const std::string* v = value(i, a);
      if (v == nullptr) return false;
      // Splits at the first x or X: "1024x768" gives width 1024 and height 768. If either half is
      // refused, the whole option fails.
      const std::size_t x = v->find_first_of("xX");
      if (x == std::string::npos || !Whole(v->substr(0, x), 16, 8000, g.width) ||
          !Whole(v->substr(x + 1), 16, 8000, g.height)) {
        ui.error("--size erwartet BREITExHÖHE, jede 16..8000"_w);
        return false;
      }
    } else {
      // Anything unknown is kept in its order and handed on to the analysis as its selection
      // arguments.
      rest.push_back(a);
    }
  }
  // The target file and its format are checked before the analysis runs, so a wrong name ends as a
  // usage error without any work done.
  if (g.save.empty()) {
    ui.error("graph erwartet --save DATEI (.jpg, .bmp, .png, .svg oder .pdf)");
    return false;
  }
  if (ImageFormatOf(g.save) == ImageFormat::Unknown) {
    ui.error(g.save + ": unbekanntes Bildformat (.jpg, .bmp, .png, .svg oder .pdf)");
    return false;
  }
  // Computed in double so the product cannot overflow. Example: 8000x8000 at factor 3 is 576e6
  // pixels and is refused; the default 800x600 at factor 1 is 480,000.
  const double pixels = static_cast<double>(g.width) * g.factor * g.height * g.factor;
  if (pixels > 64e6) {
    ui.error("Das Bild wäre größer als 64 Megapixel."_w);
    return false;
  }
  // args is cut down to the analysis arguments only on success.
  args = rest;
  return true;
}

// Compares case-insensitively for ASCII a-z only, so other letters must match exactly. Returns the
// first matching index, or -1 when none matches.
int MatchSeries(const std::vector<std::string>& offered, const std::string& name) {
  for (std::size_t i = 0; i < offered.size(); ++i) {
    std::string a = offered[i], b = name;
    for (char& c : a) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (char& c : b) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (a == b) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// Options are parsed before the off-screen GUI session is opened, so usage errors exit early. The
// session stays alive for the whole analysis, render and save inside the callback.
int runGraph(BatchContext& context) {
  std::vector<std::string> args = context.options.args;
  GraphArguments g;
  if (!ParseGraphOptions(context.ui, args, g)) return kExitUsage;
  BatchUi& ui = context.ui;
  const OffscreenGuiSession gui;
  return RunAnalysisInBatch(context, args, [&](TTMnX& tables, AnalysisContext& analysis) -> int {
    TGrafDlg dialog;
    // A graph code is looked up only when the result tables offer tool 1; an empty code means this
    // result has no graph.
    dialog.code = tables.toolOffered(1) ? GraphCodeOf(analysis.code) : "";
    if (dialog.code.empty()) {
      ui.error("Keine Graphik-Auswahl möglich !"_w);
      return kExitFailed;
    }
    // The dialog reads the graph matrix the analysis left among its work files.
    dialog.files[0] = analysis.workFiles[kGraphMatrixFile];
    if (!dialog.checkFiles(ui)) return kExitFailed;
    TPic pic;
    if (dialog.code == "1") {
      KGGraphData data;
      if (!ReadKGGraphFile(ui, dialog.files[0], data)) return kExitFailed;
      KGPlotModel model(std::move(data));
      // The model's types are 0-based, so type 2 on the command line must appear as 1 in
      // offeredTypes.
      if (g.type != 0) {
        const auto& offered = model.offeredTypes();
        if (std::find(offered.begin(), offered.end(), g.type - 1) == offered.end()) {
          ui.error("Die Graphik-Art " + std::to_string(g.type) + " wird hier nicht angeboten.");
          return kExitFailed;
        }
        model.choices.type = g.type - 1;
      }
      if (!g.range.empty()) {
        const auto& codes = model.rangeCodes();
        const auto it = std::find(codes.begin(), codes.end(), g.range);
        if (it == codes.end()) {
          ui.error("Unbekannter Bereich " + g.range + " (z. B. 010200 Mittelw." + std::string("±"_w) + "SD)");
          return kExitFailed;
        }
        // The range is stored as the position of its code in rangeCodes, not as the code itself.
        model.choices.range = static_cast<int>(it - codes.begin());
      }
      model.choices.connect = g.connect;
      model.choices.values = g.values;
      // normalise runs after every choice is set and before build, so build sees the settled
      // choices.
      model.normalise();
      model.build(pic);
    } else if (dialog.code == "4") {
      HFGraphData data;
      if (!ReadHFGraphFile(ui, dialog.files[0], data)) return kExitFailed;
      HFPlotModel model(std::move(data));
      // The lower bound of 1 was already enforced by parsing; only the upper bound against the
      // number of tables is checked here.
      if (g.tab != 0) {
        if (g.tab > static_cast<int>(model.data().tables.size())) {
          ui.error("Die Tabelle " + std::to_string(g.tab) + " hat keine Graphik.");
          return kExitFailed;
        }
        model.choices.table = g.tab - 1;
      }
      // Set before offered() is read and before selecting, so the names are matched in the
      // orientation the error messages name (rows or columns).
      model.choices.byRows = g.byRows;
      const std::vector<std::string> offered = model.offered();
      // Names are selected in command-line order; the first unknown or refused name stops with
      // failure.
      for (const std::string& name : g.series) {
        const int index = MatchSeries(offered, name);
        if (index < 0) {
          ui.error(std::string(g.byRows ? "Keine Zeile " : "Keine Spalte ") + name);
          return kExitFailed;
        }
        if (!model.select(index)) {
          ui.error(model.selectionCaption() + " " + name + std::string(" nicht möglich"_w));
          return kExitFailed;
        }
      }
      // The dialog's own validation of the selection runs before the picture is built.
      if (!model.check(ui)) return kExitFailed;
      model.build(pic);
    } else {
      ui.error("Die Graphik dieses Ergebnisses gibt es im Stapelbetrieb noch nicht.");
      return kExitFailed;
    }
    // WriteError breaks out to the shared write-error message below; UnknownFormat is reported as
    // a usage error.
    switch (SavePicture(pic, g.save, g.width, g.height, g.factor, g.monochrome)) {
      case SaveOutcome::Saved:
        return kExitDone;
      case SaveOutcome::UnknownFormat:
        ui.error(g.save + ": unbekanntes Bildformat");
        return kExitUsage;
      case SaveOutcome::WriteError:
        break;
    }
    ui.error(g.save + ": Schreibfehler!");
    return kExitFailed;
  });
}

}  // namespace veltrix::cli
