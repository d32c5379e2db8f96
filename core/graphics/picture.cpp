/*
 * Stores a TPic as one fixed-size byte record and reads it back. The layout block is written field
 * by field through a Writer cursor and read back through a Reader cursor in the same order. After
 * it, at fixed offsets, come the encoded graph settings, the six-byte values and the further
 * bytes. Integers are little-endian 16-bit, reals take six bytes, and each text is a length
 * followed by a fixed slot. Decoding clamps every field to its range, so encode and decode must
 * list the fields in the same order.
 */
#include "core/graphics/picture.h"

#include <algorithm>
#include <cmath>

#include "core/stats/real48.h"

namespace veltrix {

namespace {

// A forward-only cursor over a caller's buffer, which must have room for every field written;
// encode hands it the whole zeroed record.
class Writer {
 public:
  explicit Writer(std::uint8_t* p) : m_p(p) {}
  void i16(int v) {
    // Out-of-range values saturate first, so 40000 is stored as 32767; then the low byte is
    // written before the high byte.
    const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(v, -32768, 32767)));
    m_p[m_at] = static_cast<std::uint8_t>(u & 0xFF);
    m_p[m_at + 1] = static_cast<std::uint8_t>(u >> 8);
    m_at += 2;
  }
  void real(double v) {
    // Infinity and NaN are stored as 0.
    writeReal48(std::isfinite(v) ? v : 0, m_p + m_at);
    m_at += 6;
  }
  void text(const std::string& s, int capacity) {
    // The length counts bytes and is cut to the slot. The cursor always skips the whole slot, so
    // the next field lands at the same offset whatever the text. Unused slot bytes keep what the
    // buffer held, which is zeros in encode.
    const int n = std::min(static_cast<int>(s.size()), capacity);
    i16(n);
    std::copy_n(s.begin(), n, m_p + m_at);
    m_at += static_cast<std::size_t>(capacity);
  }
  std::size_t at() const { return m_at; }

 private:
  std::uint8_t* m_p;
  std::size_t m_at = 0;
};

class Reader {
 public:
  explicit Reader(const std::uint8_t* p) : m_p(p) {}
  int i16(int low, int high) {
    // Low byte first, matching Writer::i16. The cast to int16_t restores the sign before the
    // clamp.
    const auto u = static_cast<std::uint16_t>(m_p[m_at] | (m_p[m_at + 1] << 8));
    m_at += 2;
    return std::clamp(static_cast<int>(static_cast<std::int16_t>(u)), low, high);
  }
  // Stored reals are finite; a value beyond +-2^99 (about 6.3E29, exact in six bytes, so that a
  // decoded picture encodes to itself) is held there, and no later product overflows.
  double real() {
    const double v = readReal48(m_p + m_at);
    m_at += 6;
    return std::clamp(v, -0x1p99, 0x1p99);
  }
  std::string text(int capacity) {
    // The stored length is clamped to the slot, so a corrupt length never reads past it; for
    // example, 300 in a 40-byte slot yields 40 bytes.
    const int n = i16(0, capacity);
    std::string s(reinterpret_cast<const char*>(m_p + m_at), static_cast<std::size_t>(n));
    m_at += static_cast<std::size_t>(capacity);
    return s;
  }

 private:
  const std::uint8_t* m_p;
  std::size_t m_at = 0;
};

// The field order must match readAxis exactly. All kPicScaleTexts slots are written, however small
// textCount is.
void writeAxis(Writer& w, const PicAxis& a) {
  w.i16(a.type);
  w.i16(a.offset);
  w.text(a.title, kPicAxisTitleLength);
  w.i16(a.titlePosition);
  w.i16(a.labelOrientation);
  w.real(a.labelFrom);
  w.real(a.labelTo);
  w.real(a.labelDistance);
  w.i16(a.decimals);
  w.i16(a.subintervals);
  w.i16(a.grid ? 1 : 0);
  w.real(a.scaleFrom);
  w.real(a.scaleTo);
  w.i16(a.textCount);
  for (const std::string& t : a.texts) w.text(t, kPicScaleTextLength);
  w.i16(a.shiftRight ? 1 : 0);
}

// Each clamp here bounds what a renderer can receive from arbitrary bytes.
PicAxis readAxis(Reader& r) {
  PicAxis a;
  a.type = r.i16(0, 255);
  a.offset = r.i16(0, 99);
  a.title = r.text(kPicAxisTitleLength);
  a.titlePosition = r.i16(0, 1);
  a.labelOrientation = r.i16(0, 1);
  a.labelFrom = r.real();
  a.labelTo = r.real();
  a.labelDistance = r.real();
  a.decimals = r.i16(0, 9);
  a.subintervals = r.i16(0, 999);
  a.grid = r.i16(0, 1) != 0;
  a.scaleFrom = r.real();
  a.scaleTo = r.real();
  a.textCount = r.i16(0, kPicScaleTexts);
  // Every slot is read, even those past textCount, so the cursor stays aligned with writeAxis.
  for (std::string& t : a.texts) t = r.text(kPicScaleTextLength);
  a.shiftRight = r.i16(0, 1) != 0;
  return a;
}

}  // namespace

