/*
 * Provides the four ExportWriter formats of modes 1..4: fixed columns, delimited text, dBase and
 * DIF. The caller calls start once, record for each record and finish once with the count written;
 * each returns false when a write to the OutputFile fails. Fields are cut from the RecordBuffer by
 * position and length, numeric fields get the decimal comma through NumericFieldText, and text
 * lines end in CR LF. MakeExportWriter chooses the class by kind.
 */
#include "core/io/export_writers.h"

#include <array>
#include <cstring>
#include <utility>

#include "core/datafile/stat_record.h"
#include "core/io/output_file.h"
#include "core/stats/number_parse.h"

namespace veltrix {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Code page 850 for the Windows-1252 characters 128..255 ("?" = 63 where it has none).
constexpr std::array<unsigned char, 128> kOem850 = {
    63,  63,  63,  159, 63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,
    63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  63,  255, 173, 189, 156, 207, 190,
    221, 245, 249, 184, 166, 174, 170, 240, 169, 238, 248, 241, 253, 252, 239, 230, 244, 250, 247,
    251, 167, 175, 172, 171, 243, 168, 183, 181, 182, 199, 142, 143, 146, 128, 212, 144, 210, 211,
    222, 214, 215, 216, 209, 165, 227, 224, 226, 229, 153, 158, 157, 235, 233, 234, 154, 237, 232,
    225, 133, 160, 131, 198, 132, 134, 145, 135, 138, 130, 136, 137, 141, 161, 140, 139, 208, 164,
    149, 162, 147, 228, 148, 246, 155, 151, 163, 150, 129, 236, 231, 152};

// A text of only spaces gives an empty view.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string_view TrailingTrimmed(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

// In double quotes, an embedded double quote doubled.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
  return out;
}

// ParseNumber runs over the whole text; a non-negative decimals count is taken as holding a
// number.
bool HoldsNumber(std::string_view text) {
  return ParseNumber(text, 1, static_cast<int>(text.size())).decimals >= 0;
}

// A field as the delimited and DIF writers take it: trimmed, with the decimal comma for numbers.
struct CellText {
  std::string text;
  bool isNumber = false;  // a numeric field that holds a number
};

// Text fields keep leading spaces and lose trailing ones. Numeric fields are trimmed on both
// sides, and an empty numeric field is not a number.
CellText Cell(const ExportEntry& entry, const RecordBuffer& record, bool decimalComma) {
  const std::string_view field = record.field(entry.position, entry.length());
  CellText cell;
  if (entry.isText()) {
    cell.text = std::string(TrailingTrimmed(field));
    return cell;
  }
  cell.text = NumericFieldText(Trimmed(field), decimalComma);
  cell.isNumber = !cell.text.empty() && HoldsNumber(cell.text);
  return cell;
}

// The field is padded to its full length, so every column keeps its width even for a short record.
std::string FullField(const ExportEntry& entry, const RecordBuffer& record, bool decimalComma) {
  std::string field(record.field(entry.position, entry.length()));
  field.resize(static_cast<std::size_t>(entry.length()), ' ');
  return entry.isText() ? field : NumericFieldText(field, decimalComma);
}

class FixedColumnsWriter : public ExportWriter {
 public:
  FixedColumnsWriter(std::vector<ExportEntry> entries, ExportFormat format)
      : m_entries(std::move(entries)), m_format(format) {}

  // One header line per field: the name cut or padded to 10, then ":  ", the start column
  // right-aligned in 4, ".", and the length. E.g. "Alter" of length 3 at column 1 gives "Alter
  // :     1.3". A line of 41 asterisks follows.
  bool start(OutputFile& out, std::int64_t) override {
    int position = 1;
    for (const ExportEntry& e : m_entries) {
      std::string start = std::to_string(position);
      if (start.size() < 4) start.insert(0, 4 - start.size(), ' ');
      std::string name = e.name;
      name.resize(10, ' ');
      if (!out.write(name + ":  " + start + "." + std::to_string(e.length()) + std::string(kLineEnd)))
        return false;
      position += e.length();
    }
    return out.write(std::string(41, '*') + std::string(kLineEnd));
  }

