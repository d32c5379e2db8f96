/*
 * Builds, edits and writes the entry-check list of a statistics file. MakeEntryCheck validates a
 * request against its variable and returns either a check or a message. WithEntryCheck and
 * WithoutEntryCheck return edited copies of the list, keyed by position and type byte.
 * EncodeEntryChecks turns the list into the file image, which WriteEntryChecks hands to
 * ReplaceFileSafely under the name from EntryCheckFileName. No state is kept between calls.
 */
#include "core/entry/entry_check_file.h"

#include <algorithm>

#include "core/base/win1252.h"
#include "core/datafile/file_names.h"
#include "core/datafile/params.h"

namespace veltrix {
namespace {

constexpr std::size_t kBoundLength = 10;
constexpr std::size_t kAllowedLength = 20;
constexpr std::size_t kDescriptorLength = 128;
constexpr int kUnitsPerEntry = 6;

// Removes blanks only, not control characters.
std::string Trimmed(std::string_view text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return std::string(text.substr(begin, text.find_last_not_of(' ') - begin + 1));
}

// Text is cut to length and then filled with blanks, so every stored field has exactly its fixed
// size.
std::string Padded(std::string_view text, std::size_t length) {
  std::string out(text.substr(0, length));
  out.resize(length, ' ');
  return out;
}

}  // namespace

std::string EncodeEntryChecks(std::vector<EntryCheck> entries) {
  // The sort is stable, so entries with equal positions keep their given order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const EntryCheck& a, const EntryCheck& b) { return a.position < b.position; });
  // Each entry takes 24 bytes, or six 32-bit units: 2 for the position, 1 for the type, 1 for the
  // kind and 20 for bounds or texts. Three entries give 18 units, stored low byte first as 0x12,
  // 0x00, in a file of 130 + 72 bytes.
  const int units = static_cast<int>(entries.size()) * kUnitsPerEntry;
  std::string bytes;
  bytes += static_cast<char>(units & 0xFF);
  bytes += static_cast<char>((units >> 8) & 0xFF);
  bytes.append(kDescriptorLength, '\0');
  for (const EntryCheck& check : entries) {
    bytes += static_cast<char>(check.position & 0xFF);
    bytes += static_cast<char>((check.position >> 8) & 0xFF);
    bytes += static_cast<char>(check.typeByte);
    bytes += check.kind;
    // Bit 128 of the type byte selects text storage: the 20 bytes hold the allowed texts instead
    // of two 10-byte bounds.
    if (check.typeByte & 128)
      bytes += Padded(check.allowed, kAllowedLength);
    else
      bytes += Padded(check.lower, kBoundLength) + Padded(check.upper, kBoundLength);
  }
  return bytes;
}

MadeEntryCheck MakeEntryCheck(const VariableEntry& variable, const EntryCheckRequest& request) {
  MadeEntryCheck made;
  EntryCheck check;
  check.position = variable.position;
  check.typeByte = variable.typeByte;
  check.kind = request.kind;
  if (variable.isText()) {
    if (request.kind != ' ') {
      made.message = "Eine Textvariable kennt nur die Prüfung der zugelassenen Texte"_w;
      return made;
    }
    const std::string allowed = Trimmed(request.allowed);
    if (allowed.size() > kAllowedLength) {
      made.message = "Zugelassene Texte zu lang (maximal 20 Zeichen)";
      return made;
    }
    check.allowed = Padded(allowed, kAllowedLength);
    made.check = check;
    return made;
  }
  // Kind ' ' is a plain number; any letter other than G, A, B and Z is refused.
  if (std::string_view(" GABZ").find(request.kind) == std::string_view::npos) {
    made.message = "Unbekannte Prüfart (erlaubt: Zahl, G, A, B, Z)"_w;
    return made;
  }
  const std::string lower = Trimmed(request.lower);
  const std::string upper = Trimmed(request.upper);
  for (const std::string* bound : {&lower, &upper}) {
    if (bound->empty()) continue;
    if (bound->size() > kBoundLength) {
      made.message = "Grenze " + *bound + " zu lang (maximal 10 Zeichen)";
      return made;
    }
    if (!EntryBoundValue(*bound, request.kind)) {
      made.message = "Grenze " + *bound;
      made.message += " passt nicht zur Prüfart"_w;
      return made;
    }
  }
  // Both bounds were already read successfully in the loop, so the dereferences hold values. For
  // kind ' ', a lower bound of 10 and an upper bound of 5 produce this message.
  if (!lower.empty() && !upper.empty() &&
      *EntryBoundValue(lower, request.kind) > *EntryBoundValue(upper, request.kind)) {
    made.message = "Untere Grenze " + lower;
    made.message += " größer als obere Grenze "_w;
    made.message += upper;
    return made;
  }
  check.lower = Padded(lower, kBoundLength);
  check.upper = Padded(upper, kBoundLength);
  made.check = check;
  return made;
}

std::vector<EntryCheck> WithEntryCheck(std::vector<EntryCheck> entries, const EntryCheck& check) {
  // Removing first means the variable ends with exactly one check, replacing every earlier one
  // with the same position and type byte.
  entries = WithoutEntryCheck(std::move(entries), check.position, check.typeByte);
  entries.push_back(check);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const EntryCheck& a, const EntryCheck& b) { return a.position < b.position; });
  return entries;
}

std::vector<EntryCheck> WithoutEntryCheck(std::vector<EntryCheck> entries, int position,
                                          std::uint8_t typeByte) {
  entries.erase(
      std::remove_if(entries.begin(), entries.end(),
                     [&](const EntryCheck& c) { return c.position == position && c.typeByte == typeByte; }),
      entries.end());
  return entries;
}

bool WriteEntryChecks(std::string_view statisticsFile, const std::vector<EntryCheck>& entries) {
  return ReplaceFileSafely(EntryCheckFileName(statisticsFile), EncodeEntryChecks(entries));
}

std::string EntryCheckKindText(char kind, bool text) {
  // A text variable is named "Text" whatever its kind; a blank or unknown kind reads as "Zahl".
  if (text) return "Text";
  switch (kind) {
    case 'G':
      return "ganze Zahl";
    case 'A':
      return "Datum (TT.MM.JJJJ)";
    case 'B':
      return "Datum (JJJJMMTT)";
    case 'Z':
      return "Uhrzeit";
    default:
      return "Zahl";
  }
}

}  // namespace veltrix