// values and further start at their fixed sizes, which encode and decode index by count.
TPic::TPic() : values(kPicValues, 0.0), further(kPicFurtherBytes, 0) {}

void TPic::clear() {
  layout = PicLayout{};
  std::fill(values.begin(), values.end(), 0.0);
  std::fill(further.begin(), further.end(), std::uint8_t{0});
}

double TPic::value(int index) const {
  if (index < 0 || index >= kPicValues) return 0;
  return values[static_cast<std::size_t>(index)];
}

void TPic::setValue(int index, double v) {
  if (index < 0 || index >= kPicValues) return;
  // Held as it will be stored, so that a picture draws the same before and after a round trip.
  values[static_cast<std::size_t>(index)] = Real48::fromDouble(v).toDouble();
}

std::vector<std::uint8_t> TPic::encode() const {
  // Zero-filled, so slot padding and any layout bytes the Writer never reaches stay zero.
  std::vector<std::uint8_t> bytes(kRecordBytes, 0);
  Writer w(bytes.data());
  const PicLayout& l = layout;
  w.i16(l.kind);
  for (int v : l.area) w.i16(v);
  for (int v : l.plotRect) w.i16(v);
  for (double v : l.world) w.real(v);
  writeAxis(w, l.x);
  writeAxis(w, l.y);
  for (const std::string& t : l.titles) w.text(t, kPicTitleLength);
  w.i16(l.legendShown ? 1 : 0);
  w.i16(l.legendPosition);
  w.i16(l.legendCount);
  for (const std::string& t : l.legend) w.text(t, kPicLegendLength);
  w.text(l.leftFooter, kPicLeftFooterLength);
  w.text(l.rightFooter, kPicRightFooterLength);
  for (int v : l.special) w.i16(v);
  w.i16(l.seriesCount);
  for (const PicSeries& s : l.series) {
    w.i16(s.xStart);
    w.i16(s.xStep);
    w.i16(s.yStart);
    w.i16(s.yStep);
    w.i16(s.count);
    w.i16(s.number);
    w.i16(s.mode);
    w.real(s.factor);
    w.real(s.offset);
  }
  // The settings record sits at kLayoutBytes and the data block follows it. The kPicValues
  // six-byte reals use 63996 of the kDataBytes, and the further bytes start kDataBytes into the
  // data block.
  const GraphSettingsRecord record = EncodeGraphSettings(settings);
  std::copy(record.begin(), record.end(), bytes.begin() + kLayoutBytes);
  std::uint8_t* data = bytes.data() + kLayoutBytes + kSettingsBytes;
  for (int i = 0; i < kPicValues; ++i) writeReal48(values[static_cast<std::size_t>(i)], data + 6 * i);
  std::copy(further.begin(), further.end(), data + kDataBytes);
  return bytes;
}

TPic TPic::decode(std::span<const std::uint8_t> input) {
  std::vector<std::uint8_t> bytes(kRecordBytes, 0);
  // Input shorter than the record is padded with zeros; longer input is cut at kRecordBytes.
  std::copy_n(input.begin(), std::min<std::size_t>(input.size(), kRecordBytes), bytes.begin());
  TPic pic;
  Reader r(bytes.data());
  PicLayout& l = pic.layout;
  l.kind = r.i16(0, 255);
  for (int& v : l.area) v = r.i16(-100, 100);
  // plotRect accepts the full 16-bit range.
  for (int& v : l.plotRect) v = r.i16(-32768, 32767);
  for (double& v : l.world) v = r.real();
  l.x = readAxis(r);
  l.y = readAxis(r);
  for (std::string& t : l.titles) t = r.text(kPicTitleLength);
  l.legendShown = r.i16(0, 1) != 0;
  l.legendPosition = r.i16(0, 8);
  l.legendCount = r.i16(0, kPicLegendEntries);
  for (std::string& t : l.legend) t = r.text(kPicLegendLength);
  l.leftFooter = r.text(kPicLeftFooterLength);
  l.rightFooter = r.text(kPicRightFooterLength);
  for (int& v : l.special) v = r.i16(0, 100);
  l.seriesCount = r.i16(0, kPicSeries);
  // Start and step indices are clamped into the value block. number stays within 1..kPicSeries so
  // that it always picks a settings entry.
  for (PicSeries& s : l.series) {
    s.xStart = r.i16(0, kPicValues - 1);
    s.xStep = r.i16(0, kPicValues);
    s.yStart = r.i16(0, kPicValues - 1);
    s.yStep = r.i16(0, kPicValues);
    s.count = r.i16(0, kPicValues);
    s.number = r.i16(1, kPicSeries);
    s.mode = r.i16(0, 2);
    s.factor = r.real();
    s.offset = r.real();
  }
  pic.settings = DecodeGraphSettings(
      std::span<const std::uint8_t, GraphSettings::kSize>(bytes.data() + kLayoutBytes, GraphSettings::kSize));
  const std::uint8_t* data = bytes.data() + kLayoutBytes + kSettingsBytes;
  for (int i = 0; i < kPicValues; ++i) pic.values[static_cast<std::size_t>(i)] = readReal48(data + 6 * i);
  std::copy_n(data + kDataBytes, kPicFurtherBytes, pic.further.begin());
  return pic;
}

}  // namespace veltrix