  bool record(OutputFile& out, const RecordBuffer& record) override {
    m_line.clear();
    for (const ExportEntry& e : m_entries) m_line += FullField(e, record, m_format.decimalComma);
    m_line += kLineEnd;
    return out.write(m_line);
  }

  bool finish(OutputFile&, std::int64_t) override { return true; }

 private:
  std::vector<ExportEntry> m_entries;
  ExportFormat m_format;
  std::string m_line;
};

class DelimitedWriter : public ExportWriter {
 public:
  DelimitedWriter(std::vector<ExportEntry> entries, ExportFormat format)
      : m_entries(std::move(entries)), m_format(format) {}

  bool start(OutputFile& out, std::int64_t) override {
    std::string line;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
      if (i > 0) line += m_format.delimiter;
      line += Quoted(Trimmed(m_entries[i].name));
    }
    return out.write(line + std::string(kLineEnd));
  }

  // Text cells are always quoted. A numeric cell is quoted only when it is non-empty and not a
  // number; an empty numeric cell leaves nothing between the delimiters.
  bool record(OutputFile& out, const RecordBuffer& record) override {
    m_line.clear();
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
      if (i > 0) m_line += m_format.delimiter;
      const CellText cell = Cell(m_entries[i], record, m_format.decimalComma);
      if (m_entries[i].isText() || (!cell.text.empty() && !cell.isNumber))
        m_line += Quoted(cell.text);
      else
        m_line += cell.text;
    }
    m_line += kLineEnd;
    return out.write(m_line);
  }

  bool finish(OutputFile&, std::int64_t) override { return true; }

 private:
  std::vector<ExportEntry> m_entries;
  ExportFormat m_format;
  std::string m_line;
};

