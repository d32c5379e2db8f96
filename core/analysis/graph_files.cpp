/*
 * Writes and reads the graph work files of two families, marked "KG" or "HF" in the first two
 * descriptor bytes and followed by a two-digit code. Each file is a TMatWkFS made of a descriptor
 * of fixed-offset byte fields, a matrix of doubles and two label slots. Writers fill the
 * descriptor fields by offset, size the matrix and store the labels; readers first check
 * completeness, the tag and the matrix size against the descriptor, and report "Graphik-File
 * unbrauchbar" when any check fails. Non-finite or out-of-range values are replaced both ways.
 */
#include "core/analysis/graph_files.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/analysis/selection_slots.h"
#include "core/base/ui.h"
#include "core/stats/real48.h"
#include "core/stats/text_helpers.h"

namespace veltrix {

namespace {

// KG statistics that are not finite are stored as this value, and the reader turns anything at or
// below it back into NaN.
constexpr double kMissing = -1e10;

// Text longer than the field is cut off, and shorter text is padded with blanks up to the field's
// length.
void putText(DescriptorBytes& d, int offset, int length, std::string_view text) {
  for (int i = 0; i < length; ++i)
    d[static_cast<std::size_t>(offset + i)] =
        i < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)])
                                          : ' ';
}

std::string getText(const DescriptorBytes& d, int offset, int length) {
  std::string s(reinterpret_cast<const char*>(d.data() + offset), static_cast<std::size_t>(length));
  return TrimBlanks(s, 0);
}

// The raw slot bytes are copied into a SelectionSlot so SlotLabel can read them; labels are
// numbered from 1 to count.
std::vector<std::string> labelsOf(const SlotBytes& slot, int count) {
  SelectionSlot s{};
  std::copy(slot.begin(), slot.end(), s.begin());
  std::vector<std::string> labels;
  for (int k = 1; k <= count; ++k) labels.push_back(TrimBlanks(SlotLabel(s, k), 0));
  return labels;
}

bool refuse(Ui& ui, const std::string& name) {
  ui.error(name + ": Graphik-File unbrauchbar");
  return false;
}

// Both tag letters must match and the next two bytes must be decimal digits: a descriptor starting
// "KG07" gives code 7.
bool tagged(const DescriptorBytes& d, std::string_view tag, int& code) {
  if (d[0] != static_cast<std::uint8_t>(tag[0]) || d[1] != static_cast<std::uint8_t>(tag[1])) return false;
  if (d[2] < '0' || d[2] > '9' || d[3] < '0' || d[3] > '9') return false;
  code = (d[2] - '0') * 10 + (d[3] - '0');
  return true;
}

}  // namespace

// Labels beyond kSlotEntries are dropped and each one is cut at kSlotLabelLength bytes; the number
// of labels kept is stored at kSlotCountOffset.
SlotBytes LabelSlot(const std::vector<std::string>& labels) {
  SlotBytes slot{};
  std::fill(slot.begin(), slot.begin() + 310, static_cast<std::uint8_t>(' '));
  const int n = std::min(static_cast<int>(labels.size()), kSlotEntries);
  for (int k = 0; k < n; ++k) {
    const std::string& label = labels[static_cast<std::size_t>(k)];
    for (int i = 0; i < kSlotLabelLength && i < static_cast<int>(label.size()); ++i)
      slot[static_cast<std::size_t>(k * kSlotLabelLength + i)] =
          static_cast<std::uint8_t>(label[static_cast<std::size_t>(i)]);
  }
  slot[kSlotCountOffset] = static_cast<std::uint8_t>(n);
  return slot;
}

bool WriteKGGraphFile(Ui& ui, const std::string& name, const KGGraphData& data) {
  if (name.empty()) return false;  // a run without work files leaves no graph
  TMatWkFS file(ui);
  file.clear();
  const int cells = std::min(static_cast<int>(data.statistics.size()), kSlotEntries);
  DescriptorBytes d{};
  putText(d, 0, 2, "KG");
  // Only the last two decimal digits of the code are kept, so 123 is written as "23".
  putText(d, 2, 2, std::to_string(data.code % 100));
  putText(d, 4, 4, data.typeMarks);
  // Decimals are stored in one byte, clamped to 0..9.
  d[8] = static_cast<std::uint8_t>(std::clamp(data.decimals, 0, 9));
  d[9] = static_cast<std::uint8_t>(cells);
  writeReal48(data.factorA, d.data() + 10);
  writeReal48(data.factorB, d.data() + 16);
  writeReal48(data.quantileA, d.data() + 22);
  writeReal48(data.quantileB, d.data() + 28);
  putText(d, 34, 40, data.title);
  putText(d, 74, 20, data.axisTitle);
  // Statistics beyond kSlotEntries cells are dropped, so the matrix rows and the label slot agree
  // with the count in byte 9.
  file.setSize(cells, kGraphStatistics);
  file.setSlots(LabelSlot(data.labels), SlotBytes{});
  for (int c = 0; c < cells; ++c)
    for (int s = 0; s < kGraphStatistics; ++s) {
      const double v = data.statistics[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)];
      file.matrix().setValue(c, s, std::isfinite(v) ? v : kMissing);
    }
  return file.write(name, d);
}

