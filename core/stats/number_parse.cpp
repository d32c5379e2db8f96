#include "core/stats/number_parse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "core/stats/guarded_math.h"
#include "core/stats/real48.h"

namespace veltrix {

namespace {

// Every power of ten up to 1e22 is exact in a double.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPower = 22;
// Up to 15 digits the integer is exact in a double, so one multiplication or division by an exact
// power of ten rounds correctly (Clinger's fast path).
constexpr int kMaxFastDigits = 15;
constexpr int kMaxExponent = 100000;  // far beyond any double; keeps the accumulation from overflowing

constexpr ParsedNumber kNotNumeric{0.0, kNotANumber, 0};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The standard conversion for what the fast path cannot do exactly. mantissa is the validated
// "digits[.digits]" part with the decimal comma already allowed for.
bool convertSlowly(std::string_view mantissa, int exponent, double& value) {
  std::string buffer;
  buffer.reserve(mantissa.size() + 16);
  if (mantissa.front() == '.' || mantissa.front() == ',') buffer.push_back('0');
  for (const char c : mantissa) buffer.push_back(c == ',' ? '.' : c);
  buffer.push_back('e');
  buffer.append(std::to_string(exponent));
  const auto result = std::from_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return result.ec == std::errc{} && result.ptr == buffer.data() + buffer.size();
}

ParsedNumber parseText(std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && *begin == ' ') ++begin;
  while (end > begin && end[-1] == ' ') --end;
  while (begin < end && *begin == '+') ++begin;
  while (end > begin && end[-1] == '+') --end;
  if (begin == end) return ParsedNumber{0.0, kEmptyField, 0};

  // Most fields are plain: an optional minus, at most 15 digits and at most one point or comma. Their
  // integer is exact, so one division by an exact power of ten gives the nearest double - the same
  // value as the general path below.
  {
    const char* q = begin;
    const bool minus = *q == '-';
    if (minus) ++q;
    std::uint64_t integer = 0;
    const char* first = q;
    unsigned digit = 0;
    while (q < end && (digit = static_cast<unsigned>(*q - '0')) < 10) {
      integer = integer * 10 + digit;
      ++q;
    }
    int fraction = -1;  // digits after the point; -1 without a point
    if (q < end && (*q == '.' || *q == ',')) {
      const char* point = ++q;
      while (q < end && (digit = static_cast<unsigned>(*q - '0')) < 10) {
        integer = integer * 10 + digit;
        ++q;
      }
      fraction = static_cast<int>(q - point);
    }
    const int digits = static_cast<int>(q - first) - (fraction >= 0 ? 1 : 0);
    if (q == end && digits > 0 && digits <= kMaxFastDigits) {
      double value = static_cast<double>(integer);
      if (fraction > 0) value /= kExactPowersOfTen[fraction];
      if (minus && value != 0.0) value = -value;
      return ParsedNumber{value, fraction > 0 ? fraction : 0, RoundToLong(value)};
    }
  }

  const char* p = begin;
  const bool negative = *p == '-';
  if (negative) ++p;
  const char* mantissaBegin = p;

