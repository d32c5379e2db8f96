// Lines of a statistics file that a rewrite of the whole file would not give back as they stand. The
// record reader uses at most 79 characters behind a line's number character, splits lines at LF only
// (a CR right before the LF, or at the end of the file, is part of the line end) and files every line
// numbered above 99 as line 99. A file with longer lines, with CR-only line ends (the whole file one
// line), or with such line numbers would come back shortened or its records split, so a command that
// rewrites the file refuses it first, naming the line, and writes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrix {

class Ui;

enum class LineFault {
  None,
  CarriageReturn,     // a CR that ends no line: the reader would join two lines
  TooLong,            // more than 80 characters: the reader cuts the rest
  LineNumberTooHigh,  // a number character above code 147: line 100 and more has no place in a record
};

// The fault of one physical line, given without its LF and without the CR right before it.
LineFault CheckRecordLine(std::string_view line);

// The first unfit line of a file (1-based; empty lines count), or 0 with LineFault::None.
struct UnfitLine {
  std::int64_t line = 0;
  LineFault fault = LineFault::None;
  bool readFailed = false;  // the file could not be opened or read: it was not checked
};
UnfitLine FindUnfitLine(const std::string& name);

// "Zeile 3 hat mehr als 79 Zeichen hinter der Zeilennummer und würde gekürzt; die Datei bleibt
// unverändert." and its kind for the other faults.
std::string UnfitLineMessage(std::int64_t line, LineFault fault);

// Checks the statistics file before a rewrite: false, with the file name and UnfitLineMessage shown as
// an error, when a line is unfit. A file that cannot be read passes (the rewrite reports that itself).
bool CheckLinesBeforeRewrite(Ui& ui, const std::string& statisticsFile);

}  // namespace veltrix
