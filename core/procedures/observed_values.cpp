/*
 * Counts the observed values of one variable within the selected group and, for numeric variables,
 * tests each transformation of them for normality with a Kolmogorov-Smirnov distance. Records
 * arrive through event; addRecord fills a sorted, capacity-bounded list of distinct values with
 * their counts and, per transformation, running moments of the transformed values. writeTables
 * then builds the listing table and, when the data allow it, the test table. Only after a test
 * does it write the matrix and list work files, which ReadObservedValuesFiles checks and loads
 * back. testTable fills m_tests, which writeWorkFiles saves, so the order listing, test, files is
 * required.
 */
#include "core/procedures/observed_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/win1252.h"
#include "core/datafile/stat_record.h"
#include "core/datafile/work_files.h"
#include "core/output/table_layout.h"
#include "core/stats/distributions.h"
#include "core/stats/guarded_math.h"
#include "core/stats/marked_line.h"
#include "core/stats/number_format.h"
#include "core/stats/significance.h"
#include "core/stats/text_helpers.h"
#include "core/stats/transformations.h"

namespace veltrix {

namespace {

constexpr std::string_view kRule = "@z|";
// The transformation code whose cumulative share NormalityDistance measures from the other end.
constexpr int kReciprocal = 8;

// The standard normal distribution function.
double NormalCdf(double z) {
  const double upper = NormalTail(z, 1);
  return z >= 0 ? 1.0 - upper : upper;
}

// Prefixes the text with "~", the marker this file puts on every right-aligned cell, before
// formatting the cell line.
std::string RightCell(int row, int col, std::string_view text) {
  return FormatCellLine(row, col, "~" + std::string(text));
}

}  // namespace

// Welford update: the mean moves by delta/n, and squares gains delta times the distance to the new
// mean, keeping the sum of squared deviations without storing values. Example: adding 2 then 4
// gives mean 2, squares 0, then delta 2, mean 3, squares 2.
void TransformMoments::add(double y) {
  ++n;
  const double delta = y - mean;
  mean += delta / static_cast<double>(n);
  squares += delta * (y - mean);
}

// Sample standard deviation with divisor n - 1; fewer than two values give 0, which testTable
// treats as not testable, and a negative rounding residue is clamped to 0.
double TransformMoments::sd() const {
  if (n < 2) return 0;
  return SafeSqrt(std::max(0.0, squares) / static_cast<double>(n - 1));
}

// Keeps m_numbers sorted ascending with one entry per value, and counts stop at UINT32_MAX. When
// an insert exceeds the capacity the largest value is dropped and its count added to m_dropped, so
// a new value above all others is itself the one dropped.
void DistinctValues::add(double value) {
  const auto at = std::lower_bound(m_numbers.begin(), m_numbers.end(), value,
                                   [](const ObservedNumber& e, double v) { return e.value < v; });
  if (at != m_numbers.end() && at->value == value) {
    if (at->count < UINT32_MAX) ++at->count;
    return;
  }
  m_numbers.insert(at, ObservedNumber{value, 1});
  if (static_cast<int>(m_numbers.size()) > m_capacity) {
    m_dropped += m_numbers.back().count;
    m_numbers.pop_back();
    m_overflow = true;
  }
}

// The same bounded sorted list for texts, ordered by plain string comparison.
void DistinctValues::add(std::string_view text) {
  const auto at = std::lower_bound(m_texts.begin(), m_texts.end(), text,
                                   [](const ObservedText& e, std::string_view t) { return e.text < t; });
  if (at != m_texts.end() && at->text == text) {
    if (at->count < UINT32_MAX) ++at->count;
    return;
  }
  m_texts.insert(at, ObservedText{std::string(text), 1});
  if (static_cast<int>(m_texts.size()) > m_capacity) {
    m_dropped += m_texts.back().count;
    m_texts.pop_back();
    m_overflow = true;
  }
}

// Largest gap between the empirical cumulative share and the normal distribution of the
// transformed value, standardised with the given mean and sd, taken at the upper end of each
// distinct value. Gives 0 when n is 0 or sd is not positive.
double NormalityDistance(const std::vector<ObservedNumber>& values, std::uint64_t n, int code, double mean,
                         double sd) {
  if (n == 0 || !(sd > 0)) return 0;
  const std::size_t distinct = values.size();
  // Thinning for long lists: 450 distinct values give step 4, so the shares after 4, 8, ..., 448
  // values and after the last one are checked; at most 200 distinct values are all checked.
  const std::size_t step = distinct > 200 ? distinct / 100 : 1;
  double cumulative = 0;
  double d = 0;
  for (std::size_t i = 0; i < distinct; ++i) {
    cumulative += values[i].count;
    if ((i + 1) % step != 0 && i + 1 != distinct) continue;
    double f = cumulative / static_cast<double>(n);
    if (code == kReciprocal) f = 1.0 - f;
    const TransformResult t = Transform(code, values[i].value);
    // Values the transformation rejects are skipped rather than ending the search.
    if (t.error) continue;
    d = std::max(d, std::fabs(f - NormalCdf((t.value - mean) / sd)));
  }
  return d;
}

int NormalityClass(double tg, std::uint64_t n) {
  struct Critical {
    std::uint64_t upTo;
    double p10, p05;
  };
  static constexpr Critical kCritical[] = {{5, 0.72, 0.76},  {8, 0.74, 0.81},  {10, 0.76, 0.82},
                                           {20, 0.79, 0.85}, {30, 0.80, 0.88}, {UINT64_MAX, 0.81, 0.89}};
  for (const Critical& c : kCritical)
    if (n <= c.upTo) return tg <= c.p10 ? 1 : tg <= c.p05 ? 2 : 3;
  return 3;
}

// kEventStart resets the state; both record events go to addRecord, and every event returns true.
bool TProcBW::event(int code, const RecordBuffer& record) {
  if (code == kEventStart) start();
  if (code == kEventRecord || code == kEventLastRecord) addRecord(record.text());
  return true;
}

// Texts longer than 30 get kMaxDistinctLongTexts entries, shorter texts kMaxDistinctTexts, and
// numbers kMaxDistinctNumbers. All counters and moments are reset so each run starts from zero.
void TProcBW::start() {
  const TParams& params = m_context.params;
  m_slot1 = params.selectionSlot(kVariableBox1);
  m_slot7 = params.selectionSlot(kGroupBox1);
  m_groups = std::make_unique<SlotGroups>(params, m_slot7);
  m_variable = SlotVariableAt(m_slot1, 1);
  m_text = m_variable.isText();
  m_name = TrimBlanks(SlotLabel(m_slot1, 1), 0);
  const int capacity = !m_text                    ? kMaxDistinctNumbers
                       : m_variable.length() > 30 ? kMaxDistinctLongTexts
                                                  : kMaxDistinctTexts;
  m_values = DistinctValues(capacity);
  m_read = m_inGroup = m_empty = m_notNumeric = m_counted = 0;
  m_moments = {};
}

void TProcBW::addRecord(std::string_view record) {
  ++m_read;
  // Every record counts as read, but those of an unused slot or with element 31 of the group
  // result at zero stop here; m_inGroup over m_read is the ratio in the title.
  if (!SlotInUse(m_slot1) || m_groups->of(record)[31] == 0) return;
  ++m_inGroup;
  const FieldValueResult field = FieldValue(record, m_variable.position, m_variable.typeByte);
  // An empty field, or a numeric field with status -1, counts as empty.
  if (field.text.empty() || (!m_text && field.status == -1)) {
    ++m_empty;
    return;
  }
  if (m_text) {
    ++m_counted;
    m_values.add(field.text);
    return;
  }
  // Any other negative status or a non-finite value counts as not numeric and stays outside the
  // percent base.
  if (field.status < 0 || !std::isfinite(field.value)) {
    ++m_notNumeric;
    return;
  }
  ++m_counted;
  m_values.add(field.value);
  // Each transformation's moments take only the values it accepts; one rejected value sets
  // outside, which later marks that test as impossible.
  for (int k = 1; k <= kObservedTransformations; ++k) {
    TransformMoments& moments = m_moments[static_cast<std::size_t>(k - 1)];
    const TransformResult t = Transform(k, field.value);
    if (t.error || !std::isfinite(t.value))
      moments.outside = true;
    else
      moments.add(t.value);
  }
}

void TProcBW::listingTable() {
  TTMnX& tables = m_context.tables;
  // Percentages are based on the counted values, so empty and non-numeric fields are excluded;
  // with nothing counted every share is 0.
  const std::uint64_t base = m_counted;
  const auto percent = [base](double count) {
    return base == 0 ? 0.0 : count * 100.0 / static_cast<double>(base);
  };

  struct Entry {
    std::string text;
    std::uint64_t count;
  };
  std::vector<Entry> entries;
  if (m_text)
    for (const ObservedText& t : m_values.texts()) entries.push_back({t.text, t.count});
  else
    for (const ObservedNumber& v : m_values.numbers())
      entries.push_back({FormatSignificant(v.value), v.count});

  const bool withCumulative = !m_text;
  const int columnsPerGroup = withCumulative ? 4 : 3;
  // Entries are split into two side-by-side column groups, except text lists of more than 20
  // entries, which stay in one. Example: 7 numbers give 2 groups of perGroup = 4.
  const int groups = (m_text && entries.size() > 20) ? 1 : 2;
  const int perGroup = static_cast<int>((entries.size() + static_cast<std::size_t>(groups) - 1) /
                                        static_cast<std::size_t>(groups));

  TTabHeader h;
  h.Kind = 'B';
  h.TitleLines = 2;
  h.LeftTitle[0] = "Beobachtete Werte : " + m_name;
  h.LeftTitle[1] = std::string("für Gruppe: "_w) + TrimBlanks(SlotGroupName(m_slot7, 1), 0);
  h.RightTitle[0] = RatioText(static_cast<double>(m_inGroup), static_cast<double>(m_read));
  // One header row plus perGroup rows, with at least one body row even when the list is empty.
  h.Rows = static_cast<std::int16_t>(std::max(perGroup, 1) + 1);
  h.Cols = static_cast<std::int16_t>(columnsPerGroup * groups);
  h.FixedRows = 1;
  // The text column follows the field length, clamped to 11..60; numbers always use 11.
  const int textWidth = m_text ? std::min(std::max(m_variable.length(), 11), 60) : 11;
  const std::int16_t widths[4] = {static_cast<std::int16_t>(textWidth), 5, 6, 7};
  for (int g = 0; g < groups; ++g)
    for (int c = 0; c < columnsPerGroup; ++c)
      h.ColWidths[static_cast<std::size_t>(g * columnsPerGroup + c)] = widths[c];

  // The note: empty fields, non-numeric fields, the percent base and the values not listed.
  std::string note = "Leer: " + std::to_string(m_empty);
  // Only text lists show the share of empty fields, measured against the records in the group.
  if (m_text) {
    const double share =
        m_inGroup == 0 ? 0.0 : static_cast<double>(m_empty) * 100.0 / static_cast<double>(m_inGroup);
    note += " ( = " + FormatDecimals(1, share) + "%) ";
  }
  if (!m_text && m_notNumeric > 0) note += "   N.num: " + std::to_string(m_notNumeric);
  // The base is named when it differs from the group count, i.e. empty or non-numeric fields were
  // excluded.
  if (base < m_inGroup) note += "   " + std::to_string(base) + std::string(" (Basis für %)"_w);
  if (m_values.overflow()) note += "   nicht gelistet: " + std::to_string(m_values.dropped());
  h.Note = note;

  tables.BeginTable(1, h);
  for (int g = 0; g < groups; ++g) {
    const int c0 = g * columnsPerGroup;
    tables.AddLine(FormatCellLine(1, c0 + 1, m_text ? "{0  Text" : "~Wert"));
    tables.AddLine(RightCell(1, c0 + 2, "N"));
    tables.AddLine(RightCell(1, c0 + 3, "%  "));
    if (withCumulative) tables.AddLine(RightCell(1, c0 + 4, "% kum."));
  }
  std::uint64_t cumulative = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Entries fill the first column group top to bottom, then the next: with perGroup 4, entry 5
    // goes to group 1, row 3.
    const int g = static_cast<int>(i) / std::max(perGroup, 1);
    const int row = static_cast<int>(i) % std::max(perGroup, 1) + 2;
    const int c0 = g * columnsPerGroup;
    cumulative += entries[i].count;
    double cumulativePercent = percent(static_cast<double>(cumulative));
    // The rounding of the shares must not leave the last value short of 100 %; after values were
    // dropped from the list it stays below 100 %.
    if (i + 1 == entries.size() && !m_values.overflow()) cumulativePercent = 100.0;
    if (m_text)
      tables.AddLine(FormatCellLine(row, c0 + 1, LiteralCell(entries[i].text)));
    else
      tables.AddLine(RightCell(row, c0 + 1, entries[i].text));
    tables.AddLine(RightCell(row, c0 + 2, std::to_string(entries[i].count)));
    tables.AddLine(RightCell(row, c0 + 3, FormatDecimals(2, percent(static_cast<double>(entries[i].count)))));
    if (withCumulative) tables.AddLine(RightCell(row, c0 + 4, FormatDecimals(2, cumulativePercent)));
  }
  tables.setTabDef(1, "00HHHHBeob. Werte");
}

