/*
 * Computes each calculator's result and writes it as a sheet of labelled lines through
 * WriteDirectSheet. RunCalculator picks the branch by code and takes sidedness and alpha from the
 * input or from the significance settings. Any refusal from the statistics routines becomes a
 * message instead of a sheet. The distributions share one table of parameter names and labels, and
 * one routine, distributionSheet. For batch runs, CalculatorFieldsOf describes each code's
 * options, and ReadCalculatorArguments parses a command line into the same CalculatorInput that
 * the dialogs build.
 */
#include "core/directtests/calculator_sheets.h"

#include <cmath>

#include "core/base/win1252.h"
#include "core/directtests/calculators.h"
#include "core/directtests/direct_tests.h"
#include "core/stats/exact_distributions.h"
#include "core/stats/number_format.h"
#include "core/stats/number_parse.h"
#include "core/stats/text_helpers.h"

namespace veltrix {
namespace {

using namespace veltrix::literals;

// The width labels are padded to by line, so values start in one column.
constexpr int kLabel = 34;

// About six significant digits; tiny values in exponent form so that they do not show as 0.
std::string num(double x) {
  // For example, 0.00005 goes to exponent form with blanks trimmed, while 0.0001 and 0 take
  // FormatSignificant.
  if (x != 0 && std::fabs(x) < 1e-4) return TrimBlanks(formatExponent(x, 14), 0);
  return FormatSignificant(x);
}

std::string line(std::string_view label, const std::string& value) {
  return AlignText(label, kLabel, -1) + value;
}

// One row per distribution: its code, sheet title, the kind passed to the statistics routines, and
// up to three parameters; a nullptr name ends the parameters.
struct Distribution {
  int code;
  const char* caption;
  DistributionKind kind;
  const char* names[3];  // the input names of a, b, c
  const char* labels[3];
};

// The names must match those of CalculatorFieldList and CalculatorFieldsOf, since
// distributionSheet looks them up in in.named.
const Distribution kDistributions[] = {
    {5210,
     "Normalverteilung",
     DistributionKind::Normal,
     {"mean", "sd", nullptr},
     {"Mittelwert", "SD", nullptr}},
    {5220,
     "t-Verteilung",
     DistributionKind::T,
     {"df", nullptr, nullptr},
     {"Freiheitsgrade", nullptr, nullptr}},
    {5230,
     "Chi-Quadrat-Verteilung",
     DistributionKind::ChiSquare,
     {"df", nullptr, nullptr},
     {"Freiheitsgrade", nullptr, nullptr}},
    {5240,
     "F-Verteilung",
     DistributionKind::F,
     {"df1", "df2", nullptr},
     {"Freiheitsgrade 1", "Freiheitsgrade 2", nullptr}},
    {5250,
     "Binomial-Verteilung",
     DistributionKind::Binomial,
     {"n", "prob", nullptr},
     {"n", "p (Erfolg)", nullptr}},
    {5260,
     "Hypergeometrische Verteilung",
     DistributionKind::Hypergeometric,
     {"population", "successes", "draws"},
     {"Grundgesamtheit N", "Erfolge K", "Ziehungen n"}},
    {5270,
     "Poisson-Verteilung",
     DistributionKind::Poisson,
     {"lambda", nullptr, nullptr},
     {"Lambda", nullptr, nullptr}},
};

const Distribution* distributionOf(int code) {
  for (const Distribution& d : kDistributions)
    if (d.code == code) return &d;
  return nullptr;
}

// The value under name, or fallback when the input lacks it.
double named(const CalculatorInput& in, const std::string& name, double fallback) {
  const auto it = in.named.find(name);
  return it == in.named.end() ? fallback : it->second;
}

bool has(const CalculatorInput& in, const std::string& name) {
  return in.named.count(name) != 0;
}

std::string invalid() {
  return std::string("Mit diesen Werten ist keine Berechnung möglich!"_w);
}

std::optional<std::string> distributionSheet(const Distribution& d, const CalculatorInput& in,
                                             std::vector<std::string>& lines) {
  // Parameters start at zero except the normal SD, which starts at 1, so a normal input without
  // mean and SD uses mean 0 and SD 1.
  DistributionParams params{d.kind, 0, d.kind == DistributionKind::Normal ? 1.0 : 0.0, 0};
  double* slots[3] = {&params.a, &params.b, &params.c};
  lines.emplace_back("Parameter :");
  // Fills a, b, c in order up to the first nullptr name. Only the normal lets a parameter be
  // absent; the others report the first missing label.
  for (int i = 0; i < 3 && d.names[i]; ++i) {
    if (!has(in, d.names[i]) && d.kind != DistributionKind::Normal)
      return std::string("Parameter fehlt: ") + d.labels[i];
    *slots[i] = named(in, d.names[i], *slots[i]);
    lines.push_back(line(std::string("  ") + d.labels[i], num(*slots[i])));
  }
  const bool discrete = IsDiscrete(d.kind);
  // For t, chi-square and F the first df must be a whole number from 1, and F also needs a whole
  // second df from 1. The negated comparisons also catch NaN, so df = 2.5 or 0 is refused.
  if ((d.kind == DistributionKind::T || d.kind == DistributionKind::ChiSquare ||
       d.kind == DistributionKind::F) &&
      (!(params.a >= 1) || params.a != std::floor(params.a) ||
       !(params.b >= 1 || d.kind != DistributionKind::F) ||
       (d.kind == DistributionKind::F && params.b != std::floor(params.b))))
    return std::string("Freiheitsgrade müssen ganze Zahlen ab 1 sein!"_w);
  if (d.kind == DistributionKind::Normal && !(params.b > 0)) return std::string("SD muß größer 0 sein!"_w);
  // The binomial p must lie strictly between 0 and 1; the hypergeometric parameters get no check
  // in this routine.
  if (d.kind == DistributionKind::Binomial && !(params.b > 0 && params.b < 1))
    return std::string("Die Wahrscheinlichkeit muß zwischen 0 und 1 liegen!"_w);
  if (d.kind == DistributionKind::Poisson && !(params.a > 0))
    return std::string("Lambda muß größer 0 sein!"_w);
  lines.emplace_back();
  // x wins when given, and p is then not read; check() and ReadCalculatorArguments let only one of
  // them through.
  if (has(in, "x")) {
    const double x = named(in, "x", 0);
    const auto v = DistributionAt(params, x);
    if (!v) return invalid();
    lines.push_back(line("x", num(x)));
    lines.push_back(line(discrete ? "P(X <= x)" : "P(X <= x) (untere Grenze)", num(v->lower)));
    lines.push_back(line(discrete ? "P(X > x)" : "P(X > x) (obere Grenze)", num(v->upper)));
    lines.push_back(line(discrete ? "P(X = x)" : "Dichte f(x)", num(v->density)));
    return std::nullopt;
  }
  // Without x, a missing p falls back to 0 and is then refused by the range check.
  const double p = named(in, "p", 0);
  if (!(p > 0 && p < 1)) return std::string("Die Wahrscheinlichkeit muß zwischen 0 und 1 liegen!"_w);
  // An empty quantile, like an empty result from DistributionAt, becomes the general message that
  // no calculation is possible.
  const auto q = DistributionQuantile(params, p);
  if (!q) return invalid();
  lines.push_back(line("p", num(p)));
  lines.push_back(line(discrete ? "kleinstes x mit P(X <= x) >= p" : "Quantil x mit P(X <= x) = p", num(*q)));
  return std::nullopt;
}

std::string sidesText(int sides) {
  return sides == 1 ? "einseitig" : "zweiseitig";
}

// Values under 0.0001 are shown only as a bound; the others go through FormatDecimals with 4.
std::string pText(double p) {
  return p < 0.0001 ? "p < 0.0001" : "p = " + FormatDecimals(4, p);
}

}  // namespace

const CalculatorFields* CalculatorFieldsOf(int code) {
  // One entry per calculator code: the code, required option names, optional option names, the
  // number of positional values (kAnyValueCount for any) and the usage message. "x|p" stands for
  // exactly one of --x and --p. The table is built on the first call.
  static const std::vector<CalculatorFields> all = {
      {5020, {}, {"alpha", "sides"}, 3, "5020 erwartet MITTELWERT-DIFFERENZ SD N"},
      {5030, {"rows"}, {}, kAnyValueCount, "5030 erwartet --rows R und die Zellen zeilenweise"},
      {5060, {}, {"alpha"}, 4, "5060 erwartet 4 Werte: a b c d"},
      {5210, {"x|p"}, {"mean", "sd"}, 0, "5210 erwartet [--mean M --sd S] --x X oder --p P"},
      {5220, {"df", "x|p"}, {}, 0, "5220 erwartet --df N und --x X oder --p P"},
      {5230, {"df", "x|p"}, {}, 0, "5230 erwartet --df N und --x X oder --p P"},
      {5240, {"df1", "df2", "x|p"}, {}, 0, "5240 erwartet --df1 N --df2 M und --x X oder --p P"},
      {5250, {"n", "prob", "x|p"}, {}, 0, "5250 erwartet --n N --prob P und --x X oder --p P"},
      {5260,
       {"population", "successes", "draws", "x|p"},
       {},
       0,
       "5260 erwartet --population N --successes K --draws D und --x X oder --p P"},
      {5270, {"lambda", "x|p"}, {}, 0, "5270 erwartet --lambda L und --x X oder --p P"},
      {5410, {"diff", "sd", "power"}, {"alpha", "sides"}, 0, "5410 erwartet --diff D --sd S --power P"},
      {5420, {"diff", "sd", "power"}, {"alpha", "sides"}, 0, "5420 erwartet --diff D --sd S --power P"},
      {5430, {"p1", "p2", "power"}, {"alpha", "sides"}, 0, "5430 erwartet --p1 P --p2 Q --power P"},
      {5620,
       {"n"},
       {"sides"},
       kAnyValueCount,
       "5620 erwartet --n N und das obere Dreieck der Korrelationsmatrix"},
      {5630, {"limits", "counts"}, {}, 0, "5630 erwartet --limits L1,L2,.. --counts C1,C2,.."},
  };
  for (const CalculatorFields& f : all)
    if (f.code == code) return &f;
  return nullptr;
}

namespace {

// Splits at commas and parses each item; the call fails if any item is no number or if nothing
// results. For "0,10,20" the list gets 0, 10 and 20.
bool parseList(const std::string& text, std::vector<double>& list) {
  std::vector<std::string> items;
  SplitList(text, ',', items);
  for (const std::string& item : items) {
    const ParsedNumber number = ParseField(item);
    if (number.decimals < 0) return false;
    list.push_back(number.value);
  }
  return !list.empty();
}

}  // namespace

// Returns an empty string on success and the message otherwise; input may already hold some values
// when a message comes back.
std::string ReadCalculatorArguments(int code, const std::vector<std::string>& args, CalculatorInput& input) {
  const CalculatorFields* fields = CalculatorFieldsOf(code);
  if (!fields) return "kein Rechner mit dem Code " + std::to_string(code);
  // A name is known when it is required or optional for this code; x and p are known wherever
  // "x|p" is required.
  const auto known = [&](const std::string& name) {
    for (const auto* names : {&fields->required, &fields->optional})
      for (const std::string& n : *names)
        if (n == name || ((name == "x" || name == "p") && n == "x|p")) return true;
    return false;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Only a leading "--" marks an option, so a negative number such as -3 is read as a positional
    // value.
    if (args[i].rfind("--", 0) == 0) {
      const std::string name = args[i].substr(2);
      if (!known(name)) return "unbekannte Option " + args[i] + "; " + fields->usage;
      if (i + 1 >= args.size()) return args[i] + " erwartet einen Wert";
      // The option's value is the next argument, consumed here by ++i.
      const std::string& value = args[++i];
      if (name == "limits" || name == "counts") {
        if (!parseList(value, name == "limits" ? input.limits : input.counts))
          return args[i - 1] + ": keine Zahlenliste: " + value;
        // The lists go to limits and counts; the 1 stored in named only marks the option as given
        // for the required check.
        input.named[name] = 1;
        continue;
      }
      const ParsedNumber number = ParseField(value);
      if (number.decimals < 0) return args[i - 1] + ": keine Zahl: " + value;
      // --rows also sets input.rows, the row count by which the contingency branch divides the
      // values.
      if (name == "rows") input.rows = number.intValue;
      input.named[name] = number.value;
      continue;
    }
    // Every other argument is a positional number, kept in order in values.
    const ParsedNumber number = ParseField(args[i]);
    if (number.decimals < 0) return "keine Zahl: " + args[i];
    input.values.push_back(number.value);
  }
  // named is a map, so a repeated option overwrites and counts once. "x|p" needs exactly one of x
  // and p, so giving both is refused with the usage.
  for (const std::string& name : fields->required) {
    const bool found =
        name == "x|p" ? input.named.count("x") + input.named.count("p") == 1 : input.named.count(name) == 1;
    if (!found) return fields->usage;
  }
  // For example, 5060 needs exactly four positional values, a b c d, and 5020 needs three.
  if (fields->positional != kAnyValueCount && input.values.size() != fields->positional) return fields->usage;
  return {};
}

// True for the listed constants and for every code of the distribution table.
bool IsCalculator(int code) {
  return code == kPairedTTestCode || code == kContingencyCode || code == kOddsRatioCode ||
         distributionOf(code) || code == kSampleSizeIndependentCode || code == kSampleSizePairedCode ||
         code == kSampleSizeProportionsCode || code == kPartialCorrelationCode || code == kClassedDataCode;
}

std::optional<std::string> RunCalculator(int code, const CalculatorInput& in,
                                         const SignificanceLevels& levels, TTMng& tables) {
  // The input wins over the settings. sides comes from the input, otherwise 1 when the settings
  // say one-sided and 2 else; alpha comes from the input, otherwise levels.alpha1.
  const int sides = static_cast<int>(named(in, "sides", levels.sides == 1 ? 1 : 2));
  const double alpha = named(in, "alpha", levels.alpha1);
  std::string title;
  std::vector<std::string> lines;
  std::optional<std::string> refused;
  // Branches record a refusal here instead of returning, so every branch ends at the common check
  // before the sheet is written.
  const auto refuse = [&](const std::string& message) { refused = message; };
  if (const Distribution* d = distributionOf(code)) {
    title = d->caption;
    refused = distributionSheet(*d, in, lines);
  } else if (code == kPairedTTestCode) {
    title = "t-Test, verbundene Stichproben";
    // Exactly three values (mean difference, SD, N) are needed; any other count yields the general
    // message.
    const auto r = in.values.size() == 3 ? PairedTFromSummary(in.values[0], in.values[1], in.values[2], sides)
                                         : Calculated<PairedTResult>(invalid());
    if (const auto* v = std::get_if<PairedTResult>(&r)) {
      lines = {line("Mittelwert der Differenzen", num(in.values[0])),
               line("SD der Differenzen", num(in.values[1])), line("N (Paare)", num(in.values[2])), "",
               std::string("Testgröße t = "_w) + FormatDecimals(3, v->t) + "    " + pText(v->p) + " , " +
                   (sides == 1 ? "eins." : "zweis.") + "  (" + std::to_string(v->df) + " d.f.)"};
    } else {
      refuse(std::get<std::string>(r));
    }
  } else if (code == kContingencyCode) {
    title = "Chi-Quadrat-Test, Kontingenztafel";
    // Columns are derived. 2 rows with 6 values give 3 columns. 7 values also give 3 columns, but
    // 2 x 3 is not 7, so the two-rows-and-columns message comes back instead.
    const int columns = in.rows > 0 ? static_cast<int>(in.values.size()) / in.rows : 0;
    const auto r =
        in.rows > 0 && static_cast<int>(in.values.size()) == in.rows * columns
            ? ContingencyTest(in.values, in.rows, columns)
            : Calculated<ContingencyResult>(std::string("Mindestens 2 Zeilen und 2 Spalten eingeben!"));
    if (const auto* v = std::get_if<ContingencyResult>(&r)) {
      lines.push_back("Tafel (" + std::to_string(in.rows) + " x " + std::to_string(columns) +
                      "), N = " + num(v->n) + " :");
      for (int i = 0; i < in.rows; ++i) {
        std::string row = "  ";
        // Each cell shows the observed count followed by the expected count in parentheses, both
        // indexed row-major as i * columns + j.
        for (int j = 0; j < columns; ++j)
          row += FormatInWidth(0, 8, in.values[static_cast<std::size_t>(i * columns + j)]) + " (" +
                 FormatInWidth(2, 7, v->expected[static_cast<std::size_t>(i * columns + j)]) + ")";
        lines.push_back(row);
      }
      lines.emplace_back(std::string("  (in Klammern: erwartete Häufigkeiten)"_w));
      lines.emplace_back();
      // ContingencyTest chooses the test. Only the Fisher line carries p itself; every other kind
      // gets a chi-square line below it.
      switch (v->kind) {
        case ContingencyTestKind::Fisher:
          lines.emplace_back("Fisher-Test (einseitig) : " + pText(v->p));
          break;
        case ContingencyTestKind::FourFoldYates:
          lines.emplace_back("Vierfelder-Test mit Yates-Korrektur :");
          break;
        case ContingencyTestKind::FourFold:
          lines.emplace_back("Vierfelder-Test :");
          break;
        case ContingencyTestKind::ChiSquare:
          lines.emplace_back("Chi-Quadrat-Test :");
          break;
      }
      if (v->kind != ContingencyTestKind::Fisher)
        lines.push_back("  Chi-Quadrat = " + FormatDecimals(3, v->chiSquare) + "    " + pText(v->p) + "  (" +
                        std::to_string(v->df) + " d.f.)");
    } else {
      refuse(std::get<std::string>(r));
    }
  } else if (code == kOddsRatioCode) {
    title = "Odds Ratio / Relatives Risiko";
    const auto r = in.values.size() == 4
                       ? OddsRatioAndRisk(in.values[0], in.values[1], in.values[2], in.values[3], alpha)
                       : Calculated<OddsRatioResult>(invalid());
    if (const auto* v = std::get_if<OddsRatioResult>(&r)) {
      // The confidence level in percent from alpha, e.g. alpha 0.05 gives 95.
      const std::string level = FormatSignificant((1 - alpha) * 100);
      lines = {"Vierfeldertafel :  a = " + num(in.values[0]) + "  b = " + num(in.values[1]) +
                   "  c = " + num(in.values[2]) + "  d = " + num(in.values[3]),
               ""};
      if (v->haldane) lines.emplace_back("Eine Zelle ist 0: zu jeder Zelle wurde 0.5 addiert (Haldane).");
      const auto ratio = [&](std::string_view label, const RatioWithInterval& x) {
        return line(label, num(x.value) + "   " + level + "%-Konfidenzintervall: " + num(x.low) + " - " +
                               num(x.high));
      };
      lines.push_back(ratio("Odds Ratio (ad/bc)", v->oddsRatio));
      lines.push_back(ratio("Relatives Risiko", v->relativeRisk));
    } else {
      refuse(std::get<std::string>(r));
    }
  } else if (code == kSampleSizeIndependentCode || code == kSampleSizePairedCode) {
    // Both sample-size codes share this branch; paired picks the title, the N label and the
    // routine's mode.
    const bool paired = code == kSampleSizePairedCode;
    title =
        paired ? "Fallzahlabschätzung, abhängiger t-Test"_w : "Fallzahlabschätzung, unabhängiger t-Test"_w;
    // Missing named values default to 0 and are left for TTestSampleSize to judge.
    const double diff = named(in, "diff", 0), sd = named(in, "sd", 0), power = named(in, "power", 0);
    const auto r = TTestSampleSize(diff, sd, alpha, sides, power, paired);
    if (const auto* v = std::get_if<SampleSizeResult>(&r)) {
      lines = {line("Differenz", num(diff)),
               line("SD", num(sd)),
               line("Alpha", num(alpha) + ", " + sidesText(sides)),
               line("Power", num(power)),
               "",
               line(paired ? "N (Paare)" : "N pro Gruppe",
                    std::to_string(v->n) + "   (exakt " + num(v->exactN) + ")")};
    } else {
      refuse(std::get<std::string>(r));
    }
  } else if (code == kSampleSizeProportionsCode) {
    title = std::string("Fallzahlabschätzung, Vergleich %-Anteile"_w);
    const double p1 = named(in, "p1", 0), p2 = named(in, "p2", 0), power = named(in, "power", 0);
    const auto r = ProportionsSampleSize(p1, p2, alpha, sides, power);
    if (const auto* v = std::get_if<SampleSizeResult>(&r)) {
      lines = {line("Anteil 1", num(p1)),
               line("Anteil 2", num(p2)),
               line("Alpha", num(alpha) + ", " + sidesText(sides)),
               line("Power", num(power)),
               "",
               line("N pro Gruppe", std::to_string(v->n) + "   (exakt " + num(v->exactN) + ")")};
    } else {
      refuse(std::get<std::string>(r));
    }
  } else if (code == kPartialCorrelationCode) {
    title = "Partielle Korrelationskoeffizienten";
    const double n = named(in, "n", 0);
    int k = 0;
    while (k * (k - 1) / 2 < static_cast<int>(in.values.size())) ++k;
    const auto r = PartialCorrelations(in.values, k, n, sides);
    if (const auto* v = std::get_if<std::vector<PartialCorrelation>>(&r)) {
      lines.push_back(std::to_string(k) + " Variablen, N = " + num(n) + ", jeweils gegeben alle anderen :");
      lines.emplace_back();
      for (const PartialCorrelation& c : *v)
        lines.push_back("  r(" + std::to_string(c.first) + "," + std::to_string(c.second) +
                        ") = " + FormatInWidth(4, 7, c.r) + "    t = " + FormatInWidth(3, 8, c.t) + "    " +
                        pText(c.p) + " , " + (sides == 1 ? "eins." : "zweis.") + "  (" +
                        std::to_string(c.df) + " d.f.)");
    } else {
      refuse(std::get<std::string>(r));
    }
  } else if (code == kClassedDataCode) {
    title = std::string("Kenngrößen aus klassierten Daten"_w);
    const auto r = ClassedDataStatistics(in.limits, in.counts);
    if (const auto* v = std::get_if<ClassedStatistics>(&r)) {
      lines.emplace_back("Klassen :");
      // Class i spans limits[i] to limits[i+1], so two counts are shown with three limits.
      for (std::size_t i = 0; i < in.counts.size(); ++i)
        lines.push_back("  " + num(in.limits[i]) + " - " + num(in.limits[i + 1]) + " :  " +
                        num(in.counts[i]));
      lines.emplace_back();
      lines.push_back(line("N", num(v->n)));
      lines.push_back(line("Mittelwert", num(v->mean)));
      lines.push_back(line("SD", num(v->sd)));
      lines.push_back(line("1. Quartil", num(v->q1)));
      lines.push_back(line("Median", num(v->median)));
      lines.push_back(line("3. Quartil", num(v->q3)));
    } else {
      refuse(std::get<std::string>(r));
    }
  } else {
    // A code that no branch knows writes no sheet.
    return invalid();
  }
  // A refused calculation returns its message and writes no sheet.
  if (refused) return refused;
  WriteDirectSheet(tables, code, title, lines);
  return std::nullopt;
}

}  // namespace veltrix