bool ReadKGGraphFile(Ui& ui, const std::string& name, KGGraphData& data) {
  TMatWkFS file(ui);
  const WorkMatrixRead read = file.read(name);
  const DescriptorBytes& d = read.descriptor;
  int code = 0;
  if (!read.complete || !tagged(d, "KG", code)) return refuse(ui, name);
  const WorkMatrixSize size = file.size();
  const int cells = d[9];
  // The cell count from byte 9 must equal the matrix rows, and the columns must equal
  // kGraphStatistics, before any value is taken.
  if (cells > kSlotEntries || size.rows != cells || size.columns != kGraphStatistics) return refuse(ui, name);
  data = KGGraphData{};
  data.code = code;
  data.typeMarks.clear();
  // Each of the four type marks is kept only when it is '0', '1' or '2'; any other byte becomes
  // '0'.
  for (int i = 4; i < 8; ++i)
    data.typeMarks +=
        static_cast<char>(d[static_cast<std::size_t>(i)] >= '0' && d[static_cast<std::size_t>(i)] <= '2'
                              ? d[static_cast<std::size_t>(i)]
                              : '0');
  data.decimals = std::min<int>(d[8], 9);
  data.factorA = readReal48(d.data() + 10);
  data.factorB = readReal48(d.data() + 16);
  data.quantileA = readReal48(d.data() + 22);
  data.quantileB = readReal48(d.data() + 28);
  data.title = getText(d, 34, 40);
  data.axisTitle = getText(d, 74, 20);
  data.labels = labelsOf(file.slotA(), cells);
  for (int c = 0; c < cells; ++c) {
    std::array<double, kGraphStatistics> row{};
    for (int s = 0; s < kGraphStatistics; ++s) {
      const double v = file.matrix().value(c, s);
      row[static_cast<std::size_t>(s)] = v <= kMissing || !std::isfinite(v) ? std::nan("") : v;
    }
    data.statistics.push_back(row);
  }
  return true;
}

bool WriteHFGraphFile(Ui& ui, const std::string& name, const HFGraphData& data) {
  if (name.empty()) return false;
  TMatWkFS file(ui);
  file.clear();
  DescriptorBytes d{};
  putText(d, 0, 2, "HF");
  putText(d, 2, 2, std::to_string(data.code % 100));
  // Rows and columns are stored in single bytes; the reader accepts 1..kSlotEntries for each.
  d[4] = static_cast<std::uint8_t>(data.rows);
  d[5] = static_cast<std::uint8_t>(data.cols);
  d[6] = data.totalColumn ? 1 : 0;
  d[7] = data.overlap ? 1 : 0;
  std::string codes;
  for (std::size_t i = 0; i < data.tables.size() && i < 8; ++i) {
    // Each table code becomes two digits, at most 8 codes in the 16 bytes: 13 is written as "13",
    // and 123 as "23".
    codes += static_cast<char>('0' + data.tables[i] / 10 % 10);
    codes += static_cast<char>('0' + data.tables[i] % 10);
  }
  putText(d, 8, 16, codes);
  putText(d, 24, 40, data.title);
  putText(d, 64, 40, data.rowHeading);
  // The matrix has one row more than data.rows, and rows 0..rows are written; a failed sizing
  // writes nothing.
  if (!file.setSize(data.rows + 1, data.allCols())) return false;
  file.setSlots(LabelSlot(data.rowLabels), LabelSlot(data.colLabels));
  for (int r = 0; r <= data.rows; ++r)
    for (int c = 0; c < data.allCols(); ++c) file.matrix().setValue(r, c, data.at(r, c));
  return file.write(name, d);
}

bool ReadHFGraphFile(Ui& ui, const std::string& name, HFGraphData& data) {
  TMatWkFS file(ui);
  const WorkMatrixRead read = file.read(name);
  const DescriptorBytes& d = read.descriptor;
  int code = 0;
  if (!read.complete || !tagged(d, "HF", code)) return refuse(ui, name);
  data = HFGraphData{};
  data.code = code;
  data.rows = d[4];
  data.cols = d[5];
  data.totalColumn = d[6] != 0;
  data.overlap = d[7] != 0;
  const WorkMatrixSize size = file.size();
  if (data.rows < 1 || data.cols < 1 || data.rows > kSlotEntries || data.cols > kSlotEntries ||
      size.rows != data.rows + 1 || size.columns != data.allCols())
    return refuse(ui, name);
  for (int i = 0; i < 8; ++i) {
    const std::uint8_t a = d[static_cast<std::size_t>(8 + 2 * i)], b = d[static_cast<std::size_t>(9 + 2 * i)];
    // Pairs are read until the first one outside '0'..'2' followed by '0'..'3', so the blank
    // padding ends the list: "1323" followed by blanks gives 13 and 23.
    if (a < '0' || a > '2' || b < '0' || b > '3') break;
    data.tables.push_back((a - '0') * 10 + (b - '0'));
  }
  data.title = getText(d, 24, 40);
  data.rowHeading = getText(d, 64, 40);
  data.rowLabels = labelsOf(file.slotA(), data.rows);
  data.colLabels = labelsOf(file.slotB(), data.cols);
  for (int r = 0; r <= data.rows; ++r)
    for (int c = 0; c < data.allCols(); ++c) {
      const double v = file.matrix().value(r, c);
      // Non-finite counts become 0 and the others are clamped to plus or minus 1e15.
      data.counts.push_back(std::isfinite(v) ? std::clamp(v, -1e15, 1e15) : 0.0);
    }
  return true;
}

}  // namespace veltrix
