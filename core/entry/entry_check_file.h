// Writing the entry-check file: the checks of data entry set, changed and deleted per variable, and
// the file written whole under a temporary name and renamed over the old one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry/entry_checks.h"

namespace veltrix {

struct VariableEntry;

// The file image: the count of 32-bit units (6 per entry), a 128-byte descriptor of zeros, then the
// entries in ascending order of field position (bounds and texts blank-padded).
std::string EncodeEntryChecks(std::vector<EntryCheck> entries);

// The check of a variable made from what the user gave: kind " " (number), "G", "A", "B" or "Z" for a
// numeric variable with the bounds lower and upper (each may be empty: no bound on that side), or the
// allowed texts of a text variable separated by ";" (kind " "). The reason it cannot be an entry
// otherwise: a kind a text variable cannot have, a bound longer than 10 characters or not readable
// by the kind (a date for "A"...), a lower bound above the upper one, texts longer than 20 characters.
struct EntryCheckRequest {
  char kind = ' ';
  std::string lower;
  std::string upper;
  std::string allowed;
};
struct MadeEntryCheck {
  std::optional<EntryCheck> check;
  std::string message;  // when check is empty
};
MadeEntryCheck MakeEntryCheck(const VariableEntry& variable, const EntryCheckRequest& request);

// entries with the variable's check replaced by check (added when it had none).
std::vector<EntryCheck> WithEntryCheck(std::vector<EntryCheck> entries, const EntryCheck& check);
// entries without the check of the variable at position with this type byte.
std::vector<EntryCheck> WithoutEntryCheck(std::vector<EntryCheck> entries, int position,
                                          std::uint8_t typeByte);

// Writes the entry-check file of the statistics file (its "INC" name) safely; false when it could not
// be written (errno tells why). An empty list writes a file without entries.
bool WriteEntryChecks(std::string_view statisticsFile, const std::vector<EntryCheck>& entries);

// The word of a check kind for lists: "Zahl", "ganze Zahl", "Datum (TT.MM.JJJJ)", "Datum (JJJJMMTT)",
// "Uhrzeit", and "Text" for a text variable.
std::string EntryCheckKindText(char kind, bool text);

}  // namespace veltrix
