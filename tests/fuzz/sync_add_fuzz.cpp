// Two statistics files and their keys from the input through the synchronous addition: the first byte
// chooses the kinds and lengths of the keys, the second where the input is split into the base and the
// additional file. Nothing may crash or read out of bounds; a run that does not succeed leaves the base
// file and its parameter file as they were, and a successful one writes every record of both files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/datafile/params.h"
#include "core/datafile/stat_record.h"
#include "core/io/sync_add.h"
#include "tests/fuzz/fuzz_study.h"
#include "tests/support/recording_ui.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix;
  using namespace veltrix::fuzz;
  if (size < 2) return 0;
  static const std::string dir = MakeFuzzDir("sync-add");
  const std::uint8_t choice = data[0];
  const std::size_t split = 2 + (size - 2) * data[1] / 256;
  const std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string base = dir + "/b.dt1";
  const std::string other = dir + "/z.dt1";
  WriteAll(base, rest.substr(2, split - 2));
  WriteAll(other, rest.substr(split));
  std::remove((dir + "/b.db1").c_str());

  test::RecordingUi ui;
  const bool text = (choice & 1) != 0;
  const int baseKeyLength = 1 + (choice >> 1) % 8;
  const int otherKeyLength = 1 + (choice >> 4) % 8;
  const std::string suffix = text ? ">" : "";
  TParams b(ui);
  b.setFileName(dir + "/b.prm");
  b.setVariableCount(2);
  b.putVariable(1, "KEY" + suffix, 1, baseKeyLength);
  b.putVariable(2, "A", 12, 5);
  TParams z(ui);
  z.setFileName(dir + "/z.prm");
  z.setVariableCount(3);
  z.putVariable(1, "X", 1, 2);
  z.putVariable(2, "K" + suffix, 4, otherKeyLength);
  z.putVariable(3, "A", 14, 9);
  if (!b.write() || !z.write()) std::abort();
  const std::string baseBefore = ReadAll(base);
  const std::string paramsBefore = ReadAll(b.fileName());

  TImpO imp(ui, b, base);
  if (imp.checkBaseFile() && imp.setOtherFile(other) && imp.setKeys(1, 2)) {
    const SyncAddResult result = imp.merge();
    if (result.outcome == SyncAddResult::Outcome::Done) {
      if (result.written != result.baseRecords + result.otherRecords - result.joined) std::abort();
      if (b.variableCount() != 4) std::abort();
    } else if (ReadAll(base) != baseBefore || ReadAll(b.fileName()) != paramsBefore) {
      std::abort();
    }
  }
  if (ui.unexpected != 0) std::abort();
  return 0;
}
