// Synchronous addition of a second statistics file: both files are read in parallel, records with equal
// values of a key variable (Ordnungsbegriff) are joined, and the variables of the second file become new
// variables of the current one.
//
// Both files must be sorted by their key in strictly ascending order. Keys are compared in a normalised
// form (NormalisedKey). The joined record keeps the base record up to F - 1 (F: the first position
// after the last base variable) and takes the additional record without its key field from F on: its
// part before the key at F .., its part after the key at F + G - 1 .. (G: the additional key's
// position), both cut at 7821. A record of one file only is written alone: a base record with its new
// fields blank, an additional record rearranged into that layout with its key copied into the base key
// field.
//
// Each appended variable gets the position where its data lands, so a gap in the additional structure
// stays a gap; a variable that would end beyond 7821 or would make more than 1050 variables is left out.
//
// The records go to a work file beside the statistics file, which is swapped in (the old file becoming
// the backup) together with the extended parameter file: the parameter file is written to its temporary
// first, and the statistics file is swapped in just before the parameter file takes its place. A
// failure at any step leaves both as they were and is reported.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/datafile/params.h"

namespace veltrix {

class Ui;

inline constexpr int kTextKeyLength = 30;
inline constexpr int kNumericKeyLength = 21;
// Above this size of the statistics file a progress box shows the records read.
inline constexpr std::int64_t kImportProgressBytes = 500000;
inline constexpr int kImportProgressStep = 50;

// The key text compared for a field text (as stored): a text key left-aligned in 30 characters, a
// numeric key in the 21-character form whose byte order is the numeric order for up to 10 integer
// digits and 10 decimals (negative values in ten's complement behind a "-", empty keys first).
std::string NormalisedKey(std::string_view field, bool text);
// The same into key (its buffer reused from record to record).
void NormaliseKeyInto(std::string_view field, bool text, std::string& key);

struct SyncAddOptions {
  // Fails the write that would take the bytes of the work file past this count (0: never).
  std::int64_t failWriteAt = 0;
  std::int64_t progressBytes = kImportProgressBytes;
};

struct SyncAddResult {
  enum class Outcome {
    Done,       // the work file replaced the statistics file, the parameter file is extended
    Cancelled,  // a dialog was cancelled
    Refused,    // a check failed (its message shown); nothing read or written
    SortError,  // a file is not in strict key order, or a key does not fit: reported, nothing changed
    Failed,     // a read, write or swap failed: reported, nothing changed
  };
  Outcome outcome = Outcome::Failed;
  std::int64_t baseRecords = 0;
  std::int64_t otherRecords = 0;
  std::int64_t joined = 0;
  std::int64_t written = 0;
  std::vector<std::string> added;    // names of the appended variables, as stored
  std::vector<std::string> leftOut;  // names of the additional variables that did not fit
  bool duplicateNamesKept = false;   // a duplicate name could not be made unique
};

// One synchronous addition into the statistics file whose parameter object is params. The caller holds
// the study's write lock.
class TImpO {
 public:
  TImpO(Ui& ui, TParams& params, std::string statisticsFile, SyncAddOptions options = {});

  // The whole command with its dialogs: the checks, the base key, the additional file, its key, the
  // merge and the swap.
  SyncAddResult AddFileSynchronously();

  // The steps, for a caller that has the answers already (veltrix-batch). Each shows its message and
  // returns false when the operation cannot go on.
  // The statistics file is not empty and has at least 2 variables.
  bool checkBaseFile();
  // The additional file: not the current file itself (by any name or link), its parameter file loaded
  // with at least 2 variables.
  bool setOtherFile(const std::string& otherFile);
  // The keys by their indexes in the two variable tables (1-based): both numeric or both text.
  bool setKeys(int baseKey, int otherKey);
  // Merges, extends the structure and swaps the files in.
  SyncAddResult merge();

  const TParams& otherParams() const { return m_other; }

 private:
  Ui& m_ui;
  TParams& m_params;
  std::string m_file;
  std::string m_otherFile;
  SyncAddOptions m_options;
  TParams m_other;
  VariableEntry m_baseKey;
  VariableEntry m_otherKey;
  int m_otherKeyIndex = 0;
};

}  // namespace veltrix
