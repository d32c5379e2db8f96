// The writers of the export formats: fixed columns with a field description block, delimited text with
// a header line, dBase III tables of character fields and DIF files. Each receives a start call, one call
// per record and a final call, and writes through an OutputFile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veltrix {

class OutputFile;
class RecordBuffer;

// One chosen variable: its name as stored (10 characters), field position and type byte (bit 7 text,
// bits 0..6 length).
struct ExportEntry {
  std::string name;
  int position = 1;
  int typeByte = 0;

  int length() const { return typeByte & 127; }
  bool isText() const { return (typeByte & 128) != 0; }
};

struct ExportFormat {
  bool decimalComma = false;  // "." in the text of a numeric field becomes ","
  char delimiter = ';';
};

// Windows-1252 text in the OEM code page 850; characters it lacks become "?".
std::string ToOem850(std::string_view text);

class ExportWriter {
 public:
  virtual ~ExportWriter() = default;
  // recordCount: the records that will follow (known only when the export counted them first).
  virtual bool start(OutputFile& out, std::int64_t recordCount) = 0;
  virtual bool record(OutputFile& out, const RecordBuffer& record) = 0;
  virtual bool finish(OutputFile& out, std::int64_t recordsWritten) = 0;
};

enum class ExportKind { FixedColumns = 1, Delimited = 2, DBase = 3, Dif = 4 };

std::unique_ptr<ExportWriter> MakeExportWriter(ExportKind kind, std::vector<ExportEntry> entries,
                                               ExportFormat format);

// The text of a numeric field as the writers take it: with the decimal comma applied when set.
std::string NumericFieldText(std::string_view text, bool decimalComma);

}  // namespace veltrix
