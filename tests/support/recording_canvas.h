// A Canvas for tests: records every call in order and measures text with fixed fake metrics
// (8 pixels per character and 14 pixels height unless told otherwise; single characters can be given
// their own width to imitate a proportional font). A font with a pixel height is measured by it: that
// height, and half of it per character. dump() writes the calls a line each.
#pragma once

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/canvas.h"

namespace veltrix::test {

class RecordingCanvas : public Canvas {
 public:
  enum class Kind {
    SetFont,
    SetPen,
    SetBrush,
    Line,
    DrawRect,
    FillRect,
    Polygon,
    Ellipse,
    Text,
    TextRotated
  };

  // One recorded call; only the fields of its kind are filled.
  struct Call {
    Kind kind = Kind::Text;
    Point from;                 // Line; Text: the top-left corner
    Point to;                   // Line
    Rect rect;                  // DrawRect, FillRect, Ellipse; Text: the clip rectangle
    std::vector<Point> points;  // Polygon
    std::string text;           // Text
    Color color = 0;            // SetPen, SetBrush, FillRect; Text: the font colour
    int penWidth = 0;           // SetPen
    PenStyle penStyle = PenStyle::Solid;
    bool solid = false;                        // SetBrush
    FillPattern pattern = FillPattern::Solid;  // SetBrush
    FontSpec font;                             // SetFont
  };

  explicit RecordingCanvas(int charWidth = 8, int charHeight = 14)
      : m_charWidth(charWidth), m_charHeight(charHeight) {}

  void setCharWidth(char c, int width) { m_widths[c] = width; }

  int textWidth(std::string_view text) override {
    if (m_font.pixelHeight > 0) return static_cast<int>(text.size()) * std::max(1, m_font.pixelHeight / 2);
    int width = 0;
    for (const char c : text) {
      const auto it = m_widths.find(c);
      width += it == m_widths.end() ? m_charWidth : it->second;
    }
    return width;
  }
  int textHeight(std::string_view) override {
    return m_font.pixelHeight > 0 ? m_font.pixelHeight : m_charHeight;
  }

  void setFont(const FontSpec& font) override {
    m_font = font;
    record(Kind::SetFont).font = font;
  }
  FontSpec font() const override { return m_font; }
  void setPen(Color color, int width, PenStyle style) override {
    Call& call = record(Kind::SetPen);
    call.color = color;
    call.penWidth = width;
    call.penStyle = style;
  }
  void setBrush(Color color, bool solid) override {
    Call& call = record(Kind::SetBrush);
    call.color = color;
    call.solid = solid;
    call.pattern = solid ? FillPattern::Solid : FillPattern::None;
  }
  void setBrushPattern(Color color, FillPattern pattern) override {
    Call& call = record(Kind::SetBrush);
    call.color = color;
    call.solid = pattern != FillPattern::None;
    call.pattern = pattern;
  }
  void drawLine(Point from, Point to) override {
    Call& call = record(Kind::Line);
    call.from = from;
    call.to = to;
  }
  void drawRect(const Rect& rect) override { record(Kind::DrawRect).rect = rect; }
  void fillRect(const Rect& rect, Color color) override {
    Call& call = record(Kind::FillRect);
    call.rect = rect;
    call.color = color;
  }
  void drawPolygon(std::span<const Point> points) override {
    record(Kind::Polygon).points.assign(points.begin(), points.end());
  }
  void drawEllipse(const Rect& bounds) override { record(Kind::Ellipse).rect = bounds; }
  void drawText(int x, int y, std::string_view text, const Rect& clip) override {
    Call& call = record(Kind::Text);
    call.from = {x, y};
    call.rect = clip;
    call.text = std::string(text);
    call.color = m_font.color;
  }

  void drawTextRotated(int x, int y, std::string_view text) override {
    Call& call = record(Kind::TextRotated);
    call.from = {x, y};
    call.text = std::string(text);
    call.color = m_font.color;
  }

  const std::vector<Call>& calls() const { return m_calls; }

  // One line per call: its kind and its fields.
  std::string dump() const {
    std::ostringstream out;
    const auto rect = [&out](const Rect& r) {
      out << ' ' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom;
    };
    for (const Call& c : m_calls) {
      switch (c.kind) {
        case Kind::SetFont:
          out << "font " << c.font.name << ' ' << c.font.pixelHeight << (c.font.bold ? " bold" : "") << ' '
              << std::hex << c.font.color << std::dec;
          break;
        case Kind::SetPen:
          out << "pen " << std::hex << c.color << std::dec << ' ' << c.penWidth;
          break;
        case Kind::SetBrush:
          out << "brush " << std::hex << c.color << std::dec << ' ' << static_cast<int>(c.pattern);
          break;
        case Kind::Line:
          out << "line " << c.from.x << ',' << c.from.y << ' ' << c.to.x << ',' << c.to.y;
          break;
        case Kind::DrawRect:
          out << "rect";
          rect(c.rect);
          break;
        case Kind::FillRect:
          out << "fill";
          rect(c.rect);
          out << ' ' << std::hex << c.color << std::dec;
          break;
        case Kind::Polygon:
          out << "polygon";
          for (const Point& p : c.points) out << ' ' << p.x << ',' << p.y;
          break;
        case Kind::Ellipse:
          out << "ellipse";
          rect(c.rect);
          break;
        case Kind::Text:
          out << "text " << c.from.x << ',' << c.from.y << " \"" << c.text << '"';
          break;
        case Kind::TextRotated:
          out << "rtext " << c.from.x << ',' << c.from.y << " \"" << c.text << '"';
          break;
      }
      out << '\n';
    }
    return out.str();
  }
  std::vector<Call> callsOf(Kind kind) const {
    std::vector<Call> result;
    for (const Call& call : m_calls)
      if (call.kind == kind) result.push_back(call);
    return result;
  }
  void clear() { m_calls.clear(); }

 private:
  Call& record(Kind kind) {
    m_calls.emplace_back();
    m_calls.back().kind = kind;
    return m_calls.back();
  }

  int m_charWidth;
  int m_charHeight;
  std::map<char, int> m_widths;
  FontSpec m_font;
  std::vector<Call> m_calls;
};

}  // namespace veltrix::test
