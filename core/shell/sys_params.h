// System parameters: the program-wide look settings that belong to no statistics file. They live in
// one 1026-byte block in the ".sys" file next to the executable; all numbers in it are little-endian.
//
//   offset  size  content
//        0     1  format version (253)
//        1     1  print-save automatic off: 0 = on, any other value = off
//        2   578  text settings record (TextSettings)
//      580   440  graph settings record (GraphSettings)
//     1020     1  graph print orientation: 0 portrait ("Hochformat"), 1 landscape ("Querformat")
//     1021     1  print dialog before printing a graph: 0 no, 1 yes, 2 not offered
//     1022     4  creation date, packed (year * 65536 + month * 256 + day); 0 when the defaults were
//                 taken because the file had another version
//
// Values read from a file are clamped to their ranges where a value outside would break drawing or
// layout (font sizes, choice and colour indexes), so any file gives usable settings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/base/canvas.h"
#include "core/output/graph_settings.h"

namespace veltrix {

class Ui;

// The window system's button-face colour. It is kept as this marker wherever colours are stored or
// handed on; the Qt side paints it in the palette's button colour.
inline constexpr Color kButtonFaceColor = 0xFF00000F;

// ---------------------------------------------------------------- font records

inline constexpr std::uint8_t kFontBold = 1;
inline constexpr std::uint8_t kFontItalic = 2;
inline constexpr std::uint8_t kFontUnderline = 4;
inline constexpr std::uint8_t kFontStrikeOut = 8;

inline constexpr int kMinFontSize = 6;
inline constexpr int kMaxFontSize = 72;

// Font record, 260 bytes: name as a length-prefixed string (length byte + 255 characters), pitch
// (0 default, 1 variable, 2 fixed), size in points (signed 16-bit), style flags.
struct FontRecord {
  static constexpr std::size_t kSize = 260;

  std::string name = "Arial";  // up to 255 characters
  std::uint8_t pitch = 1;
  std::int16_t size = 9;
  std::uint8_t style = 0;  // kFontBold | kFontItalic | kFontUnderline | kFontStrikeOut

  // A font made from a record is always black; strike-out and pitch have no place in a FontSpec.
  FontSpec toFontSpec() const;
  friend bool operator==(const FontRecord&, const FontRecord&) = default;
};

// ---------------------------------------------------------------- text settings

// Entries of the screen colour table.
enum ScreenColour : int {
  kColourButtonBar = 0,      // button bar background
  kColourDesktop = 1,        // main window background
  kColourHintPanel = 2,      // hint panel background
  kColourHintText = 3,       // hint panel text
  kColourTitlePanel = 4,     // title panel background
  kColourTitleText = 5,      // title panel text
  kColourFixedCells = 6,     // fixed rows and columns of tables
  kColourTableArea = 7,      // table and text area
  kColourTableText = 8,      // text of the table areas
  kColourButtonBarText = 9,  // button bar text
  kColourStatusBar = 10,     // status bar background
  kColourStatusText = 11,    // status bar text
  kColourMarkedField = 12,   // marked edit field
  kColourReserved = 13,
};
inline constexpr int kScreenColours = 14;
using ScreenColours = std::array<Color, kScreenColours>;

ScreenColours DefaultScreenColours();

// Text settings record, 578 bytes:
//     0  260  screen font of texts and tables
//   260  260  printer font of tables
//   520    1  font-button mode A (0: both font buttons of the text options are offered)
//   521    1  font-button mode B
//   522   56  screen colour table: 14 entries of 4 bytes, byte 0 red, 1 green, 2 blue, 3 zero; the
//             32-bit value 0xFF00000F stands for the button-face colour
struct TextSettings {
  static constexpr std::size_t kSize = 578;

  FontRecord screenFont{"Arial", 1, 9, 0};
  FontRecord printerFont{"Arial", 1, 10, 0};
  std::uint8_t fontButtonModeA = 0;
  std::uint8_t fontButtonModeB = 0;
  ScreenColours colours = DefaultScreenColours();

  friend bool operator==(const TextSettings&, const TextSettings&) = default;
};

using TextSettingsRecord = std::array<std::uint8_t, TextSettings::kSize>;
TextSettingsRecord EncodeTextSettings(const TextSettings& settings);
TextSettings DecodeTextSettings(std::span<const std::uint8_t, TextSettings::kSize> bytes);

// ---------------------------------------------------------------- TSysP

// Character metrics of the screen font that table layouts use.
struct CharMetrics {
  int cellWidth = 0;         // width of "W9999999", the standard cell
  int lineHeight = 0;        // height of "Ep"
  int averageCharWidth = 0;  // width of "WWWWWWWW" / 8, integer division
};

class TSysP {
 public:
  static constexpr std::uint8_t kVersion = 253;
  static constexpr std::size_t kBlockSize = 1026;
  using Block = std::array<std::uint8_t, kBlockSize>;

  // The Ui receives the file layer's messages and must outlive the object.
  TSysP(Ui& ui, std::string fileName);

  const std::string& fileName() const { return m_fileName; }

  // Takes the defaults, then the file's block: a file of another version, or one too short to hold the
  // block, leaves the defaults with the creation date 0 (the file stays as it is until the next save).
  // A missing file gets today's date and the defaults are saved at once. Apply follows separately,
  // since it needs a canvas to measure with.
  void load();
  // Print-save automatic on, default text and graph settings, creation date 0.
  void resetToDefaults();
  // Replaces the file by the block: a temporary file next to it is written, flushed and renamed over
  // it. A failure is reported once through the Ui and leaves the old file as it was; false then.
  bool save();

  const TextSettings& textSettings() const { return m_text; }
  void putTextSettings(const TextSettings& settings) { m_text = settings; }
  // The graph settings together with the print orientation and print-dialog byte.
  const GraphSettings& graphSettings() const { return m_graph; }
  void putGraphSettings(const GraphSettings& settings) { m_graph = settings; }

  bool printSaveAutomaticOff() const { return m_printSaveOff; }
  void setPrintSaveAutomaticOff(bool off) { m_printSaveOff = off; }
  std::int32_t creationDate() const { return m_creationDate; }

  // Measures the character metrics with the screen font (the canvas keeps its own font afterwards).
  void apply(Canvas& canvas);
  const CharMetrics& metrics() const { return m_metrics; }

  // The screen colours for the windows; kButtonFaceColor stays a marker.
  ScreenColours publishColours() const { return m_text.colours; }
  FontSpec screenFont() const { return m_text.screenFont.toFontSpec(); }
  FontSpec printerFont() const { return m_text.printerFont.toFontSpec(); }

  // The block as the file holds it, and the reading of one (with the version check and clamping).
  Block encode() const;
  void decode(const Block& block);

 private:
  Ui& m_ui;
  std::string m_fileName;
  bool m_printSaveOff = false;
  TextSettings m_text;
  GraphSettings m_graph;
  std::int32_t m_creationDate = 0;
  CharMetrics m_metrics;
};

}  // namespace veltrix