  std::uint64_t digitsValue = 0;  // the significant digits while there are at most 19 of them
  int significantDigits = 0;      // digits from the first non-zero one on
  int scale = 0;                  // power of ten that digitsValue is to be multiplied with
  int integralSignificant = 0;    // significant digits before the point
  int leadingFractionZeros = 0;   // zeros after the point before the first significant digit
  int fractionDigits = 0;
  bool anyDigit = false;
  bool point = false;
  for (; p < end; ++p) {
    const char c = *p;
    if (isDigit(c)) {
      const auto digit = static_cast<unsigned>(c - '0');
      anyDigit = true;
      if (point) {
        ++fractionDigits;
        --scale;
      }
      if (significantDigits == 0 && digit == 0) {
        if (point) ++leadingFractionZeros;
        continue;
      }
      if (!point) ++integralSignificant;
      if (significantDigits < 19) digitsValue = digitsValue * 10 + digit;
      ++significantDigits;
    } else if ((c == '.' || c == ',') && !point) {
      // Only the first comma becomes a point; a second one, or one after a point, is not a number.
      point = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return kNotNumeric;
  const std::string_view mantissa(mantissaBegin, static_cast<std::size_t>(p - mantissaBegin));

  int exponent = 0;
  if (p < end && (*p == 'E' || *p == 'e')) {
    ++p;
    const bool exponentNegative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    if (p == end || !isDigit(*p)) return kNotNumeric;
    for (; p < end && isDigit(*p); ++p)
      if (exponent < kMaxExponent) exponent = exponent * 10 + (*p - '0');
    if (exponentNegative) exponent = -exponent;
  }
  if (p != end) return kNotNumeric;

  double value = 0.0;
  if (significantDigits > 0) {
    const int power = scale + exponent;
    if (significantDigits <= kMaxFastDigits && power >= -kMaxExactPower && power <= kMaxExactPower) {
      const auto integer = static_cast<double>(digitsValue);
      value = power < 0 ? integer / kExactPowersOfTen[-power] : integer * kExactPowersOfTen[power];
    } else if (!convertSlowly(mantissa, exponent, value)) {
      // Only a result outside the double range fails here: too large is not a number, too small is 0.
      const int magnitude =
          (integralSignificant > 0 ? integralSignificant : -leadingFractionZeros) + exponent;
      if (magnitude > 0) return kNotNumeric;
      value = 0.0;
    }
  }
  if (value > kReal48Max) return kNotNumeric;
  if (negative && value != 0.0) value = -value;
  return ParsedNumber{value, point ? fractionDigits : 0, RoundToLong(value)};
}

}  // namespace

ParsedNumber ParseNumber(std::string_view text, int start, int length) {
  const auto size = static_cast<long long>(text.size());
  const long long first = start < 1 ? 1 : start;
  const long long last = std::min(static_cast<long long>(start) + length - 1, size);
  if (last < first) return parseText({});
  return parseText(
      text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
}

ParsedNumber ParseField(std::string_view text) {
  return parseText(text);
}

bool ParseNumberValue(std::string_view text, int start, int length, double& value) {
  const auto size = static_cast<long long>(text.size());
  const long long first = start < 1 ? 1 : start;
  const long long last = std::min(static_cast<long long>(start) + length - 1, size);
  if (last < first) return false;
  const char* p = text.data() + (first - 1);
  const char* end = text.data() + last;
  // The plain field of the short path in parseText, read straight from the record: blanks, an
  // optional minus, at most 15 digits with at most one point or comma, blanks. Anything else takes
  // the general path.
  while (p < end && *p == ' ') ++p;
  while (end > p && end[-1] == ' ') --end;
  const char* q = p;
  const bool minus = q < end && *q == '-';
  if (minus) ++q;
  const char* digitsBegin = q;
  std::uint64_t integer = 0;
  unsigned digit = 0;
  while (q < end && (digit = static_cast<unsigned>(*q - '0')) < 10) {
    integer = integer * 10 + digit;
    ++q;
  }
  int fraction = 0;
  bool point = false;
  if (q < end && (*q == '.' || *q == ',')) {
    point = true;
    const char* fractionBegin = ++q;
    while (q < end && (digit = static_cast<unsigned>(*q - '0')) < 10) {
      integer = integer * 10 + digit;
      ++q;
    }
    fraction = static_cast<int>(q - fractionBegin);
  }
  const auto digits = static_cast<int>(q - digitsBegin) - (point ? 1 : 0);
  if (q == end && digits > 0 && digits <= kMaxFastDigits) {
    value = static_cast<double>(integer);
    if (fraction > 0) value /= kExactPowersOfTen[fraction];
    if (minus && value != 0.0) value = -value;
    return true;
  }
  const ParsedNumber number = parseText(std::string_view(p, static_cast<std::size_t>(end - p)));
  value = number.value;
  return number.decimals >= 0;
}

}  // namespace veltrix
