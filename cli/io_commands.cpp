// STATFILE add OTHER --key NAME --other-key NAME: the synchronous addition of command 1660.
// STATFILE extract-group N OUTFILE: the group extraction of command 1750.
// STATFILE extract-vars OUTFILE --vars A,B,... [--group N] [--comma]: the variable extraction of 1760.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/batch.h"
#include "cli/batch_commands.h"
#include "core/base/win1252.h"
#include "core/datafile/params.h"
#include "core/io/export.h"
#include "core/io/sync_add.h"
#include "core/stats/text_helpers.h"

namespace veltrix::cli {

using namespace veltrix::literals;

namespace {

// The index (1..count) of the variable named name (blanks around it ignored); 0 when there is none.
int VariableIndex(const TParams& params, std::string_view name) {
  // Variable numbers are 1-based, so 0 can mean "none"; a blank name returns 0 without any search.
  const std::string_view wanted = TrimmedView(name);
  if (wanted.empty()) return 0;
  for (int i = 1; i <= params.variableCount(); ++i)
    if (TrimmedView(params.getVariable(i).name) == wanted) return i;
  return 0;
}

// Splits at every comma without trimming and keeps empty parts: "A,,B" gives "A", "", "B", and ""
// gives one empty part. An empty part then fails the variable lookup.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : text) {
    if (c == ',') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

// Always returns false; callers use it with the comma operator to print the message and still
// return kExitFailed.
bool RefuseMissingVariable(BatchContext& context, std::string_view name, const std::string& file) {
  context.ui.error("Variable " + std::string(TrimmedView(name)) + " ist in " + fileNameForDisplay(file) +
                   " nicht vorhanden");
  return false;
}

}  // namespace

int runAdd(BatchContext& context) {
  const std::vector<std::string>& args = context.options.args;
  std::string other;
  std::string key;
  std::string otherKey;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // An option missing its value falls to the later branches; because it starts with '-', it is
    // reported as an unknown argument.
    if ((args[i] == "--key" || args[i] == "--other-key") && i + 1 < args.size()) {
      (args[i] == "--key" ? key : otherKey) = utf8ToWin1252(args[i + 1]);
      ++i;
    } else if (other.empty() && !args[i].empty() && args[i][0] != '-') {
      other = args[i];
    } else {
      context.ui.error("add kennt die Angabe " + utf8ToWin1252(args[i]) + " nicht");
      return kExitUsage;
    }
  }
  if (other.empty() || key.empty() || otherKey.empty()) {
    context.ui.error("add erwartet ZUSATZDATEI --key NAME --other-key NAME");
    return kExitUsage;
  }
  TParams params(context.ui);
  if (!ReadStudyParametersToChange(context, params)) return kExitFailed;
  // Each step stops at the first failure: base file, base key, other file, other key, the key
  // pair, then the merge.
  TImpO imp(context.ui, params, context.options.statFile);
  if (!imp.checkBaseFile()) return kExitFailed;
  const int baseKey = VariableIndex(params, key);
  if (baseKey == 0) return RefuseMissingVariable(context, key, context.options.statFile), kExitFailed;
  if (!imp.setOtherFile(other)) return kExitFailed;
  // The other key is looked up in the other file's parameters, which exist only after setOtherFile
  // succeeds.
  const int keyOfOther = VariableIndex(imp.otherParams(), otherKey);
  if (keyOfOther == 0) return RefuseMissingVariable(context, otherKey, other), kExitFailed;
  if (!imp.setKeys(baseKey, keyOfOther)) return kExitFailed;
  const SyncAddResult result = imp.merge();
  if (result.outcome != SyncAddResult::Outcome::Done) return kExitFailed;
  std::string line;
  line += "Datensätze geschrieben: "_w;
  context.output.writeLine(line + std::to_string(result.written) +
                           " (verbunden: " + std::to_string(result.joined) + ")");
  // Added variables are listed first, then those left out of the merge.
  for (const std::string& name : result.added) {
    line.clear();
    line += "Variable hinzugefügt: "_w;
    context.output.writeLine(line + std::string(TrimmedView(name)));
  }
  for (const std::string& name : result.leftOut)
    context.output.writeLine("Variable nicht aufgenommen: " + std::string(TrimmedView(name)));
  return kExitDone;
}

int runExtractGroup(BatchContext& context) {
  const std::vector<std::string>& args = context.options.args;
  // Exactly a group number and an output file are expected.
  if (args.size() != 2) {
    context.ui.error("extract-group erwartet N AUSGABEDATEI");
    return kExitUsage;
  }
  const auto n = GroupOrClassNumber(context, args[0], kMaxGroups, "extract-group");
  if (!n) return kExitUsage;
  TParams params(context.ui);
  if (!ReadStudyParameters(context, params)) return kExitFailed;
  TExpO exp(context.ui, params, context.options.statFile, ExportMode::Group);
  // Short-circuits in order: file check, group, output; the first failure ends the command.
  if (!exp.checkFile() || !exp.setGroup(*n) || !exp.setOutput(args[1], true)) return kExitFailed;
  const ExportResult result = exp.run();
  if (result.outcome != ExportResult::Outcome::Done) return kExitFailed;
  std::string line;
  line += "Datensätze extrahiert: "_w;
  context.output.writeLine(line + std::to_string(result.recordsWritten) + " von " +
                           std::to_string(result.recordsRead));
  return kExitDone;
}

