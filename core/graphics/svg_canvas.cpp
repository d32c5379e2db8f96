/*
 * Implements the Canvas interface by appending SVG elements as text to a body stream and fill
 * pattern definitions to a defs stream, joined by finish into one document sized to the canvas.
 * Pen, brush and font from the setters are held as state and written as attributes on each element
 * drawn afterwards, so setters must precede the draws they affect. Text sizes are estimated from
 * the font's pixel height, not measured.
 */
#include "core/graphics/svg_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/base/win1252.h"

namespace veltrix {

namespace {

// The low 24 bits of the colour as six lowercase hex digits after '#'; higher bits are ignored.
std::string hex(Color c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%06x", static_cast<unsigned>(c & 0xFFFFFF));
  return buffer;
}

// Converts from Windows-1252 to UTF-8 before escaping, so multi-byte characters pass through;
// bytes below 0x20, tab and newline included, are dropped.
std::string escaped(std::string_view win1252) {
  std::string result;
  for (const char c : win1252ToUtf8(win1252)) {
    switch (c) {
      case '&':
        result += "&amp;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      case '"':
        result += "&quot;";
        break;
      default:
        // Control characters are not allowed in XML text.
        if (static_cast<unsigned char>(c) >= 0x20) result += c;
        break;
    }
  }
  return result;
}

}  // namespace

SvgCanvas::SvgCanvas(int width, int height) : m_width(width), m_height(height) {}

int SvgCanvas::pixelHeight() const {
  // An explicit pixel height wins; otherwise points are scaled by 4/3 and held to at least 1, e.g.
  // 9 points gives 12.
  return m_font.pixelHeight > 0 ? m_font.pixelHeight : std::max(1, m_font.pointSize * 4 / 3);
}

int SvgCanvas::textWidth(std::string_view text) {
  // Estimate at one byte per character: ten characters at 12 pixels give lround(66) = 66.
  return static_cast<int>(std::lround(static_cast<double>(text.size()) * pixelHeight() * 0.55));
}

int SvgCanvas::textHeight(std::string_view) {
  return pixelHeight();
}

void SvgCanvas::setPen(Color color, int width, PenStyle style) {
  m_pen = color;
  m_penWidth = width;
  // A None pen writes stroke="none"; colour and width are kept for later elements.
  m_penNone = style == PenStyle::None;
}

void SvgCanvas::setBrush(Color color, bool solid) {
  setBrushPattern(color, solid ? FillPattern::Solid : FillPattern::None);
}

void SvgCanvas::setBrushPattern(Color color, FillPattern pattern) {
  m_brush = color;
  m_pattern = pattern;
}

std::string SvgCanvas::stroke() const {
  if (m_penNone) return " stroke=\"none\"";
  return " stroke=\"" + hex(m_pen) + "\" stroke-width=\"" + std::to_string(m_penWidth) + "\"";
}

// Each patterned fill writes a new 8-by-8 tile with a fresh id p1, p2, ..., even for a repeated
// colour and pattern; the lines take the brush colour and the tile has no background.
std::string SvgCanvas::fill() {
  if (m_pattern == FillPattern::None) return " fill=\"none\"";
  if (m_pattern == FillPattern::Solid) return " fill=\"" + hex(m_brush) + "\"";
  const std::string id = "p" + std::to_string(++m_patterns);
  const std::string c = hex(m_brush);
  m_defs << "<pattern id=\"" << id << "\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\">";
  const auto line = [&](int x1, int y1, int x2, int y2) {
    m_defs << "<line x1=\"" << x1 << "\" y1=\"" << y1 << "\" x2=\"" << x2 << "\" y2=\"" << y2
           << "\" stroke=\"" << c << "\"/>";
  };
  switch (m_pattern) {
    case FillPattern::DiagonalCross:
      line(0, 0, 8, 8);
      line(0, 8, 8, 0);
      break;
    case FillPattern::Cross:
      line(4, 0, 4, 8);
      line(0, 4, 8, 4);
      break;
    case FillPattern::Vertical:
      line(4, 0, 4, 8);
      break;
    case FillPattern::ForwardDiagonal:
      line(0, 8, 8, 0);
      break;
    case FillPattern::Horizontal:
      line(0, 4, 8, 4);
      break;
    // Any other pattern gets the single line from the tile's top-left to its bottom-right.
    default:
      line(0, 0, 8, 8);
      break;
  }
  m_defs << "</pattern>\n";
  return " fill=\"url(#" + id + ")\"";
}

std::string SvgCanvas::fontAttributes() const {
  return " font-family=\"" + escaped(m_font.name) + "\" font-size=\"" + std::to_string(pixelHeight()) + "\"" +
         (m_font.bold ? " font-weight=\"bold\"" : "") + " fill=\"" + hex(m_font.color) + "\"";
}

void SvgCanvas::drawLine(Point from, Point to) {
  m_body << "<line x1=\"" << from.x << "\" y1=\"" << from.y << "\" x2=\"" << to.x << "\" y2=\"" << to.y
         << "\"" << stroke() << "/>\n";
}

void SvgCanvas::drawRect(const Rect& r) {
  if (r.width() <= 0 || r.height() <= 0) return;
  // The outlined rectangle is one pixel narrower and shorter than the rect, while fillRect covers
  // the full width and height.
  m_body << "<rect x=\"" << r.left << "\" y=\"" << r.top << "\" width=\"" << r.width() - 1 << "\" height=\""
         << r.height() - 1 << "\"" << fill() << stroke() << "/>\n";
}

void SvgCanvas::fillRect(const Rect& r, Color color) {
  if (r.width() <= 0 || r.height() <= 0) return;
  m_body << "<rect x=\"" << r.left << "\" y=\"" << r.top << "\" width=\"" << r.width() << "\" height=\""
         << r.height() << "\" fill=\"" << hex(color) << "\"/>\n";
}

void SvgCanvas::drawPolygon(std::span<const Point> points) {
  if (points.empty()) return;
  m_body << "<polygon points=\"";
  for (std::size_t i = 0; i < points.size(); ++i)
    m_body << (i ? " " : "") << points[i].x << ',' << points[i].y;
  m_body << "\"" << fill() << stroke() << "/>\n";
}

void SvgCanvas::drawEllipse(const Rect& r) {
  if (r.width() <= 0 || r.height() <= 0) return;
  // Radii come from the same size less one, centred in the rect.
  const double rx = (r.width() - 1) / 2.0;
  const double ry = (r.height() - 1) / 2.0;
  m_body << "<ellipse cx=\"" << r.left + rx << "\" cy=\"" << r.top + ry << "\" rx=\"" << rx << "\" ry=\""
         << ry << "\"" << fill() << stroke() << "/>\n";
}

void SvgCanvas::drawText(int x, int y, std::string_view text, const Rect&) {
  if (text.empty()) return;
  // The baseline lies at about four fifths of the line.
  m_body << "<text x=\"" << x << "\" y=\"" << y + pixelHeight() * 4 / 5 << "\"" << fontAttributes()
         << " xml:space=\"preserve\">" << escaped(text) << "</text>\n";
}

void SvgCanvas::drawTextRotated(int x, int y, std::string_view text) {
  if (text.empty()) return;
  // Rotated by -90 about (bx, by), the text runs upward from y + its estimated width toward y, its
  // baseline 4/5 of a line right of x so the glyphs lie between x and it.
  const int bx = x + pixelHeight() * 4 / 5;
  const int by = y + textWidth(text);
  m_body << "<text x=\"0\" y=\"0\" transform=\"translate(" << bx << ',' << by << ") rotate(-90)\""
         << fontAttributes() << " xml:space=\"preserve\">" << escaped(text) << "</text>\n";
}

// All definitions go into one defs block ahead of the body; the streams are not cleared, so a
// later call returns everything drawn so far again.
std::string SvgCanvas::finish() {
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << m_width << "\" height=\"" << m_height
      << "\" viewBox=\"0 0 " << m_width << ' ' << m_height << "\">\n";
  const std::string defs = m_defs.str();
  if (!defs.empty()) out << "<defs>\n" << defs << "</defs>\n";
  out << m_body.str() << "</svg>\n";
  return out.str();
}

}  // namespace veltrix
