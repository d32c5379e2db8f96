/*
 * MarkCell writes a cell as an optional width prefix, a mark and the text. DrawMarkedLine reads
 * such a line back segment by segment, works out each segment's box and hands it to drawSegment.
 * drawSegment places the text according to its mark and clips it to the box. Counts go through
 * countChar and countOf in both directions, and width8 from CellMetrics is the unit for every
 * width: a count of d means d eighths of it.
 */
#include "core/stats/marked_line.h"

#include <algorithm>

#include "core/stats/text_helpers.h"

namespace veltrix {

namespace {

constexpr int kCountBase = 48;  // a count character is the byte 48 + n
constexpr int kMaxCount = 255 - kCountBase;

char countChar(int n) {
  return static_cast<char>(kCountBase + std::clamp(n, 0, kMaxCount));
}
int countOf(char c) {
  // The byte is read as unsigned char so that high bytes give counts up to 207; a byte below 48
  // gives a negative count, which the drawing code treats as 0.
  return static_cast<unsigned char>(c) - kCountBase;
}

struct Segment {
  Rect box;  // the segment's pixels, line height
  char mark = 0;
  int count = 0;  // d of "{d" and "}d"
  std::string_view text;
};

void drawRule(Canvas& canvas, const Segment& s, PenStyle style) {
  canvas.setPen(canvas.font().color, 1, style);
  const int y = (s.box.top + s.box.bottom) / 2;
  canvas.drawLine({s.box.left, y}, {s.box.right - 1, y});
}

void drawSegment(Canvas& canvas, const Segment& s, int top, int width8) {
  if (s.box.width() <= 0) return;
  if (s.mark == kMarkRule) return drawRule(canvas, s, PenStyle::Solid);
  if (s.mark == kMarkDashedRule) return drawRule(canvas, s, PenStyle::Dash);
  if (s.text.empty()) return;
  const int count = std::max(s.count, 0);
  // This is d character widths in pixels; width8 = 64 and count 2 give 16.
  const int countWidth = width8 * count / 8;
  int x = s.box.left;
  switch (s.mark) {
    case kMarkRight:
      x = s.box.right - canvas.textWidth(s.text);
      break;
    case kMarkCentre:
      x = s.box.left + (s.box.width() - canvas.textWidth(s.text)) / 2;
      break;
    case kMarkAlignPoint: {
      const std::size_t tail = std::min(static_cast<std::size_t>(count), s.text.size());
      // Only the head before the last count characters is measured, so it ends countWidth before
      // the box end and decimal places line up; "12.34" with count 2 ends "12." 16 pixels before
      // the right edge when width8 = 64.
      x = s.box.right - countWidth - canvas.textWidth(s.text.substr(0, s.text.size() - tail));
      break;
    }
    case kMarkLeftField: {
      // The first d characters (blank-padded) fill a field of d character widths; the rest follows.
      std::string field(s.text.substr(0, std::min(static_cast<std::size_t>(count), s.text.size())));
      field.resize(static_cast<std::size_t>(count), ' ');
      // Padding to count characters before measuring lets the field end countWidth after the start
      // even for a short text.
      x = s.box.left + countWidth - canvas.textWidth(field);
      break;
    }
    case kMarkSpread: {
      // A cell is one pixel wider than a character width; width8 = 64 gives 9-pixel cells, and
      // characters whose cell starts beyond the box are dropped.
      const int cell = width8 / 8 + 1;
      for (std::size_t k = 0; k < s.text.size(); ++k) {
        const std::string_view ch = s.text.substr(k, 1);
        const int cellLeft = s.box.left + static_cast<int>(k) * cell;
        if (cellLeft >= s.box.right) break;
        canvas.drawText(cellLeft + (cell - canvas.textWidth(ch)) / 2, top, ch, s.box);
      }
      return;
    }
    default:
      break;
  }
  canvas.drawText(x, top, s.text, s.box);
}

}  // namespace

bool isLayoutMark(char c) {
  switch (c) {
    case kMarkWidth:
    case kMarkLeftField:
    case kMarkAlignPoint:
    case kMarkRight:
    case kMarkCentre:
    case kMarkRule:
    case kMarkDashedRule:
    case kMarkSpread:
      return true;
    default:
      return false;
  }
}

std::string LiteralCell(std::string_view text) {
  return std::string(1, kMarkLiteral).append(text);
}

std::size_t SegmentTextEnd(std::string_view line, std::size_t& i) {
  if (i < line.size() && line[i] == kMarkLiteral) {
    ++i;
    return line.size();
  }
  std::size_t end = i;
  while (end < line.size() && !isLayoutMark(line[end])) ++end;
  return end;
}

// For example, text "3.50" with width 8, align 1 and decimals 2 gives "@8", then "}2", then the
// text: "@8}23.50".
std::string MarkCell(std::string_view text, int width, int align, int decimals) {
  std::string cell;
  if (width > 0) {
    cell.push_back(kMarkWidth);
    cell.push_back(countChar(width));
  }
  if (text == std::string_view(&kMarkRule, 1) || text == std::string_view(&kMarkDashedRule, 1)) {
    return cell.append(text);
  }
  if (align > 0) {
    if (decimals > 0) {
      cell.push_back(kMarkAlignPoint);
      cell.push_back(countChar(decimals));
    } else {
      cell.push_back(kMarkRight);
    }
    return cell.append(TrimBlanks(text, -1));
  }
  if (align == 0) {
    cell.push_back(kMarkCentre);
    return cell.append(TrimBlanks(text, 0));
  }
  if (align < -1) {
    cell.push_back(kMarkSpread);
  } else if (decimals > 0) {
    cell.push_back(kMarkLeftField);
    cell.push_back(countChar(decimals));
  } else if (width <= 0) {
    cell.push_back(kMarkWidth);
    cell.push_back(countChar(0));
  }
  return cell.append(TrimBlanks(text, 1));
}

CellSize CellMetrics(Canvas& canvas) {
  return {canvas.textWidth("W9999999"), canvas.textHeight("Ep")};
}

void DrawMarkedLine(Canvas& canvas, const Rect& rect, int width8, std::string_view text, int textHeight) {
  const int top = (rect.top + rect.bottom - textHeight) / 2;
  int left = rect.left;
  int right = rect.right;
  // A line that opens with a rule keeps its full width, so the rule runs from edge to edge.
  if (text.empty() || text.front() != kMarkRule) {
    left += width8 / 20;
    right -= width8 / 20;
  }
  int x = left;
  std::size_t i = 0;
  while (i < text.size()) {
    Segment s;
    int segmentRight = right;
    bool fixedWidth = false;
    if (text[i] == kMarkWidth) {
      // A missing width character counts as 0; i moves past both bytes but never past the end.
      const int d = i + 1 < text.size() ? countOf(text[i + 1]) : 0;
      i = std::min(i + 2, text.size());
      if (d > 0) {
        // For width8 = 64 and d = 10 this is (640 + 8) / 8 = 81 pixels, cut at the end of the
        // line.
        segmentRight = std::min(x + (width8 * d + 8) / 8, right);
        fixedWidth = true;
      }
    }
    // A second "@" is not taken as a mark here: it gives an empty segment and starts the next
    // segment's width prefix on the next pass.
    if (i < text.size() && isLayoutMark(text[i]) && text[i] != kMarkWidth) {
      s.mark = text[i++];
      if (s.mark == kMarkLeftField || s.mark == kMarkAlignPoint) {
        if (i < text.size()) s.count = countOf(text[i++]);
      }
    }
    // Every pass consumes at least one byte (prefix, mark or text), so the loop ends.
    const std::size_t end = SegmentTextEnd(text, i);
    s.text = text.substr(i, end - i);
    s.box = Rect{x, rect.top, segmentRight, rect.bottom};
    drawSegment(canvas, s, top, width8);
    // Without a prefix x stays put, so the next segment starts at the same place and can share the
    // line.
    if (fixedWidth) x = segmentRight;
    i = end;
  }
}

}  // namespace veltrix