void TProcBW::testTable() {
  // Tests only complete numeric lists with at least 4 counted values and 5 distinct ones;
  // otherwise m_tested stays false and no graph is offered.
  if (m_text || m_values.overflow() || m_counted < 4 || m_values.numbers().size() < 5) return;
  std::vector<std::string> lines;
  lines.emplace_back("Kolmogorov-Smirnov-Test auf Normalverteilung");
  lines.emplace_back();
  lines.push_back(AlignText(" Transformation", 21, -1) + std::string("Testgröße"_w));
  lines.emplace_back(kRule);
  bool anyImpossible = false;
  for (int k = 1; k <= kObservedTransformations; ++k) {
    const TransformMoments& moments = m_moments[static_cast<std::size_t>(k - 1)];
    std::string line = AlignText(" " + std::string(TransformName(k)), 21, -1);
    const double sd = moments.sd();
    StoredTransformation& stored = m_tests[static_cast<std::size_t>(k - 1)];
    // Reset first, so an untested transformation is stored as zeros with tested false.
    stored = {};
    // Impossible when any value was rejected, the sd is not positive, or the moments did not take
    // every counted value.
    if (moments.outside || !(sd > 0) || moments.n != m_counted) {
      anyImpossible = true;
      line += AlignText("--.--", 8, 1);
    } else {
      const double d = NormalityDistance(m_values.numbers(), m_counted, k, moments.mean, sd);
      // The statistic is the distance times sqrt(n): d = 0.2 with n = 25 gives tg = 1.0, above
      // 0.88 in the row up to 30, so class 3.
      const double tg = d * std::sqrt(static_cast<double>(m_counted));
      stored = {static_cast<double>(moments.n), moments.mean, sd, true, tg, d};
      line += FormatInWidth(2, 8, tg);
      switch (NormalityClass(tg, m_counted)) {
        case 1:
          line += "  " + AlignText("p>=0.1", 12, -1) + "* Normalverteilung";
          break;
        case 2:
          line += "  " + AlignText("0.05<=p<0.1", 12, -1) + "  Normalverteilung fraglich";
          break;
        default:
          line += "  " + AlignText("p<0.05", 12, -1) + "  Keine Normalverteilung";
          break;
      }
    }
    lines.push_back(line);
  }
  lines.emplace_back(kRule);
  if (anyImpossible) {
    lines.push_back("--.-- : " +
                    std::string("Transformation nicht möglich, da einzelne oder alle Werte außer-"_w));
    lines.push_back("        " +
                    std::string("halb des Definitionsbereichs der Transformationsfunktion liegen."_w));
    lines.emplace_back(kRule);
  }
  TTabHeader h;
  h.Kind = 'A';
  h.TitleLines = 2;
  h.LeftTitle[0] = "Beobachtete Werte : " + m_name;
  h.LeftTitle[1] = std::string("für Gruppe: "_w) + TrimBlanks(SlotGroupName(m_slot7, 1), 0);
  // The count in the title is capped at INT32_MAX.
  h.RightTitle[0] =
      CountText(static_cast<std::int32_t>(std::min<std::uint64_t>(m_counted, INT32_MAX)), 0, 1, 0);
  m_context.tables.BeginTextTableList(2, h, lines);
  m_context.tables.setTabDef(2, "00HHHHTest");
  m_tested = true;
}

