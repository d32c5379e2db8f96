// STATFILE analyse CODE [selection]: an analysis of the "Auswerten" menu with the boxes of the
// variable selection filled from the command line.
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/batch.h"
#include "cli/batch_commands.h"
#include "cli/batch_options.h"
#include "core/analysis/descriptors.h"
#include "core/analysis/selection_slots.h"
#include "core/analysis/variable_selection.h"
#include "core/base/win1252.h"
#include "core/datafile/params.h"
#include "core/output/table_layout.h"
#include "core/procedures/families.h"
#include "core/procedures/multivariate.h"
#include "core/procedures/time_event.h"
#include "core/stats/number_format.h"
#include "core/stats/text_helpers.h"

namespace veltrix::cli {
namespace {

// Links an analyse option to the selection box it fills; RunAnalysisInBatch reads a box's option
// name back as kBoxOptions[box - 1], so the entries must stand in the order of their box numbers,
// counting from 1.
struct BoxOption {
  const char* name;
  int box;
};
constexpr BoxOption kBoxOptions[] = {
    {"--vars1", kVariableBox1}, {"--class1", kClassBox1},   {"--vars2", kVariableBox2},
    {"--class2", kClassBox2},   {"--vars3", kVariableBox3}, {"--class3", kClassBox3},
    {"--groups1", kGroupBox1},  {"--groups2", kGroupBox2},
};

// Command-line state: code is 1..9999 once parsed, boxes keep their command-line order and may
// name one box twice, and transformation stays -1 when --transform is not given.
struct AnalyseArguments {
  int code = 0;
  std::vector<std::pair<int, std::vector<std::string>>> boxes;
  bool complete = false;
  int transformation = -1;
  bool progress = false;
  std::vector<std::string> testTimes;  // --test-at, in order
  // --action CODE[:ANSWER], in order: the table window's extra buttons with their dialog's answer.
  std::vector<std::pair<int, std::optional<std::string>>> actions;
};

// Accepts only one to four decimal digits, so the value stays at most 9999 and cannot overflow;
// leading zeros count ("0012" gives 12). On any refusal value is left unchanged.
bool ParseWhole(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 4) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  value = v;
  return true;
}

// Usage errors are reported here; false means exit 1.
bool ParseArguments(BatchContext& context, const std::vector<std::string>& args, AnalyseArguments& parsed) {
  // The code must come first: "analyse --vars1 X 11" fails here because "--vars1" is not digits.
  if (args.empty() || !ParseWhole(args[0], 1, 9999, parsed.code)) {
    context.ui.error(
        "analyse erwartet einen Auswertungscode, z. B. analyse 11 --vars1 GROESSE --groups1 1,2");
    return false;
  }
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--complete") {
      parsed.complete = true;
      continue;
    }
    if (a == "--progress") {
      parsed.progress = true;
      continue;
    }
    if (a == "--test-at") {
      if (i + 1 >= args.size()) {
        context.ui.error("--test-at erwartet einen Zeitpunkt");
        return false;
      }
      // The time is passed on unparsed, only converted to Windows-1252; TTMHC judges it later.
      parsed.testTimes.push_back(utf8ToWin1252(args[++i]));
      continue;
    }
    if (a == "--action") {
      // A missing argument gives an empty text, which ParseWhole refuses. Without a colon, find
      // returns npos and substr takes the whole text: "1022" gives action 1022 with no answer,
      // "1021:GEWICHT" gives 1021 with answer "GEWICHT", and "1022:" gives an empty answer that is
      // still present.
      const std::string text = i + 1 < args.size() ? args[i + 1] : std::string();
      const std::size_t colon = text.find(':');
      int action = 0;
      if (!ParseWhole(text.substr(0, colon), 1, 9999, action)) {
        context.ui.error(
            "--action erwartet einen Aktionscode, z. B. --action 1021:GEWICHT oder --action 1022");
        return false;
      }
      std::optional<std::string> answer;
      if (colon != std::string::npos) answer = utf8ToWin1252(text.substr(colon + 1));
      parsed.actions.emplace_back(action, answer);
      ++i;
      continue;
    }
    if (a == "--transform") {
      // The upper bound comes from kTransformationCount, not from the 9 named in the message.
      if (i + 1 >= args.size() ||
          !ParseWhole(args[i + 1], 0, kTransformationCount - 1, parsed.transformation)) {
        context.ui.error("--transform erwartet eine Zahl 0..9 (0 keine Transformation)");
        return false;
      }
      ++i;
      continue;
    }
    bool known = false;
    for (const BoxOption& option : kBoxOptions) {
      if (a != option.name) continue;
      known = true;
      if (i + 1 >= args.size()) {
        context.ui.error(a + " erwartet eine Liste, durch Kommas getrennt");
        return false;
      }
      // The list is split into items by SplitItems; repeating an option adds another entry for the
      // same box.
      parsed.boxes.emplace_back(option.box, SplitItems(utf8ToWin1252(args[i + 1])));
      ++i;
    }
    if (!known) {
      context.ui.error("analyse kennt die Angabe " + utf8ToWin1252(a) + " nicht");
      return false;
    }
  }
  return true;
}

// A scratch directory for the work files of one run, removed at the end.
class ScratchDirectory {
 public:
  // mkdtemp replaces the XXXXXX in the buffer itself; if it fails, m_path stays empty, and the
  // caller checks for that before using the directory.
  ScratchDirectory() {
    std::error_code ec;
    std::string base = std::filesystem::temp_directory_path(ec).string();
    if (ec || base.empty()) base = "/tmp";
    std::string pattern = base + "/veltrix-analyse-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
  }
  // Removes the directory with all work files; the error_code form keeps a failed removal from
  // throwing out of the destructor.
  ~ScratchDirectory() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

// Progress callback for RunAnalysisPass: stream is the std::ostream pointer handed over with it,
// and the percentage is printed with no decimals.
void PrintProgress(void* stream, double percent) {
  *static_cast<std::ostream*>(stream) << "Auswertung: " << FormatDecimals(0, percent) << " %\n";
}

}  // namespace