namespace {

// Shared by extract-vars (arguments from 0) and export (from 1, after the format word); mode
// chooses the output form.
int ExtractOrExport(BatchContext& context, ExportMode mode, std::size_t first) {
  const std::vector<std::string>& args = context.options.args;
  std::string output;
  std::string vars;
  std::optional<int> group;
  bool comma = false;
  // Default ';'. --delimiter is taken only with a one-character value; otherwise it falls through
  // and is reported as unknown.
  char delimiter = ';';
  for (std::size_t i = first; i < args.size(); ++i) {
    if (args[i] == "--vars" && i + 1 < args.size()) {
      vars = utf8ToWin1252(args[++i]);
    } else if (args[i] == "--group" && i + 1 < args.size()) {
      // Uses the running command's name in its messages; an invalid number is a usage error.
      group = GroupOrClassNumber(context, args[++i], kMaxGroups, context.options.command.c_str());
      if (!group) return kExitUsage;
    } else if (args[i] == "--delimiter" && i + 1 < args.size() && args[i + 1].size() == 1) {
      delimiter = args[++i][0];
    } else if (args[i] == "--comma") {
      comma = true;
    } else if (output.empty() && !args[i].empty() && args[i][0] != '-') {
      output = args[i];
    } else {
      context.ui.error(context.options.command + " kennt die Angabe " + utf8ToWin1252(args[i]) + " nicht");
      return kExitUsage;
    }
  }
  if (output.empty() || vars.empty()) {
    context.ui.error(context.options.command + " erwartet AUSGABEDATEI --vars A,B,...");
    return kExitUsage;
  }
  TParams params(context.ui);
  if (!ReadStudyParameters(context, params)) return kExitFailed;
  // The format options must be set before TExpO is built, since they are passed to its
  // constructor.
  ExportOptions options;
  options.format.decimalComma = comma;
  options.format.delimiter = delimiter;
  TExpO exp(context.ui, params, context.options.statFile, mode, options);
  if (!exp.checkFile()) return kExitFailed;
  std::vector<int> indexes;
  // Names are resolved in list order, and duplicates stay; the first missing name stops the
  // command before any output is written.
  for (const std::string& name : SplitList(vars)) {
    const int index = VariableIndex(params, name);
    if (index == 0) return RefuseMissingVariable(context, name, context.options.statFile), kExitFailed;
    indexes.push_back(index);
  }
  // The selection is set first, then the optional group, then the output file; the run happens
  // only after all three.
  exp.setSelection(indexes);
  if (group && !exp.setGroup(*group)) return kExitFailed;
  if (!exp.setOutput(output, true)) return kExitFailed;
  const ExportResult result = exp.run();
  if (result.outcome != ExportResult::Outcome::Done) return kExitFailed;
  std::string line;
  line += "Datensätze extrahiert: "_w;
  context.output.writeLine(line + std::to_string(result.recordsWritten) + " von " +
                           std::to_string(result.recordsRead));
  // Lists the selected variables as the exporter holds them after the run.
  for (const ExportEntry& e : exp.selection())
    context.output.writeLine("Variable: " + std::string(TrimmedView(e.name)));
  // Reports each group the result marks as undefined in the new parameter file.
  for (const int g : result.undefinedGroups)
    context.output.writeLine("Gruppe " + std::to_string(g) +
                             " ist in der neuen Parameterdatei nicht definiert");
  return kExitDone;
}

}  // namespace

int runExtractVars(BatchContext& context) {
  return ExtractOrExport(context, ExportMode::Variables, 0);
}

int runExport(BatchContext& context) {
  const std::vector<std::string>& args = context.options.args;
  // The format word must be the first argument; its entry decides the export mode.
  const std::vector<std::pair<std::string, ExportMode>> formats = {{"fixed", ExportMode::FixedColumns},
                                                                   {"csv", ExportMode::Delimited},
                                                                   {"dbase", ExportMode::DBase},
                                                                   {"dif", ExportMode::Dif}};
  for (const auto& [name, mode] : formats)
    if (!args.empty() && args[0] == name) return ExtractOrExport(context, mode, 1);
  context.ui.error("export erwartet fixed|csv|dbase|dif AUSGABEDATEI --vars A,B,...");
  return kExitUsage;
}

}  // namespace veltrix::cli
