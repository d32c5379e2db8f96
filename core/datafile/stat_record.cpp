/*
 * Implements the 8000-character record buffer with dirty tracking per 79-character unit, the line
 * sources, the reader that gathers numbered physical lines into records, the writer that splits a
 * record back into lines, and field extraction. RecordReader pulls lines from a LineSource, copies
 * each into the slot its number character selects and sets that unit's dirty bit;
 * RecordBuffer::clear() then blanks only the dirty units. forEachPhysicalLine serves both
 * EncodeRecord and WriteRecord, while appendLines builds the same lines from the buffer by looking
 * only at dirty units. The running record number goes through write() at a fixed position, so it
 * is tracked like any other change.
 */
#include "core/datafile/stat_record.h"
#include "core/stats/text_helpers.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/datafile/file_objects.h"
#include "core/stats/number_parse.h"

namespace veltrix {

namespace {

constexpr unsigned char kFirstLineCode = 49;  // "1"
constexpr unsigned char kLastLineCode = 48 + kMaxLines;
constexpr char kEndOfFileMark = 26;  // Ctrl-Z

// Calls emit(lineText, length) for each physical line of the record, with the number character in
// lineText[0].
template <typename Emit>
bool forEachPhysicalLine(std::string_view record, Emit&& emit) {
  // Only the 7821 positions of the logical record are encoded; anything behind them, such as the
  // record number at 7975, is never written as a line.
  if (record.size() > static_cast<std::size_t>(kRecordLength)) record = record.substr(0, kRecordLength);
  char line[kLineLength + 1];
  for (int k = 1; k <= kMaxLines; ++k) {
    const std::size_t start = static_cast<std::size_t>(k - 1) * kLineLength;
    std::size_t used = 0;
    // Lines past the end of a shorter record are treated as blank.
    if (start < record.size()) {
      const std::string_view part = record.substr(start, kLineLength);
      used = part.size();
      while (used > 0 && part[used - 1] == ' ') --used;
      std::memcpy(line + 1, part.data(), used);
    }
    if (used == 0 && k > 1) continue;
    line[0] = LineNumberCharacter(k);
    if (!emit(line, static_cast<int>(used) + 1)) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- record buffer

RecordBuffer::RecordBuffer() {
  m_chars.fill(' ');
}

char RecordBuffer::at(int position) const {
  // Positions are 1-based, so position 1 is m_chars[0].
  if (position < 1 || position > kBufferLength) return ' ';
  return m_chars[static_cast<std::size_t>(position - 1)];
}

std::string_view RecordBuffer::field(int position, int length) const {
  const std::int64_t first = std::max<std::int64_t>(position, 1);
  // Both ends are clamped to 1..8000 in 64-bit arithmetic. For example, position 7995 with length
  // 10 gives 7995..8000 (six characters), and position -2 with length 5 gives 1..2.
  const std::int64_t last = std::min<std::int64_t>(std::int64_t{position} + length - 1, kBufferLength);
  if (last < first) return {};
  return text().substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

void RecordBuffer::write(int position, std::string_view text) {
  // A start before position 1 drops the characters that fall before it; for example, position 0
  // drops one character and position -1 drops two.
  std::int64_t offset = std::int64_t{position} - 1;
  if (offset < 0) {
    if (static_cast<std::uint64_t>(-offset) >= text.size()) return;
    text.remove_prefix(static_cast<std::size_t>(-offset));
    offset = 0;
  }
  if (offset >= kBufferLength) return;
  const std::size_t room = static_cast<std::size_t>(kBufferLength - offset);
  const std::size_t count = std::min(room, text.size());
  if (count == 0) return;
  std::memcpy(m_chars.data() + offset, text.data(), count);
  // Only the units actually written are marked, so clear() can restore the blanks cheaply.
  markDirty(static_cast<int>(offset), static_cast<int>(count));
}

char* RecordBuffer::mutableData() {
  markAllDirty();
  return m_chars.data();
}

void RecordBuffer::markDirty(int offset, int length) {
  // Example: the record number at offset 7974, length 6, covers offsets 7974..7979, which are
  // units 100 (from 7900) and 101 (from 7979).
  const int firstUnit = offset / kLineLength;
  const int lastUnit = (offset + length - 1) / kLineLength;
  // Unit u is bit u & 63 of word u >> 6.
  for (int u = firstUnit; u <= lastUnit; ++u)
    m_dirty[static_cast<std::size_t>(u >> 6)] |= std::uint64_t{1} << (u & 63);
}

void RecordBuffer::markAllDirty() {
  m_dirty[0] = ~std::uint64_t{0};
  // The second word covers units 64..101, which are its low 38 bits.
  m_dirty[1] = (std::uint64_t{1} << (kUnits - 64)) - 1;
}

void RecordBuffer::clear() {
  for (std::size_t word = 0; word < m_dirty.size(); ++word) {
    std::uint64_t bits = m_dirty[word];
    while (bits != 0) {
      // Visits the set bits from the lowest; bits &= bits - 1 clears the bit just taken.
      const int unit = static_cast<int>(word * 64) + std::countr_zero(bits);
      bits &= bits - 1;
      const int offset = unit * kLineLength;
      // The last unit, 101, starts at offset 7979 and has only 21 characters inside the buffer,
      // hence the min.
      std::memset(m_chars.data() + offset, ' ',
                  static_cast<std::size_t>(std::min(kLineLength, kBufferLength - offset)));
    }
    m_dirty[word] = 0;
  }
}

void RecordBuffer::appendLines(std::string& out) const {
  for (int k = 1; k <= kMaxLines; ++k) {
    const int unit = k - 1;
    // A unit that is not dirty is known to be blank, so its characters are not scanned; only units
    // 0..98 are looked at.
    const bool dirty = ((m_dirty[static_cast<std::size_t>(unit >> 6)] >> (unit & 63)) & 1U) != 0;
    if (!dirty && k > 1) continue;
    const char* line = m_chars.data() + static_cast<std::size_t>(unit) * kLineLength;
    std::size_t used = dirty ? static_cast<std::size_t>(kLineLength) : 0;
    while (used > 0 && line[used - 1] == ' ') --used;
    if (used == 0 && k > 1) continue;
    out += LineNumberCharacter(k);
    out.append(line, used);
    out += "\r\n";
  }
}

std::array<char, kRecordNumberLength> RecordNumberText(std::int64_t number) {
  // Digits fill from the right and blanks pad the front; for example, 42 gives four blanks and
  // "42". The do-while writes "0" for zero.
  std::int64_t n = std::clamp<std::int64_t>(number, 0, kMaxRecordNumber);
  std::array<char, kRecordNumberLength> digits{};
  int i = kRecordNumberLength;
  do {
    digits[static_cast<std::size_t>(--i)] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (i > 0) digits[static_cast<std::size_t>(--i)] = ' ';
  return digits;
}

void RecordBuffer::setRecordNumber(std::int64_t number) {
  const std::array<char, kRecordNumberLength> digits = RecordNumberText(number);
  write(kRecordNumberPosition, std::string_view(digits.data(), digits.size()));
}

// ---------------------------------------------------------------- line sources

TextLineSource::TextLineSource(std::string_view text) : m_rest(text) {
  // Only a Ctrl-Z in the very last byte is removed; one anywhere else stays in its line.
  if (!m_rest.empty() && m_rest.back() == kEndOfFileMark) m_rest.remove_suffix(1);
  // An empty text, or one holding only the mark, yields no line at all.
  m_done = m_rest.empty();
}

bool TextLineSource::nextLine(std::string_view& line) {
  if (m_done) return false;
  const std::size_t lf = m_rest.find('\n');
  if (lf == std::string_view::npos) {
    line = m_rest;
    m_rest = {};
    m_done = true;
  } else {
    line = m_rest.substr(0, lf);
    m_rest.remove_prefix(lf + 1);
    // A final LF ends the text without an extra empty line after it.
    m_done = m_rest.empty();
  }
  // Drops one CR before the LF, and also a CR that ends the last line without an LF.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

bool TextFileLineSource::nextLine(std::string_view& line) {
  m_file.readLine(m_line);
  // The reader returns an empty line once nothing is left; an empty line before that is a real one.
  if (m_line.empty() && m_file.end()) return false;
  // The view points into m_line and stays valid until the next readLine.
  line = m_line;
  return true;
}

// ---------------------------------------------------------------- reading

int LineNumberOf(char numberCharacter) {
  const auto code = static_cast<unsigned char>(numberCharacter);
  if (code < kFirstLineCode) return 1;
  if (code > kLastLineCode) return kMaxLines;
  return code - 48;
}

char LineNumberCharacter(int line) {
  return static_cast<char>(48 + std::clamp(line, 1, kMaxLines));
}

bool RecordReader::nextNonEmpty(std::string_view& line) {
  while (m_source.nextLine(line))
    if (!line.empty()) return true;
  return false;
}

bool RecordReader::next(RecordBuffer& buffer) {
  std::string_view line;
  // A line read ahead by the previous call starts this record.
  if (m_hasPending) {
    line = m_pending;
    m_hasPending = false;
  } else if (!nextNonEmpty(line)) {
    return false;
  }

  buffer.clear();
  int previous = 0;
  for (;;) {
    // The line is never empty here, so line[0] is always there; the number character chooses the
    // 79-character slot for the rest.
    const int k = LineNumberOf(line[0]);
    // Characters past 79 are dropped; for example, a physical line of 90 bytes fills its slot with
    // 79 of its 89 characters.
    const std::size_t length = std::min<std::size_t>(line.size() - 1, kLineLength);
    const std::size_t offset = static_cast<std::size_t>(k - 1) * kLineLength;
    std::memcpy(buffer.m_chars.data() + offset, line.data() + 1, length);
    // Sets the slot's dirty bit directly, as write() would, so the next clear() blanks it.
    buffer.m_dirty[static_cast<std::size_t>((k - 1) >> 6)] |= std::uint64_t{1} << ((k - 1) & 63);
    previous = k;

    if (!nextNonEmpty(line)) break;
    // Line numbers must rise strictly: lines numbered 1, 3, 3 give a record made of 1 and 3, and
    // the second 3 starts the next record.
    if (LineNumberOf(line[0]) <= previous) {
      // The line belongs to the next record: it stays where the source keeps it until then.
      m_pending = line;
      m_hasPending = true;
      break;
    }
  }
  // The number counts records from this reader, starting at 1; it goes into positions 7975..7980.
  buffer.setRecordNumber(++m_count);
  return true;
}

// ---------------------------------------------------------------- writing

std::vector<std::string> EncodeRecord(std::string_view record) {
  std::vector<std::string> lines;
  forEachPhysicalLine(record, [&lines](const char* text, int length) {
    lines.emplace_back(text, static_cast<std::size_t>(length));
    return true;
  });
  return lines;
}

bool WriteRecord(TTxtOFile& file, std::string_view record) {
  return forEachPhysicalLine(record, [&file](const char* text, int length) {
    // Stops at the first line the file fails to write or reports an error for.
    return file.writeBufferLine(text, length) && !file.error();
  });
}

// ---------------------------------------------------------------- field value

FieldValueResult FieldValue(std::string_view record, int position, int typeByte) {
  // The low seven bits give the length (0..127) and the top bit marks a text field; for example,
  // 134 is a text field of length 6.
  const int length = typeByte & 127;
  const bool isText = (typeByte & 128) != 0;
  FieldValueResult result;
  const std::int64_t first = std::max<std::int64_t>(position, 1);
  // The end is clamped to the record's size, so a field past the end is empty.
  const std::int64_t last =
      std::min<std::int64_t>(std::int64_t{position} + length - 1, static_cast<std::int64_t>(record.size()));
  if (last >= first)
    result.text = TrimmedView(
        record.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
  if (isText) {
    // A text field never gets a value: a blank one is -1 and any other text is -2.
    result.status = result.text.empty() ? kEmptyField : kNotANumber;
    return result;
  }
  // ParseNumber's decimals result becomes the status and its value the field's value.
  const ParsedNumber number = ParseNumber(result.text, 1, static_cast<int>(result.text.size()));
  result.value = number.value;
  result.status = number.decimals;
  return result;
}

}  // namespace veltrix