void PutLittle(char* bytes, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

class DBaseWriter : public ExportWriter {
 public:
  DBaseWriter(std::vector<ExportEntry> entries, ExportFormat format)
      : m_entries(std::move(entries)), m_format(format) {}

  // Builds the dBase header: 32 bytes, one 32-byte descriptor per field, and a closing '\r'. The
  // header length at bytes 8..9 is 32 + 32·n + 1, e.g. 129 for three fields. The record length at
  // bytes 10..11 is 1 plus the field lengths, the extra byte being the leading byte of each
  // record. The record count stays zero until finish.
  bool start(OutputFile& out, std::int64_t) override {
    std::string header(32, '\0');
    header[0] = 3;
    header[1] = 80;
    header[2] = 1;
    header[3] = 1;
    std::uint32_t recordLength = 1;
    for (const ExportEntry& e : m_entries) recordLength += static_cast<std::uint32_t>(e.length());
    PutLittle(&header[8], static_cast<std::uint32_t>(32 + 32 * m_entries.size() + 1), 2);
    PutLittle(&header[10], recordLength, 2);
    for (const ExportEntry& e : m_entries) {
      std::string descriptor(32, '\0');
      std::string_view name = TrailingTrimmed(e.name);
      // A trailing '>' is removed, and spaces trimmed again, before the name is cut to 10
      // characters.
      if (!name.empty() && name.back() == '>') name = TrailingTrimmed(name.substr(0, name.size() - 1));
      const std::string oem = ToOem850(name.substr(0, 10));
      std::memcpy(&descriptor[0], oem.data(), oem.size());
      // Every field is written as a character field with the field's length at byte 16.
      descriptor[11] = 'C';
      descriptor[16] = static_cast<char>(e.length());
      header += descriptor;
    }
    header += '\r';
    return out.write(header);
  }

  bool record(OutputFile& out, const RecordBuffer& record) override {
    // Each record starts with a space byte, and its fields are converted to code page 850.
    m_line.assign(1, ' ');
    for (const ExportEntry& e : m_entries) m_line += ToOem850(FullField(e, record, m_format.decimalComma));
    return out.write(m_line);
  }

  // Reads back the first 20 bytes, sets bytes 4..7 to the record count little-endian, and writes
  // them back over the header.
  bool finish(OutputFile& out, std::int64_t recordsWritten) override {
    char header[20];
    if (!out.readBack(0, header, sizeof header)) return false;
    PutLittle(&header[4], static_cast<std::uint32_t>(recordsWritten), 4);
    return out.rewrite(0, header, sizeof header);
  }

 private:
  std::vector<ExportEntry> m_entries;
  ExportFormat m_format;
  std::string m_line;
};

class DifWriter : public ExportWriter {
 public:
  DifWriter(std::vector<ExportEntry> entries, ExportFormat format)
      : m_entries(std::move(entries)), m_format(format) {}

  // TUPLES counts the row of names as well, so 10 records give "0,11". The count comes from run's
  // counting pass.
  bool start(OutputFile& out, std::int64_t recordCount) override {
    std::string text;
    const auto line = [&text](std::string_view item) {
      text += item;
      text += kLineEnd;
    };
    line("TABLE");
    line("0,1");
    line("\"\"");
    line("VECTORS");
    line("0," + std::to_string(m_entries.size()));
    line("\"\"");
    line("TUPLES");
    line("0," + std::to_string(recordCount + 1));
    line("\"\"");
    line("DATA");
    line("0,0");
    line("\"\"");
    line("-1,0");
    line("BOT");
    for (const ExportEntry& e : m_entries) {
      line("1,0");
      std::string name = e.name;
      name.resize(10, ' ');
      line(Quoted(name));
    }
    return out.write(text);
  }

  // Each tuple starts with "-1,0" and BOT. Number cells are written as "0,<value>" followed by
  // "V"; all other cells, empty numeric ones included, as "1,0" followed by the quoted text.
  bool record(OutputFile& out, const RecordBuffer& record) override {
    m_text.clear();
    m_text += "-1,0\r\nBOT\r\n";
    for (const ExportEntry& e : m_entries) {
      const CellText cell = Cell(e, record, m_format.decimalComma);
      if (cell.isNumber) {
        m_text += "0," + cell.text + "\r\nV\r\n";
      } else {
        m_text += "1,0\r\n" + Quoted(cell.text) + "\r\n";
      }
    }
    return out.write(m_text);
  }

  // The closing "-1,0" and EOD end the data after the last tuple.
  bool finish(OutputFile& out, std::int64_t) override { return out.write("-1,0\r\nEOD\r\n"); }

 private:
  std::vector<ExportEntry> m_entries;
  ExportFormat m_format;
  std::string m_text;
};

}  // namespace

// Bytes below 128 stay as they are; each other byte is looked up in kOem850 at byte − 128.
std::string ToOem850(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 128) c = static_cast<char>(kOem850[byte - 128]);
  }
  return out;
}

// Only '.' is changed, and only when decimalComma is set; all other characters stay.
std::string NumericFieldText(std::string_view text, bool decimalComma) {
  std::string out(text);
  if (decimalComma)
    for (char& c : out)
      if (c == '.') c = ',';
  return out;
}

std::unique_ptr<ExportWriter> MakeExportWriter(ExportKind kind, std::vector<ExportEntry> entries,
                                               ExportFormat format) {
  switch (kind) {
    case ExportKind::FixedColumns:
      return std::make_unique<FixedColumnsWriter>(std::move(entries), format);
    case ExportKind::Delimited:
      return std::make_unique<DelimitedWriter>(std::move(entries), format);
    case ExportKind::DBase:
      return std::make_unique<DBaseWriter>(std::move(entries), format);
    case ExportKind::Dif:
      return std::make_unique<DifWriter>(std::move(entries), format);
  }
  // Reached only for a kind outside the four formats, in which case the caller receives a null
  // writer.
  return nullptr;
}

}  // namespace veltrix
