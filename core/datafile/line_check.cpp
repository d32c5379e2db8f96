/*
 * Scans a statistics file for lines the record reader would not give back unchanged. FindUnfitLine
 * reads the file in 1 MiB blocks, cuts it at each LF and feeds the pieces of a line, which may
 * span blocks, into a LineState. finish or finishFile then turns that state into a fault through
 * Classify, the same test CheckRecordLine applies to a whole line. The first faulty line stops the
 * scan, and CheckLinesBeforeRewrite shows it through UnfitLineMessage.
 */
#include "core/datafile/line_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/base/win1252.h"
#include "core/datafile/file_objects.h"
#include "core/datafile/stat_record.h"

namespace veltrix {

using namespace veltrix::literals;

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFileMark = 26;
constexpr std::size_t kMaxLineCharacters = 1 + kLineLength;
constexpr unsigned char kLastLineCode = 48 + kMaxLines;
constexpr std::size_t kReadBlock = std::size_t{1} << 20;

// The tests run in fixed order, so a line with a stray CR reports CarriageReturn even when it is
// also too long; an empty line never reaches the line-number test and passes.
LineFault Classify(std::int64_t length, std::int64_t carriageReturns, unsigned char first) {
  if (carriageReturns > 0) return LineFault::CarriageReturn;
  if (length > static_cast<std::int64_t>(kMaxLineCharacters)) return LineFault::TooLong;
  if (length > 0 && first > kLastLineCode) return LineFault::LineNumberTooHigh;
  return LineFault::None;
}

// What a line read in pieces holds, as far as its fault goes.
struct LineState {
  std::int64_t length = 0;
  std::int64_t carriageReturns = 0;
  unsigned char first = 0;
  char last = 0;
  char beforeLast = 0;

  void add(const char* bytes, std::size_t count) {
    if (count == 0) return;
    if (length == 0) first = static_cast<unsigned char>(bytes[0]);
    for (const char* p = bytes;
         (p = static_cast<const char*>(
              std::memchr(p, kCarriageReturn, static_cast<std::size_t>(bytes + count - p)))) != nullptr;
         ++p)
      ++carriageReturns;
    // A one-byte piece takes the previous piece's last byte as beforeLast, so finishFile can step
    // back over a closing Ctrl-Z even when a block boundary fell just before it.
    beforeLast = count >= 2 ? bytes[count - 2] : last;
    last = bytes[count - 1];
    length += static_cast<std::int64_t>(count);
  }

  // The CR right before the line end belongs to the line end.
  LineFault finish() const {
    // Example: "5ab\r" has length 4 and one CR; both drop by one, so Classify sees length 3 and no
    // CR.
    const bool crEnd = length > 0 && last == kCarriageReturn;
    return Classify(length - (crEnd ? 1 : 0), carriageReturns - (crEnd ? 1 : 0), first);
  }
  // The last line: an end mark as the file's last byte is no text either.
  LineFault finishFile() {
    // A Ctrl-Z alone leaves length 0, so the stale first byte is not tested against the
    // line-number limit.
    if (length > 0 && last == kEndOfFileMark) {
      --length;
      last = beforeLast;
    }
    return finish();
  }
};

}  // namespace

LineFault CheckRecordLine(std::string_view line) {
  const auto carriageReturns =
      static_cast<std::int64_t>(std::count(line.begin(), line.end(), kCarriageReturn));
  return Classify(static_cast<std::int64_t>(line.size()), carriageReturns,
                  line.empty() ? 0 : static_cast<unsigned char>(line[0]));
}

UnfitLine FindUnfitLine(const std::string& name) {
  UnfitLine result;
  int fd = -1;
  do {
    // O_NONBLOCK keeps the open of a named pipe from waiting for its writer.
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    result.readFailed = true;
    return result;
  }
  std::vector<char> block(kReadBlock);
  LineState state;
  std::int64_t line = 1;
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    // A failed read keeps fault None, so CheckLinesBeforeRewrite lets the file pass; only
    // readFailed tells this case apart.
    if (got < 0) {
      result.readFailed = true;
      break;
    }
    if (got == 0) {
      // Bytes after the last LF wait here; a file that ends with LF leaves an empty state, which
      // passes.
      const LineFault fault = state.finishFile();
      if (fault != LineFault::None) result = {line, fault};
      break;
    }
    const char* p = block.data();
    const char* end = p + got;
    while (p < end) {
      const auto* lf = static_cast<const char*>(std::memchr(p, kLineFeed, static_cast<std::size_t>(end - p)));
      state.add(p, static_cast<std::size_t>((lf != nullptr ? lf : end) - p));
      if (lf == nullptr) break;
      const LineFault fault = state.finish();
      if (fault != LineFault::None) {
        result = {line, fault};
        ::close(fd);
        return result;
      }
      // Each LF starts a fresh state and the next line number, empty lines included.
      state = LineState{};
      ++line;
      p = lf + 1;
    }
  }
  ::close(fd);
  return result;
}

std::string UnfitLineMessage(std::int64_t line, LineFault fault) {
  const std::string where = "Zeile " + std::to_string(line);
  const std::string_view unchanged = "; die Datei bleibt unverändert."_w;
  switch (fault) {
    case LineFault::CarriageReturn:
      return where +
             std::string(
                 " enthält ein CR ohne LF (Zeilenende nur CR?) und würde mit der nächsten verbunden"_w) +
             std::string(unchanged);
    case LineFault::TooLong:
      return where + std::string(" hat mehr als 79 Zeichen hinter der Zeilennummer und würde gekürzt"_w) +
             std::string(unchanged);
    case LineFault::LineNumberTooHigh:
      return where + std::string(" hat eine Zeilennummer über 99, die kein Datensatz aufnehmen kann"_w) +
             std::string(unchanged);
    // None has no text of its own, so only the "Zeile n" prefix comes back.
    case LineFault::None:
      break;
  }
  return where;
}

bool CheckLinesBeforeRewrite(Ui& ui, const std::string& statisticsFile) {
  const UnfitLine unfit = FindUnfitLine(statisticsFile);
  if (unfit.fault == LineFault::None) return true;
  ShowFileError(ui, statisticsFile, UnfitLineMessage(unfit.line, unfit.fault));
  return false;
}

}  // namespace veltrix