// One row per transformation [n, mean, sd, tested flag, tg, d], then a final row holding the
// counted values, the number of distinct values and the number of transformations.
bool TProcBW::writeWorkFiles() {
  TMatWkFS matrix(m_context.ui);
  matrix.clear();
  matrix.setSize(kObservedTransformations + 1, 6);
  TMatWkF& m = matrix.matrix();
  bool fits = true;
  for (int t = 0; t < kObservedTransformations; ++t) {
    const StoredTransformation& x = m_tests[static_cast<std::size_t>(t)];
    const double row[6] = {x.n, x.mean, x.sd, x.tested ? 1.0 : 0.0, x.tg, x.d};
    // setValue comes first in the expression so every value is still set after an earlier one
    // failed to fit.
    for (int c = 0; c < 6; ++c) fits = m.setValue(t, c, row[c]) && fits;
  }
  fits = m.setValue(kObservedTransformations, 0, static_cast<double>(m_counted)) && fits;
  m.setValue(kObservedTransformations, 1, static_cast<double>(m_values.numbers().size()));
  m.setValue(kObservedTransformations, 2, kObservedTransformations);
  // Values beyond the six-byte range leave no files: the graph is then not offered.
  if (!fits) return false;
  // The matrix file goes first; a failure there or in the list file returns false, and no graph is
  // offered.
  if (!matrix.write(m_context.workFiles[kObservedValuesMatrixFile], kObservedValuesTag, m_slot1, m_slot7))
    return false;
  TMCDStore list(m_context.ui);
  if (!list.open(m_context.workFiles[kObservedValuesListFile], 2)) return false;
  std::uint64_t running = 0;
  const std::vector<ObservedNumber>& numbers = m_values.numbers();
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    running += numbers[i].count;
    // Each pair is a value and the cumulative share up to it; the last share is set to exactly
    // 1.0, which the reader requires.
    const double share =
        i + 1 == numbers.size() ? 1.0 : static_cast<double>(running) / static_cast<double>(m_counted);
    const double pair[2] = {numbers[i].value, share};
    if (!list.add(pair)) return false;
  }
  return list.finish();
}

