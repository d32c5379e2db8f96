// Export and extraction: the records of the statistics file, or a part of them, written to a new file.
//
// Modes 1..4 write the chosen variables in the formats of export_writers.h; mode 5 writes the records of
// one group unchanged to a new statistics file; mode 6 writes the chosen variables packed from position 1
// to a new statistics file with a new parameter file (the settings, class divisions and groups of the
// current one, the groups re-targeted to the new positions). Every output is written under a temporary
// name and renamed into place when complete, so a failed export leaves no partial output and nothing in
// place of a file it would have replaced.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/datafile/params.h"
#include "core/io/export_writers.h"

namespace veltrix {

class Ui;

inline constexpr int kExportProgressStep = 50;
inline constexpr std::int64_t kExportProgressBytes = 500000;

enum class ExportMode { FixedColumns = 1, Delimited = 2, DBase = 3, Dif = 4, Group = 5, Variables = 6 };

struct ExportOptions {
  ExportFormat format;
  // Fails the write that would take the output's bytes past this count (0: never).
  std::int64_t failWriteAt = 0;
  std::int64_t progressBytes = kExportProgressBytes;
};

struct ExportResult {
  enum class Outcome { Done, Cancelled, Refused, Failed };
  Outcome outcome = Outcome::Failed;
  std::int64_t recordsRead = 0;
  std::int64_t recordsWritten = 0;
  std::vector<int> undefinedGroups;  // mode 6: groups whose definition was dropped
};

// The title of a mode ("Gruppe extrahieren", "Teilmenge Variablen", ...).
std::string ExportTitle(ExportMode mode);

// The group of mode 6's new parameter file: each variable reference (position and type byte) replaced by
// the new position of the same chosen variable; references to "*DSNR" kept. A definition that refers to
// a field that was not chosen, or that is damaged (counts pointing past its 465 bytes), is dropped: the
// record then has no definition. False when it was dropped.
bool RetargetGroup(GroupRecord& group, const std::vector<ExportEntry>& chosen,
                   const std::vector<int>& newPositions);

// One export or extraction from the statistics file whose parameter object is params.
class TExpO {
 public:
  TExpO(Ui& ui, const TParams& params, std::string statisticsFile, ExportMode mode,
        ExportOptions options = {});

  // The whole command with its dialogs (the selection dialog through selectVariables, which the front
  // end provides for modes 1..4 and 6).
  ExportResult ExportFile(const std::function<std::optional<std::vector<int>>(TExpO&)>& selectVariables);

  // The steps, for a caller that has the answers already. Each shows its message and returns false when
  // the command cannot go on.
  // The statistics file is not empty; modes other than 5: the structure has variables.
  bool checkFile();
  // Modes 1..4, 6: the chosen variables by their indexes in the table (1-based), in selection order; a
  // variable given twice is taken once.
  void setSelection(const std::vector<int>& indexes);
  // Mode 5: the group (0..255; an undefined group is refused with a message).
  bool setGroup(int group);
  // The output file, with the refusals of the mode. confirmOverwrite: ask before replacing an existing
  // output statistics file (the file dialog asks itself); an existing parameter file of mode 6 is
  // always asked for. False when refused or not confirmed.
  bool setOutput(const std::string& outputFile, bool confirmOverwrite);
  // The pass over the records.
  ExportResult run();

  ExportOptions& options() { return m_options; }
  const std::vector<ExportEntry>& selection() const { return m_selection; }
  ExportMode mode() const { return m_mode; }

 private:
  bool refuseOutput(const std::string& outputFile);

  Ui& m_ui;
  const TParams& m_params;
  std::string m_file;
  ExportMode m_mode;
  ExportOptions m_options;
  std::vector<ExportEntry> m_selection;
  int m_group = 0;
  std::string m_output;
};

}  // namespace veltrix
