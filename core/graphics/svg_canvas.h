// A Canvas that writes SVG: a vector picture as plain, diffable text. Texts are measured by the
// font's pixel height (0.55 of it per character, the height itself as the line), the fill patterns
// become SVG patterns, and Windows-1252 texts are written as UTF-8 with the XML characters escaped.
#pragma once

#include <sstream>
#include <string>
#include <string_view>

#include "core/base/canvas.h"

namespace veltrix {

class SvgCanvas : public Canvas {
 public:
  SvgCanvas(int width, int height);

  int textWidth(std::string_view text) override;
  int textHeight(std::string_view text) override;
  void setFont(const FontSpec& font) override { m_font = font; }
  FontSpec font() const override { return m_font; }
  void setPen(Color color, int width, PenStyle style) override;
  void setBrush(Color color, bool solid) override;
  void setBrushPattern(Color color, FillPattern pattern) override;
  void drawLine(Point from, Point to) override;
  void drawRect(const Rect& rect) override;
  void fillRect(const Rect& rect, Color color) override;
  void drawPolygon(std::span<const Point> points) override;
  void drawEllipse(const Rect& bounds) override;
  void drawText(int x, int y, std::string_view text, const Rect& clip) override;
  void drawTextRotated(int x, int y, std::string_view text) override;

  // The whole document.
  std::string finish();

 private:
  std::string stroke() const;
  std::string fill();
  std::string fontAttributes() const;
  int pixelHeight() const;

  int m_width;
  int m_height;
  std::ostringstream m_body;
  std::ostringstream m_defs;
  int m_patterns = 0;
  FontSpec m_font;
  Color m_pen = 0;
  int m_penWidth = 1;
  bool m_penNone = false;
  Color m_brush = 0;
  FillPattern m_pattern = FillPattern::None;
};

}  // namespace veltrix
