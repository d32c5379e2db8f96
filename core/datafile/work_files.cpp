/*
 * Reads and writes binary work files in a fixed little-endian layout. There are two value lists,
 * one of six-byte values and one of 32-bit integers, each behind a 130-byte head with a 16-bit
 * count and a descriptor. There is a matrix file made of descriptor, middle block and matrix
 * bytes, and a case store of k six-byte reals per case behind an 8-byte header. The list and
 * matrix classes hold their contents in memory and write or load them whole through TRndFile;
 * reads clamp each count to what the file holds and report whether the head's promise was met.
 * TMCDStore streams cases out through a buffer and must be finished so the case count is written
 * into the header, and TMCDRead streams them back block by block.
 */
#include "core/datafile/work_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

#include "core/stats/real48.h"

namespace veltrix {

namespace {

std::uint32_t getU32(const std::uint8_t* p) {
  // Assembles the value little-endian from four bytes, whatever the host's byte order.
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

std::int32_t getI32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(getU32(p));
}

std::int16_t getI16(const std::uint8_t* p) {
  // The sign comes from the casts, so bytes FF FF give -1.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

void putU32(std::uint32_t v, std::uint8_t* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void putI32(std::int32_t v, std::uint8_t* p) {
  putU32(static_cast<std::uint32_t>(v), p);
}

void putI16(std::int16_t v, std::uint8_t* p) {
  const auto u = static_cast<std::uint16_t>(v);
  p[0] = static_cast<std::uint8_t>(u);
  p[1] = static_cast<std::uint8_t>(u >> 8);
}

// Head of both list files: signed 16-bit count and descriptor.
constexpr int kListHead = 130;

bool writeList(Ui& ui, const std::string& name, std::int32_t n, const DescriptorBytes& descriptor,
               const std::uint8_t* values, int valueBytes) {
  std::array<std::uint8_t, kListHead> head{};
  // The count is stored in 16 bits, at bytes 0 and 1, with the descriptor right after it.
  putI16(static_cast<std::int16_t>(n), head.data());
  std::memcpy(head.data() + 2, descriptor.data(), descriptor.size());
  TRndFile file(ui);
  if (!file.create(name)) return false;
  file.write(head.data(), kListHead);
  // Only n values are written, so the file is 130 + n * valueBytes bytes long.
  if (n > 0) file.write(values, n * valueBytes);
  file.close();
  // The write calls are not checked one by one; success is taken from error() after close.
  return !file.error();
}

// Reads the head and as many values as the head announces, the capacity allows and the file holds.
WorkListRead readList(Ui& ui, const std::string& name, std::uint8_t* values, int valueBytes, int capacity) {
  WorkListRead result;
  TRndFile file(ui);
  if (!file.openForReading(name)) return result;
  const std::int64_t size = file.size();
  std::array<std::uint8_t, kListHead> head{};
  const auto headBytes = static_cast<std::int32_t>(std::min<std::int64_t>(size, kListHead));
  // If the file is shorter than the head, the descriptor bytes read so far are returned, with no
  // values.
  if (file.read(head.data(), headBytes) != headBytes || headBytes < kListHead) {
    std::memcpy(result.descriptor.data(), head.data() + 2, result.descriptor.size());
    file.close();
    return result;
  }
  std::memcpy(result.descriptor.data(), head.data() + 2, result.descriptor.size());
  const std::int32_t announced = getI16(head.data());
  // Whole values behind the head; for example, a 142-byte file of six-byte values holds (142 -
  // 130) / 6 = 2.
  const std::int64_t available = (size - kListHead) / valueBytes;
  // A negative count reads nothing, and a count beyond the capacity or the file reads as many as
  // fit; for example, announced 5 and available 2 give n = 2.
  const auto n = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(announced, 0, std::min<std::int64_t>(capacity, available)));
  const std::int32_t got = n > 0 ? file.read(values, n * valueBytes) : 0;
  result.n = got / valueBytes;
  // complete only when every announced value was read; in the example above it is false.
  result.complete = announced >= 0 && announced == result.n;
  file.close();
  return result;
}

void removeFile(const std::string& name) {
  // Errors such as a missing file are ignored.
  std::error_code ignored;
  std::filesystem::remove(name, ignored);
}

}  // namespace

// ---------------------------------------------------------------- TRWkFS

void TRWkFS::clear() {
  m_n = 0;
  m_descriptor.fill(0);
  m_values.clear();
}

bool TRWkFS::write(const std::string& name, std::int32_t n, const DescriptorBytes& descriptor) {
  // Counts outside 0..kCapacity are refused before the file is touched. The first n values already
  // held in m_values are written, so they must be set first.
  if (n < 0 || n > kCapacity) return false;
  m_n = n;
  m_descriptor = descriptor;
  return writeList(m_ui, name, n, descriptor, m_values.data(), 6);
}

WorkListRead TRWkFS::read(const std::string& name) {
  clear();
  // Clearing first means that nothing from an earlier list survives a short or failed read.
  const WorkListRead result = readList(m_ui, name, m_values.data(), 6, kCapacity);
  m_n = result.n;
  m_descriptor = result.descriptor;
  return result;
}

// ---------------------------------------------------------------- TLWkFS

void TLWkFS::clear() {
  m_n = 0;
  m_descriptor.fill(0);
  m_bytes.fill(0);
}

std::int32_t TLWkFS::value(int index) const {
  // Out of range gives 0; each value is four little-endian bytes at index * 4.
  if (index < 0 || index >= kCapacity) return 0;
  return getI32(m_bytes.data() + std::size_t(index) * 4);
}

bool TLWkFS::setValue(int index, std::int32_t value) {
  if (index < 0 || index >= kCapacity) return false;
  putI32(value, m_bytes.data() + std::size_t(index) * 4);
  return true;
}

bool TLWkFS::write(const std::string& name, std::int32_t n, const DescriptorBytes& descriptor) {
  if (n < 0 || n > kCapacity) return false;
  m_n = n;
  m_descriptor = descriptor;
  return writeList(m_ui, name, n, descriptor, m_bytes.data(), 4);
}

WorkListRead TLWkFS::read(const std::string& name) {
  // Clearing first means that nothing from an earlier list survives a short or failed read; values
  // past n stay zero.
  clear();
  const WorkListRead result = readList(m_ui, name, m_bytes.data(), 4, kCapacity);
  m_n = result.n;
  m_descriptor = result.descriptor;
  return result;
}

// ---------------------------------------------------------------- TMatWkFS

namespace {

// The middle block holds rows and columns as 16-bit values at offsets 0 and 2, then slot A at 4
// and slot B at 506.
constexpr std::size_t kSlotAOffset = 4;
constexpr std::size_t kSlotBOffset = 4 + 502;

}  // namespace

void TMatWkFS::clear() {
  m_descriptor.fill(0);
  m_middle.fill(0);
  m_matrix.clear();
}

bool TMatWkFS::setSize(int rows, int columns) {
  // Both dimensions must lie in 0..kDim; otherwise nothing changes.
  if (rows < 0 || rows > kDim || columns < 0 || columns > kDim) return false;
  putI16(static_cast<std::int16_t>(rows), m_middle.data());
  putI16(static_cast<std::int16_t>(columns), m_middle.data() + 2);
  return true;
}

WorkMatrixSize TMatWkFS::size() const {
  // Clamped, so a damaged file never gives a size outside 0..kDim.
  return {std::clamp<int>(getI16(m_middle.data()), 0, kDim),
          std::clamp<int>(getI16(m_middle.data() + 2), 0, kDim)};
}

void TMatWkFS::setSlots(const SlotBytes& slotA, const SlotBytes& slotB) {
  std::memcpy(m_middle.data() + kSlotAOffset, slotA.data(), slotA.size());
  std::memcpy(m_middle.data() + kSlotBOffset, slotB.data(), slotB.size());
}

SlotBytes TMatWkFS::slotA() const {
  SlotBytes slot;
  std::memcpy(slot.data(), m_middle.data() + kSlotAOffset, slot.size());
  return slot;
}

SlotBytes TMatWkFS::slotB() const {
  SlotBytes slot;
  std::memcpy(slot.data(), m_middle.data() + kSlotBOffset, slot.size());
  return slot;
}

bool TMatWkFS::write(const std::string& name, std::string_view descriptorStart, const SlotBytes& slotA,
                     const SlotBytes& slotB) {
  setSlots(slotA, slotB);
  DescriptorBytes descriptor{};
  // The text fills the front of the descriptor: the rest stays zero, and longer text is cut.
  std::memcpy(descriptor.data(), descriptorStart.data(), std::min(descriptorStart.size(), descriptor.size()));
  return write(name, descriptor);
}

bool TMatWkFS::write(const std::string& name, const DescriptorBytes& descriptor) {
  m_descriptor = descriptor;
  TRndFile file(m_ui);
  if (!file.create(name)) return false;
  // File layout: descriptor, middle block and matrix bytes, in this order, with no count in front.
  file.write(m_descriptor.data(), static_cast<std::int32_t>(m_descriptor.size()));
  file.write(m_middle.data(), kMiddleBytes);
  file.write(m_matrix.data(), static_cast<std::int32_t>(TMatWkF::kBytes));
  file.close();
  return !file.error();
}

WorkMatrixRead TMatWkFS::read(const std::string& name) {
  clear();
  WorkMatrixRead result;
  TRndFile file(m_ui);
  if (!file.openForReading(name)) return result;
  std::int64_t left = file.size();
  // The three parts in order, each cut to what the file still holds.
  const struct {
    std::uint8_t* data;
    std::int32_t bytes;
  } parts[] = {{m_descriptor.data(), static_cast<std::int32_t>(m_descriptor.size())},
               {m_middle.data(), kMiddleBytes},
               {m_matrix.data(), static_cast<std::int32_t>(TMatWkF::kBytes)}};
  bool whole = true;
  for (const auto& part : parts) {
    const auto bytes = static_cast<std::int32_t>(std::min<std::int64_t>(left, part.bytes));
    // Stops at the first part the file does not hold whole; parts not reached keep what clear()
    // left.
    if (bytes <= 0 || file.read(part.data, bytes) != bytes || bytes < part.bytes) {
      whole = false;
      break;
    }
    left -= bytes;
  }
  file.close();
  const int rows = getI16(m_middle.data());
  const int columns = getI16(m_middle.data() + 2);
  // complete needs all three parts and dimensions within 0..kDim; size() clamps them either way.
  result.complete = whole && rows >= 0 && rows <= kDim && columns >= 0 && columns <= kDim;
  result.descriptor = m_descriptor;
  return result;
}

// ---------------------------------------------------------------- TMCDStore

namespace {

constexpr int kMCDHeaderBytes = 8;
constexpr std::size_t kMCDBufferBytes = std::size_t{kMCDBufferReals} * 6;

}  // namespace

bool TMCDStore::open(const std::string& name, int k) {
  if (m_open) m_file.close();
  m_open = false;
  m_cases = 0;
  m_used = 0;
  // k is checked before the file is created, so a bad k creates no file.
  if (k < 1 || k > kMCDMaxValues) return false;
  m_k = k;
  m_name = name;
  m_buffer.assign(kMCDBufferBytes, 0);
  if (!m_file.create(name)) return false;
  std::array<std::uint8_t, kMCDHeaderBytes> header{};
  // The header holds k at byte 0 and the case count at byte 4. The count stays zero until finish()
  // writes it.
  putI32(k, header.data());
  m_file.write(header.data(), kMCDHeaderBytes);
  m_open = !m_file.error();
  return m_open;
}

bool TMCDStore::flush() {
  // Writes only the used part of the buffer; a file error marks the store closed, so later add()
  // and finish() calls fail.
  if (m_used > 0) m_file.write(m_buffer.data(), static_cast<std::int32_t>(m_used));
  m_used = 0;
  if (m_file.error()) m_open = false;
  return m_open;
}

bool TMCDStore::add(std::span<const double> values) {
  // Values beyond the first k are ignored, and the case count stops at the 32-bit maximum.
  if (!m_open || values.size() < std::size_t(m_k) || m_cases == std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  const std::size_t caseBytes = std::size_t(m_k) * 6;
  // Flushes before a case would overrun the buffer, so each case is whole within one buffer.
  if (m_used + caseBytes > m_buffer.size() && !flush()) return false;
  // Each value takes six bytes, at i * 6 within the case.
  for (int i = 0; i < m_k; ++i) writeReal48(values[i], m_buffer.data() + m_used + std::size_t(i) * 6);
  m_used += caseBytes;
  ++m_cases;
  return true;
}

bool TMCDStore::finish() {
  if (!m_open || !flush()) return false;
  std::array<std::uint8_t, 4> count{};
  putI32(m_cases, count.data());
  // The count reaches byte 4 only after all cases are written; a store that is never finished
  // keeps 0 there, so a reader sees no cases.
  if (m_file.seek(4)) m_file.write(count.data(), 4);
  const bool ok = !m_file.error();
  m_file.close();
  m_open = false;
  return ok && !m_file.error();
}

void TMCDStore::discard() {
  if (m_open) m_file.close();
  m_open = false;
  // Removes the file under the name last given to open(), whether or not it was finished.
  if (!m_name.empty()) removeFile(m_name);
}

// ---------------------------------------------------------------- TMCDRead

MCDHeader TMCDRead::open(const std::string& name) {
  m_k = 0;
  m_cases = m_delivered = m_blockCases = m_blockNext = 0;
  MCDHeader header;
  if (!m_file.openForReading(name)) return header;
  const std::int64_t size = m_file.size();
  std::array<std::uint8_t, kMCDHeaderBytes> bytes{};
  // A file shorter than the header gives an empty header result.
  if (size < kMCDHeaderBytes || m_file.read(bytes.data(), kMCDHeaderBytes) != kMCDHeaderBytes) {
    m_file.close();
    return header;
  }
  const std::int32_t k = getI32(bytes.data());
  const std::int32_t announced = getI32(bytes.data() + 4);
  if (k < 1 || k > kMCDMaxValues) {
    m_file.close();
    return header;
  }
  // Whole cases behind the header; for example, k = 3 and a 44-byte file give (44 - 8) / 18 = 2.
  const std::int64_t available = (size - kMCDHeaderBytes) / (std::int64_t{k} * 6);
  m_k = k;
  // The announced count is clamped to 0..available, so reads never go past the file's whole cases.
  m_cases = static_cast<std::int32_t>(std::clamp<std::int64_t>(announced, 0, available));
  m_buffer.assign(kMCDBufferBytes, 0);
  header.k = k;
  header.cases = m_cases;
  // complete when the announced count was non-negative and fully present in the file.
  header.complete = announced >= 0 && announced == m_cases;
  return header;
}

std::int32_t TMCDRead::next(std::array<double, kMCDMaxValues>& values) {
  // Slots beyond k, and all slots once no case is left, come back as zeros.
  values.fill(0.0);
  if (m_delivered >= m_cases) return 0;
  const std::size_t caseBytes = std::size_t(m_k) * 6;
  if (m_blockNext >= m_blockCases) {
    const std::int32_t perBlock = kMCDBufferReals / m_k;
    const std::int32_t wanted = std::min(perBlock, m_cases - m_delivered);
    const std::int32_t got = m_file.read(m_buffer.data(), static_cast<std::int32_t>(wanted * caseBytes));
    // Integer division drops a partial trailing case.
    m_blockCases = static_cast<std::int32_t>(std::max(got, 0) / static_cast<std::int32_t>(caseBytes));
    m_blockNext = 0;
    if (m_blockCases < wanted) m_cases = m_delivered + m_blockCases;  // a read error ends the cases
    if (m_blockCases == 0) return 0;
  }
  const std::uint8_t* p = m_buffer.data() + std::size_t(m_blockNext) * caseBytes;
  for (int i = 0; i < m_k; ++i) values[i] = readReal48(p + std::size_t(i) * 6);
  ++m_blockNext;
  // Returns the 1-based number of the case just delivered, or 0 once none is left.
  return ++m_delivered;
}

void TMCDRead::close() {
  m_file.close();
  // m_k is kept; only the counters are reset, so next() returns 0 until open() is called again.
  m_cases = m_delivered = m_blockCases = m_blockNext = 0;
}

}  // namespace veltrix