// Usage errors from parsing return kExitUsage; every later refusal returns kExitFailed. The
// selection model is filled and accepted before the scratch directory exists, so a refused
// selection creates no directory.
int RunAnalysisInBatch(BatchContext& context, const std::vector<std::string>& args,
                       const AfterAnalysis& after) {
  AnalyseArguments parsed;
  if (!ParseArguments(context, args, parsed)) return kExitUsage;
  TParams params(context.ui);
  if (!ReadStudyParameters(context, params)) return kExitFailed;
  const PreparedAnalysis prepared = PrepareDescriptor(parsed.code);
  // An empty descriptor or an unknown code both end here, before the study data is touched.
  if (prepared.descriptor.empty() || !HasAnalysis(parsed.code)) {
    context.ui.error(std::string("Für den Code "_w) + std::to_string(parsed.code) +
                     " gibt es keine Auswertung.");
    return kExitFailed;
  }
  VariableSelectionModel model(context.ui, params, parsed.code, prepared.descriptor, prepared.title);
  for (const auto& [box, items] : parsed.boxes) {
    if (!model.present(box)) {
      context.ui.error("Die Auswertung " + std::to_string(parsed.code) +
                       std::string(" hat kein Feld für "_w) + std::string(kBoxOptions[box - 1].name) + ".");
      return kExitFailed;
    }
    const std::string refusal = model.setEntries(box, items);
    if (!refusal.empty()) {
      context.ui.error(refusal);
      return kExitFailed;
    }
  }
  // A request is refused rather than ignored when the analysis does not offer it; setCompleteCases
  // is still called with false when --complete is absent.
  if (parsed.complete && !model.completeCasesOffered()) {
    context.ui.error("Die Auswertung " + std::to_string(parsed.code) + " bietet --complete nicht an.");
    return kExitFailed;
  }
  model.setCompleteCases(parsed.complete);
  if (parsed.transformation >= 0) {
    if (!model.transformationOffered()) {
      context.ui.error("Die Auswertung " + std::to_string(parsed.code) + " bietet --transform nicht an.");
      return kExitFailed;
    }
    model.setTransformation(parsed.transformation);
  }
  // missingBox returns 0 when every box has its minimum of entries; otherwise its number names the
  // option to report.
  if (const int box = model.missingBox(); box != 0) {
    const std::string option = kBoxOptions[box - 1].name;
    context.ui.error(std::string("Zu wenige Einträge für \""_w) + model.boxCaption(box) + "\" (" + option +
                     ", mindestens " + std::to_string(model.minimum(box)) + ")");
    return kExitFailed;
  }
  if (!model.accept()) return kExitFailed;

  ScratchDirectory scratch;
  if (scratch.path().empty()) {
    context.ui.error("Kein Verzeichnis für die Arbeitsdateien"_w);
    return kExitFailed;
  }
  TTMnX tables;
  AnalysisContext analysis{context.ui, params, tables, parsed.code};
  UseFileSettings(analysis, params.settings());
  // The five work files live in the scratch directory, which is removed only when this function
  // returns, so the tests and actions below can still read them.
  const char* extensions[5] = {"/work.$$a", "/work.$$b", "/work.$$m", "/work.$$x", "/work.$$y"};
  for (std::size_t i = 0; i < 5; ++i) analysis.workFiles[i] = scratch.path() + extensions[i];
  const AnalysisRunResult result =
      RunAnalysisPass(analysis, context.options.statFile, prepared.title,
                      parsed.progress ? &PrintProgress : nullptr, &context.ui.errorStream());
  if (result.noResult) {
    context.ui.error("Die Auswertung " + std::to_string(parsed.code) +
                     " hat die Datei gelesen, liefert aber kein Ergebnis.");
    return kExitFailed;
  }
  if (!result.ok) return kExitFailed;
  // A caller-supplied continuation takes over entirely: the tables are not written here, and
  // --test-at and --action are ignored.
  if (after) return after(tables, analysis);
  const std::string fileName = std::filesystem::path(context.options.statFile).filename().string();
  WriteResultTables(context, tables, fileName);
  // The test at each time point, as "Ausgabe/Test" runs it, and the tables again after each.
  for (const std::string& time : parsed.testTimes) {
    // Checked again before each time, since each test rewrites the tables.
    if (!tables.toolOffered(3)) {
      context.ui.error("Für dieses Ergebnis gibt es keinen Zusatztest."_w);
      return kExitFailed;
    }
    if (!TTMHC(context.ui, tables, analysis.workFiles, analysis.significance, time)) return kExitFailed;
    WriteResultTables(context, tables, fileName);
  }
  // The extra buttons of the table window, each with its dialog answered; the tables again after each
  // one that rewrites them.
  for (const auto& [action, answer] : parsed.actions) {
    if (!RunMultivariateAction(context.ui, tables, analysis.workFiles, analysis.significance, action, answer))
      return kExitFailed;
    // The limits action leaves the tables unchanged, so they are not written again after it.
    if (action != kActionLimits) WriteResultTables(context, tables, fileName);
  }
  return kExitDone;
}

// Plain analyse: the result tables are written here, with no continuation.
int runAnalyse(BatchContext& context) {
  return RunAnalysisInBatch(context, context.options.args, nullptr);
}

}  // namespace veltrix::cli
