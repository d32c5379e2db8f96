/*
 * Converts GraphSettings to and from its fixed 442-byte form: the 440-byte record laid out as in
 * the header's table, followed by the print orientation and the print-dialog byte.
 * EncodeGraphSettings starts from an all-zero array, so the reserved bytes and the unused
 * font-name bytes stay zero. It writes each field at its offset without checking ranges.
 * DecodeGraphSettings reads the same offsets and clamps every small field to its range, so a
 * damaged record still yields values within range. It also rebuilds the colour table from 3-byte
 * red, green, blue entries.
 */
#include "core/output/graph_settings.h"

#include <algorithm>
#include <string_view>

namespace veltrix {

namespace {

// Offsets in the graph settings record (the table in the header).
constexpr std::size_t kGraphFontName = 0;
constexpr std::size_t kGraphPitch = 256;
constexpr std::size_t kGraphTextSize = 257;
constexpr std::size_t kGraphTextBold = 261;
constexpr std::size_t kGraphColours = 265;
constexpr std::size_t kGraphSeriesColour = kGraphColours + 3 * GraphSettings::kColours;  // 358
constexpr std::size_t kGraphSeriesSymbol = 364;
constexpr std::size_t kGraphFillPattern = 370;
constexpr std::size_t kGraphLineStyle = 382;
constexpr std::size_t kGraphPartColour = 394;
constexpr std::size_t kGraphPlotFrame = 408;
constexpr std::size_t kGraphTitleFrame = 409;
constexpr std::size_t kGraphLegendFrame = 410;
constexpr std::size_t kGraphTitleFrameWidth = 411;
constexpr std::size_t kGraphGridHorizontal = 412;
constexpr std::size_t kGraphGridVertical = 413;
constexpr std::size_t kGraphBarWidth = 414;
constexpr std::size_t kGraphHistogramFill = 415;
constexpr std::size_t kGraphBarOverlap = 416;
constexpr std::size_t kGraphBoxWidth = 417;
constexpr std::size_t kGraphSavedWidth = 418;
constexpr std::size_t kGraphSaveInColour = 419;
constexpr std::size_t kGraphReserved = 420;
// The two output bytes sit directly after the 440-byte record, at offsets 440 and 441.
constexpr std::size_t kGraphOrientation = GraphSettings::kRecordSize;
constexpr std::size_t kGraphPrintDialog = GraphSettings::kRecordSize + 1;
// Checks that 31 three-byte colours end at 358 and that the 20 reserved bytes close the record at
// 440.
static_assert(kGraphSeriesColour == 358 && kGraphReserved + 20 == GraphSettings::kRecordSize);

// Packs red into bits 16..23, green into 8..15 and blue into 0..7, so rgb(255, 128, 0) is
// 0xFF8000.
constexpr Color rgb(int red, int green, int blue) {
  return static_cast<Color>((red << 16) | (green << 8) | blue);
}

// Widens the byte to int so that it compares directly with the int limits. For example, a line
// style of 0 with range 1..6 becomes 1, and 200 with range 0..30 becomes 30.
std::uint8_t clampByte(std::uint8_t value, int low, int high) {
  return static_cast<std::uint8_t>(std::clamp(static_cast<int>(value), low, high));
}

template <std::size_t N>
void copyClamped(const std::uint8_t* p, std::array<std::uint8_t, N>& target, int low, int high) {
  for (std::size_t i = 0; i < N; ++i) target[i] = clampByte(p[i], low, high);
}

// Length-prefixed string of up to 255 characters in 256 bytes; an empty name becomes "Arial", which
// leaves nothing to chance.
void writeShortString(std::string_view text, std::uint8_t* p) {
  // Longer names are cut to 255 characters. All 256 bytes are zeroed first, so nothing from before
  // stays after the name. For "Arial", byte 0 is 5 and bytes 1..5 hold the letters.
  const std::size_t length = std::min<std::size_t>(text.size(), 255);
  std::fill(p, p + 256, std::uint8_t{0});
  p[0] = static_cast<std::uint8_t>(length);
  std::copy_n(text.begin(), length, p + 1);
}

std::string readFontName(const std::uint8_t* p) {
  // Takes as many characters as the length byte says, at most 255, and ignores the bytes after
  // them.
  std::string name(reinterpret_cast<const char*>(p + 1), p[0]);
  if (name.empty()) name = "Arial";
  return name;
}

}  // namespace

// Each colour's position in this list is the index that seriesColour and partColour store.
std::array<Color, GraphSettings::kColours> GraphSettings::defaultColours() {
  return {rgb(255, 255, 255), rgb(0, 0, 0),       rgb(0, 0, 255),     rgb(255, 0, 0),     rgb(0, 160, 0),
          rgb(255, 0, 255),   rgb(0, 160, 160),   rgb(160, 160, 0),   rgb(0, 0, 128),     rgb(128, 0, 0),
          rgb(0, 100, 0),     rgb(128, 0, 128),   rgb(255, 128, 0),   rgb(128, 64, 0),    rgb(64, 64, 64),
          rgb(128, 128, 128), rgb(0, 64, 128),    rgb(0, 128, 128),   rgb(128, 0, 255),   rgb(255, 0, 128),
          rgb(160, 160, 160), rgb(192, 192, 192), rgb(224, 224, 224), rgb(255, 255, 192), rgb(192, 255, 255),
          rgb(192, 255, 192), rgb(255, 192, 192), rgb(192, 192, 255), rgb(255, 224, 192), rgb(224, 192, 255),
          rgb(255, 255, 0)};
}

GraphSettingsRecord EncodeGraphSettings(const GraphSettings& s) {
  // Value-initialised, so every byte not written below, including the 20 reserved ones, is zero.
  GraphSettingsRecord bytes{};
  std::uint8_t* p = bytes.data();
  writeShortString(s.fontName, p + kGraphFontName);
  p[kGraphPitch] = s.fontPitch;
  for (int k = 0; k < GraphSettings::kTextKinds; ++k) {
    const auto i = static_cast<std::size_t>(k);
    p[kGraphTextSize + i] = s.textSize[i];
    p[kGraphTextBold + i] = s.textBold[i] ? 1 : 0;
  }
  for (int c = 0; c < GraphSettings::kColours; ++c) {
    const Color colour = s.colours[static_cast<std::size_t>(c)];
    std::uint8_t* entry = p + kGraphColours + 3 * static_cast<std::size_t>(c);
    // Stored as red, green, blue taken from bits 16..23, 8..15 and 0..7, so 0xFF8000 becomes 255,
    // 128, 0.
    entry[0] = static_cast<std::uint8_t>(colour >> 16);
    entry[1] = static_cast<std::uint8_t>(colour >> 8);
    entry[2] = static_cast<std::uint8_t>(colour);
  }
  // These tables are copied as they are; only DecodeGraphSettings clamps them.
  std::copy(s.seriesColour.begin(), s.seriesColour.end(), p + kGraphSeriesColour);
  std::copy(s.seriesSymbol.begin(), s.seriesSymbol.end(), p + kGraphSeriesSymbol);
  std::copy(s.fillPattern.begin(), s.fillPattern.end(), p + kGraphFillPattern);
  std::copy(s.lineStyle.begin(), s.lineStyle.end(), p + kGraphLineStyle);
  std::copy(s.partColour.begin(), s.partColour.end(), p + kGraphPartColour);
  p[kGraphPlotFrame] = s.plotFrame;
  p[kGraphTitleFrame] = s.titleFrame;
  p[kGraphLegendFrame] = s.legendFrame;
  p[kGraphTitleFrameWidth] = s.titleFrameWidth;
  p[kGraphGridHorizontal] = s.gridHorizontal;
  p[kGraphGridVertical] = s.gridVertical;
  p[kGraphBarWidth] = s.barWidthPercent;
  p[kGraphHistogramFill] = s.histogramFillPercent;
  p[kGraphBarOverlap] = s.barOverlapPercent;
  p[kGraphBoxWidth] = s.boxWidth;
  p[kGraphSavedWidth] = s.savedPictureWidth;
  p[kGraphSaveInColour] = s.saveInColour ? 1 : 0;
  p[kGraphOrientation] = s.printOrientation;
  p[kGraphPrintDialog] = s.printDialog;
  return bytes;
}

// The span has the fixed extent 442, so the two output bytes at 440 and 441 are always within it.
GraphSettings DecodeGraphSettings(std::span<const std::uint8_t, GraphSettings::kSize> bytes) {
  const std::uint8_t* p = bytes.data();
  GraphSettings s;
  s.fontName = readFontName(p + kGraphFontName);
  s.fontPitch = clampByte(p[kGraphPitch], 0, 2);
  copyClamped(p + kGraphTextSize, s.textSize, GraphSettings::kMinTextSize, GraphSettings::kMaxTextSize);
  // Any non-zero byte reads as bold.
  for (int k = 0; k < GraphSettings::kTextKinds; ++k)
    s.textBold[static_cast<std::size_t>(k)] = p[kGraphTextBold + static_cast<std::size_t>(k)] != 0;
  for (int c = 0; c < GraphSettings::kColours; ++c) {
    const std::uint8_t* entry = p + kGraphColours + 3 * static_cast<std::size_t>(c);
    // Any byte is a valid colour component, so the colour entries are not clamped.
    s.colours[static_cast<std::size_t>(c)] = rgb(entry[0], entry[1], entry[2]);
  }
  // Index 30 is the last table entry, so a decoded colour index never points past the table.
  constexpr int kLastColour = GraphSettings::kColours - 1;
  copyClamped(p + kGraphSeriesColour, s.seriesColour, 0, kLastColour);
  copyClamped(p + kGraphSeriesSymbol, s.seriesSymbol, 0, 10);
  copyClamped(p + kGraphFillPattern, s.fillPattern, 0, 7);
  copyClamped(p + kGraphLineStyle, s.lineStyle, 1, 6);
  copyClamped(p + kGraphPartColour, s.partColour, 0, kLastColour);
  s.plotFrame = clampByte(p[kGraphPlotFrame], 0, 1);
  s.titleFrame = clampByte(p[kGraphTitleFrame], 0, 2);
  s.legendFrame = clampByte(p[kGraphLegendFrame], 0, 2);
  s.titleFrameWidth = clampByte(p[kGraphTitleFrameWidth], 0, 2);
  s.gridHorizontal = clampByte(p[kGraphGridHorizontal], 0, 3);
  s.gridVertical = clampByte(p[kGraphGridVertical], 0, 3);
  // Each percent field keeps its own range: a bar width byte of 0 decodes as 10, and 95 decodes as
  // 90.
  s.barWidthPercent = clampByte(p[kGraphBarWidth], 10, 90);
  s.histogramFillPercent = clampByte(p[kGraphHistogramFill], 20, 100);
  s.barOverlapPercent = clampByte(p[kGraphBarOverlap], 0, 80);
  s.boxWidth = clampByte(p[kGraphBoxWidth], 0, 1);
  s.savedPictureWidth = clampByte(p[kGraphSavedWidth], 0, 2);
  s.saveInColour = p[kGraphSaveInColour] != 0;
  s.printOrientation = clampByte(p[kGraphOrientation], 0, 1);
  s.printDialog = clampByte(p[kGraphPrintDialog], 0, 2);
  return s;
}

}  // namespace veltrix