void TProcBW::writeTables() {
  m_tested = false;
  listingTable();
  testTable();
  // The graph is offered when the test was made and its work files are written.
  m_context.tables.setToolFlags(m_tested && writeWorkFiles() ? "1" : "0");
}

std::optional<StoredObservedValues> ReadObservedValuesFiles(Ui& ui, const std::string& matrixFile,
                                                            const std::string& listFile) {
  TMatWkFS matrix(ui);
  const WorkMatrixRead read = matrix.read(matrixFile);
  if (!read.complete) return std::nullopt;
  if (std::memcmp(read.descriptor.data(), kObservedValuesTag.data(), kObservedValuesTag.size()) != 0)
    return std::nullopt;
  const WorkMatrixSize size = matrix.size();
  if (size.rows != kObservedTransformations + 1 || size.columns != 6) return std::nullopt;
  const TMatWkF& m = matrix.matrix();
  StoredObservedValues stored;
  stored.counted = m.value(kObservedTransformations, 0);
  const double distinct = m.value(kObservedTransformations, 1);
  // The counts must match the writer's conditions: counted a whole number from 4 up, distinct a
  // whole number from 5 to kMaxDistinctNumbers and not above counted, and the third value equal to
  // the number of transformations.
  if (!WholeNumberIn(stored.counted, 4, 4294967295.0) || !WholeNumberIn(distinct, 5, kMaxDistinctNumbers) ||
      distinct > stored.counted || m.value(kObservedTransformations, 2) != kObservedTransformations)
    return std::nullopt;
  for (int t = 0; t < kObservedTransformations; ++t) {
    StoredTransformation& x = stored.transformations[static_cast<std::size_t>(t)];
    const double flag = m.value(t, 3);
    // The tested flag must be exactly 0 or 1.
    if (flag != 0 && flag != 1) return std::nullopt;
    x = {m.value(t, 0), m.value(t, 1), m.value(t, 2), flag == 1, m.value(t, 4), m.value(t, 5)};
    // Untested rows are kept as read, without further checks.
    if (!x.tested) continue;
    // A tested row needs n equal to the count, a finite mean, a positive finite sd, d within 0..1
    // and a finite non-negative tg.
    if (x.n != stored.counted || !std::isfinite(x.mean) || !(x.sd > 0) || !std::isfinite(x.sd) ||
        !(x.d >= 0 && x.d <= 1) || !(x.tg >= 0) || !std::isfinite(x.tg))
      return std::nullopt;
  }
  TMCDRead reader(ui);
  const MCDHeader header = reader.open(listFile);
  // The list file must hold 2 values per case and exactly the stored number of distinct values.
  if (!header.complete || header.k != 2 || header.cases != static_cast<std::int32_t>(distinct))
    return std::nullopt;
  std::array<double, kMCDMaxValues> pair{};
  while (reader.next(pair) > 0) {
    const double value = pair[0], share = pair[1];
    // Values ascend strictly and their shares grow up to 1.
    if (!std::isfinite(value) || !(share > 0 && share <= 1)) return std::nullopt;
    if (!stored.values.empty() && (!(value > stored.values.back()) || share < stored.cumulative.back()))
      return std::nullopt;
    stored.values.push_back(value);
    stored.cumulative.push_back(share);
  }
  reader.close();
  // With distinct at least 5 and the size matching it, back() has an element when reached; the
  // last share must be exactly 1.
  if (static_cast<double>(stored.values.size()) != distinct || stored.cumulative.back() != 1)
    return std::nullopt;
  return stored;
}

}  // namespace veltrix
