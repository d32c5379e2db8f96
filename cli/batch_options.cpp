/*
 * Splits the batch command line into the leading global options, the statistics file (or "-"), the
 * command word and the command's own arguments. SplitItems breaks the comma lists used by command
 * options into trimmed items.
 */
#include "cli/batch_options.h"

#include "core/stats/text_helpers.h"

namespace veltrix::cli {

// Scans options only up to the first word that is no option. Example: "--out r.txt daten.db sort
// ALTER" gives outFile r.txt, statFile daten.db, command sort, args [ALTER].
ParsedOptions parseBatchOptions(const std::vector<std::string>& argv) {
  BatchOptions o;
  std::size_t i = 0;
  for (; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
      return {o, {}};
    }
    if (a == "--version") {
      o.version = true;
      return {o, {}};
    }
    if (a == "--yes") {
      o.yes = true;
    } else if (a == "--csv") {
      o.csv = true;
    } else if (a.starts_with("--csv=")) {
      const std::string sep = a.substr(6);
      // "--csv=" and "--csv=;;" are both refused; exactly one character is needed.
      if (sep.size() != 1) return {std::nullopt, "--csv=SEP erwartet genau ein Trennzeichen"};
      o.csv = true;
      o.separator = sep[0];
    } else if (a == "--out") {
      if (i + 1 >= argv.size() || argv[i + 1].empty())
        return {std::nullopt, "--out erwartet einen Dateinamen"};
      // The next argument is taken as the name even if it begins with "-".
      o.outFile = argv[++i];
    } else if (a.starts_with("--out=")) {
      o.outFile = a.substr(6);
      if (o.outFile.empty()) return {std::nullopt, "--out erwartet einen Dateinamen"};
    } else if (a == "--") {
      // "--" ends the options, so a statistics file whose name starts with "-" can follow.
      ++i;
      break;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      // Selection options (--vars1 ...) belong to the command and follow it.
      return {std::nullopt, "unbekannte Option " + a};
    } else {
      break;
    }
  }
  if (i >= argv.size()) return {std::nullopt, "Statistikdatei (oder -) und Befehl fehlen"};
  o.statFile = argv[i++];
  if (i >= argv.size()) return {std::nullopt, "Befehl fehlt"};
  o.command = argv[i++];
  // Everything after the command, including options such as --vars1, is passed on unchecked.
  o.args.assign(argv.begin() + static_cast<std::ptrdiff_t>(i), argv.end());
  return {o, {}};
}

// "A,,B " gives "A", "", "B"; an empty text gives one empty item.
std::vector<std::string> SplitItems(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  for (char c : text) {
    if (c == ',') {
      items.push_back(TrimBlanks(item, 0));
      item.clear();
    } else {
      item += c;
    }
  }
  items.push_back(TrimBlanks(item, 0));
  return items;
}

}  // namespace veltrix::cli
