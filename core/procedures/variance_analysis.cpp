/*
 * Computes a multivariate analysis of variance from each group's count, means and SSCP matrix, and
 * writes its sheets. VaTestOf pools the within-group covariance of the chosen variables and drops
 * variables whose pivot fails until the inverse has full rank. It then forms the trace statistic
 * with an F approximation. ComputeVarianceAnalysis checks the group sizes, runs VaTestOf for all
 * groups and for each pair, and derives each variable's indispensability. TCalcVA clears the extra
 * actions and tab definitions, then writes the covariance, means, analysis, pairwise and notes
 * sheets, offering reduce and undo actions.
 */
#include "core/procedures/variance_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/base/win1252.h"
#include "core/output/table_layout.h"
#include "core/stats/distributions.h"
#include "core/stats/guarded_math.h"
#include "core/stats/number_format.h"

namespace veltrix {

namespace {

// Checks only the 1-based upper-left n×n block; the rest of the Matrix is not looked at.
bool finiteBlock(const Matrix& m, int n) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (!std::isfinite(m[i][j])) return false;
  return true;
}

// The means of z over the given groups, weighted by their counts.
MatVector totalMean(const MultivariateData& data, const std::vector<int>& groups, double n) {
  // The group means are weighted by group counts. Groups of 4 and 6 with means 1 and 2 give (4·1 +
  // 6·2) / 10 = 1.6. When n is 0 every mean is 0.
  MatVector mean{};
  for (const int g : groups) {
    const MultivariateGroup& s = data.group[static_cast<std::size_t>(g)];
    for (int i = 1; i <= data.p; ++i) mean[i] += s.n * s.mean[i];
  }
  for (int i = 1; i <= data.p; ++i) mean[i] = n > 0 ? mean[i] / n : 0.0;
  return mean;
}

}  // namespace

// variables is in and out: on return it holds the kept variables in their original order. excluded
// and inverse are optional outputs. A test with ok false means too few records, no variable left,
// a non-finite inverse or statistic, or df2 below 1.
VaTest VaTestOf(const MultivariateData& data, const std::vector<int>& groups, std::vector<int>& variables,
                std::vector<int>* excluded, Matrix* inverse) {
  VaTest test;
  double n = 0;
  for (const int g : groups) n += data.group[static_cast<std::size_t>(g)].n;
  const double g = static_cast<double>(groups.size());
  // n - g is the within-group degrees of freedom; when none are left the default test, not ok, is
  // returned.
  if (!(n - g > 0)) return test;
  Matrix inv;
  while (!variables.empty()) {
    const int q = static_cast<int>(variables.size());
    Matrix s;
    for (int i = 1; i <= q; ++i)
      for (int j = 1; j <= q; ++j) {
        long double sum = 0;
        for (const int k : groups)
          sum += data.group[static_cast<std::size_t>(k)].sscp[variables[static_cast<std::size_t>(i - 1)]]
                                                             [variables[static_cast<std::size_t>(j - 1)]];
        // The sums are kept in long double before dividing, giving the pooled covariance S = W /
        // (n - g).
        s[i][j] = static_cast<double>(sum / (n - g));
      }
    const MatInverse result = MatInvert(s, q, InvertScale::Correlation);
    if (result.rank == q) {
      inv = result.inverse;
      break;
    }
    // The variable of the failed pivot depends on those before it: it goes, the rest is inverted again.
    const auto failing = variables.begin() + result.rank;
    if (excluded) excluded->push_back(*failing);
    variables.erase(failing);
  }
  const int p = static_cast<int>(variables.size());
  // The inverse is handed out even when every variable was dropped; it is then the
  // default-constructed Matrix.
  if (inverse) *inverse = inv;
  if (p == 0 || !finiteBlock(inv, p)) return test;
  const MatVector mean = totalMean(data, groups, n);
  long double t = 0;
  for (const int k : groups) {
    const MultivariateGroup& s = data.group[static_cast<std::size_t>(k)];
    MatVector d{};
    for (int i = 1; i <= p; ++i)
      d[i] = s.mean[variables[static_cast<std::size_t>(i - 1)]] -
             mean[variables[static_cast<std::size_t>(i - 1)]];
    long double form = 0;
    for (int i = 1; i <= p; ++i)
      for (int j = 1; j <= p; ++j) form += static_cast<long double>(d[i]) * inv[i][j] * d[j];
    // Summing n_k d' S^-1 d and dividing by n - g gives the trace of W^-1 B, with W the
    // within-group and B the between-group SSCP.
    t += s.n * form;
  }
  test.variables = p;
  test.t = static_cast<double>(t / (n - g));
  // F = t (n - g - p + 1) / (p (g - 1)). For n = 30, g = 3, p = 2 this gives df2 = 26, h = 4, F =
  // 6.5 t and df1 = round(4 · 25 / 24) = 4. A denominator of 0 or below gives kLargeDf.
  const double df2 = n - g - p + 1;
  if (df2 < 1 || !std::isfinite(test.t)) return test;
  test.df2 = static_cast<int>(std::min(df2, 2147483647.0));
  const double h = static_cast<double>(p) * (g - 1);
  test.f = test.t * df2 / h;
  if (!std::isfinite(test.f)) return test;
  const double denominator = n - 2 - h;
  // The numerator degrees of freedom of McKeon's approximation; a value that rounds to 0 takes 1.
  test.df1 = denominator > 0 ? std::max(1, static_cast<int>(std::min<double>(
                                               RoundToLong(h * (n - g - p) / denominator), kLargeDf)))
                             : kLargeDf;
  test.p = FTail(test.f, test.df1, test.df2);
  test.ok = true;
  return test;
}

// Sums the groups' SSCP blocks for the given variables over all groups, divides by n minus the
// number of groups, and returns the covariance in the variables' original units using data.scale.
Matrix PooledCovariance(const MultivariateData& data, const std::vector<int>& variables) {
  const int q = static_cast<int>(variables.size());
  double n = 0;
  Matrix sum;
  for (int g = 1; g <= data.groups; ++g) {
    const MultivariateGroup& s = data.group[static_cast<std::size_t>(g)];
    n += s.n;
    Matrix block;
    for (int i = 1; i <= q; ++i)
      for (int j = 1; j <= q; ++j)
        block[i][j] =
            s.sscp[variables[static_cast<std::size_t>(i - 1)]][variables[static_cast<std::size_t>(j - 1)]];
    sum = MatCombine(sum, block, q, q, 1, 1, 0);
  }
  // Standardised covariances within the groups, then as correlations with the standard deviations in
  // the units of the variables: CorrToCov brings them back to those units.
  const Matrix z = MatCombine(sum, sum, q, q, 1 / (n - data.groups), 0, 0);
  MatVector sd{};
  Matrix r;
  for (int i = 1; i <= q; ++i) sd[i] = SafeSqrt(std::max(z[i][i], 0.0));
  for (int i = 1; i <= q; ++i)
    for (int j = i + 1; j <= q; ++j) r[i][j] = sd[i] > 0 && sd[j] > 0 ? z[i][j] / (sd[i] * sd[j]) : 0.0;
  for (int i = 1; i <= q; ++i) sd[i] *= data.scale[variables[static_cast<std::size_t>(i - 1)]];
  CorrToCov(r, q, sd);
  return r;
}

VaResult ComputeVarianceAnalysis(const MultivariateData& data) {
  VaResult r;
  // Overlapping groups refuse the analysis before any size is checked.
  if (data.overlap) {
    r.refusal = VaRefusal::Overlap;
    return r;
  }
  std::vector<int> variables;
  // Variables listed in data.reductions are left out; the rest keep their 1-based numbers.
  for (int i = 1; i <= data.p; ++i)
    if (std::find(data.reductions.begin(), data.reductions.end(), i) == data.reductions.end())
      variables.push_back(i);
  std::vector<int> groups;
  double n = 0;
  for (int g = 1; g <= data.groups; ++g) {
    groups.push_back(g);
    n += data.group[static_cast<std::size_t>(g)].n;
    // Any group under 4 records, or a total below groups + variables - 1, refuses the analysis; 3
    // groups and 5 variables need at least 7 records.
    if (data.group[static_cast<std::size_t>(g)].n < 4) r.refusal = VaRefusal::SmallGroups;
  }
  if (n < data.groups + static_cast<double>(variables.size()) - 1) r.refusal = VaRefusal::SmallGroups;
  // active starts as all remaining variables; VaTestOf trims it to those it could invert.
  r.active = variables;
  if (r.refusal != VaRefusal::None) return r;
  Matrix inv;
  r.test = VaTestOf(data, groups, r.active, &r.excluded, &inv);
  if (r.active.empty()) {
    r.refusal = VaRefusal::Rank;
    return r;
  }
  const int p = static_cast<int>(r.active.size());
  if (!finiteBlock(inv, p)) {
    r.refusal = VaRefusal::NotInvertible;
    return r;
  }
  // With variables left and a finite inverse, a test that is not ok failed on df2 below 1 or a
  // non-finite statistic, and it is reported as small groups.
  if (!r.test.ok) {
    r.refusal = VaRefusal::SmallGroups;
    return r;
  }
  // Indispensability: the loss of the trace when variable i alone is left out,
  // (S^-1 d)_i^2 / (S^-1)_ii summed with the group weights.
  const MatVector mean = totalMean(data, groups, n);
  r.u.assign(static_cast<std::size_t>(p), 0.0);
  for (const int g : groups) {
    const MultivariateGroup& s = data.group[static_cast<std::size_t>(g)];
    for (int i = 1; i <= p; ++i) {
      long double y = 0;
      for (int j = 1; j <= p; ++j) {
        const int v = r.active[static_cast<std::size_t>(j - 1)];
        y += static_cast<long double>(inv[i][j]) * (s.mean[v] - mean[v]);
      }
      r.u[static_cast<std::size_t>(i - 1)] += static_cast<double>(s.n * y * y);
    }
  }
  for (int i = 1; i <= p; ++i) {
    double& u = r.u[static_cast<std::size_t>(i - 1)];
    // Dividing by (n - g) and the diagonal element gives the drop in t when variable i is left
    // out. It is capped at t, and a non-positive diagonal gives t itself. weakest keeps the first
    // smallest value, so the earlier variable wins a tie.
    u = inv[i][i] > 0 ? std::min(u / ((n - data.groups) * inv[i][i]), r.test.t) : r.test.t;
    if (r.weakest < 0 || u < r.u[static_cast<std::size_t>(r.weakest)]) r.weakest = i - 1;
  }
  for (int a = 1; a <= data.groups; ++a)
    for (int b = a + 1; b <= data.groups; ++b) {
      // Each pair a < b is tested on a copy of the active variables, so anything VaTestOf drops
      // for a pair leaves r.active unchanged.
      std::vector<int> pairVariables = r.active;
      r.pairs.push_back({a, b, VaTestOf(data, {a, b}, pairVariables)});
    }
  return r;
}

namespace {

constexpr std::string_view kTitle = "Mehrdimensionale Varianzanalyse";
constexpr std::string_view kNoAnalysis = "Keine Auswertung!";

// Label fields are fixed at 10 characters and concatenated into one string per label set.
std::string nameField(const std::string& name) {
  std::string field = name.substr(0, std::min<std::size_t>(name.size(), 10));
  field.resize(10, ' ');
  return field;
}

std::string countText(double n) {
  // Counts are clamped to the int32 maximum before CountText formats them.
  return CountText(static_cast<std::int32_t>(std::min(n, 2147483647.0)), 1, 1, 0);
}

TTabHeader textHeader(std::string_view title, double n) {
  TTabHeader h;
  h.Kind = 'A';
  h.TitleLines = 2;
  h.LeftTitle[0] = std::string(kTitle);
  h.LeftTitle[1] = std::string(title);
  h.RightTitle[0] = countText(n);
  return h;
}

}  // namespace

void TCalcVA(TTMnX& tables, const SignificanceLevels& levels, const MultivariateData& data, int mode) {
  // Every extra action and tab definition is cleared first, so no sheet or button set before this
  // call remains.
  for (int i = 1; i <= kExtraActionCount; ++i) tables.setExtraAction(i, 0, "", "");
  for (int k = 1; k <= kTableCount; ++k) tables.setTabDef(k, "");
  const VaResult r = ComputeVarianceAnalysis(data);
  double n = 0;
  for (int g = 1; g <= data.groups; ++g) n += data.group[static_cast<std::size_t>(g)].n;
  const auto name = [&](int v) { return data.names[static_cast<std::size_t>(v - 1)]; };

  std::vector<std::string> notes;
  // mode 1 adds a note naming the variable of the latest reduction; mode 2 notes that a step was
  // undone.
  if (mode == 1 && !data.reductions.empty())
    notes.push_back("Reduktionsschritt " + std::to_string(data.reductions.size()) + ": Variable " +
                    name(data.reductions.back()) + " ausgeschlossen.");
  if (mode == 2) notes.push_back(std::string("Ein Reduktionsschritt wurde zurückgenommen."_w));
  const bool refused = r.refusal != VaRefusal::None;
  switch (r.refusal) {
    case VaRefusal::Overlap:
      notes.push_back(std::string("Gruppenüberschneidung"_w));
      break;
    case VaRefusal::SmallGroups:
      notes.push_back(std::string("Eine oder mehrere Gruppen beinhalten weniger als 4 Fälle"_w));
      notes.push_back(std::string("oder Gesamtzahl Fälle zu klein ( < Anz.Grp.+Anz.Var-1)."_w));
      break;
    case VaRefusal::Rank:
      notes.push_back("Rang der Kovarianzmatrix < 1 !");
      break;
    case VaRefusal::NotInvertible:
      notes.push_back(std::string("Invertieren der Kovarianzmatrix nicht möglich!"_w));
      break;
    case VaRefusal::None:
      break;
  }
  if (refused) notes.push_back(std::string(kNoAnalysis));

  const std::vector<std::string> sheets = {"00HHHHKov.Matrix", "00HHHHMW-Vektoren", "00HHHHAnalyse",
                                           "00HHHHPaarw.Vgl."};
  // A refused analysis still creates the four sheets, empty, so the tab layout stays the same as
  // for a computed one.
  if (refused) {
    const char* titles[] = {"Kovarianz-Matrix ges.", "Mittelwertvektoren", "Analyse",
                            "Paarweise Vergleiche: "};
    for (int k = 0; k < 4; ++k) {
      tables.BeginTextTableList(k + 1, textHeader(titles[k], n), {});
      tables.setTabDef(k + 1, sheets[static_cast<std::size_t>(k)]);
    }
  } else {
    // The variables after the reductions, the excluded ones included, in original units.
    std::vector<int> shown = r.active;
    shown.insert(shown.end(), r.excluded.begin(), r.excluded.end());
    std::sort(shown.begin(), shown.end());
    const int q = static_cast<int>(shown.size());
    LabelSet labels;
    for (const int v : shown) labels.names += nameField(name(v));
    MatrixTable cov;
    cov.rows = cov.cols = q;
    cov.rowLabels.labels = labels;
    cov.colLabels = labels;
    cov.decimals.assign(static_cast<std::size_t>(q), -4);
    const Matrix pooled = PooledCovariance(data, shown);
    for (int i = 1; i <= q; ++i)
      for (int j = 1; j <= q; ++j) cov.values.push_back(pooled[i][j]);
    TTabHeader h = textHeader("Kovarianz-Matrix ges.", n);
    tables.PutMatrix(1, h, cov);
    tables.setTabDef(1, sheets[0]);

    MatrixTable means;
    means.rows = q + 1;
    means.cols = data.groups;
    // The means sheet has one extra row, N, holding each group's count.
    means.rowLabels.labels.names = labels.names + nameField("N");
    for (int g = 1; g <= data.groups; ++g)
      means.colLabels.names += nameField(data.groupNames[static_cast<std::size_t>(g - 1)]);
    means.decimals.assign(static_cast<std::size_t>(data.groups), -4);
    for (const int v : shown)
      for (int g = 1; g <= data.groups; ++g) means.values.push_back(data.originalMean(g, v));
    for (int g = 1; g <= data.groups; ++g) means.values.push_back(data.group[static_cast<std::size_t>(g)].n);
    tables.PutMatrix(2, textHeader("Mittelwertvektoren", n), means);
    tables.setTabDef(2, sheets[1]);

    std::vector<std::string> lines;
    lines.push_back("Variablen: " + std::to_string(r.active.size()) +
                    "   Gruppen: " + std::to_string(data.groups) + "   " + countText(n));
    if (!data.reductions.empty()) {
      std::string list = "Durch Reduktion ausgeschlossen: ";
      for (std::size_t i = 0; i < data.reductions.size(); ++i)
        list += (i ? ", " : "") + name(data.reductions[i]);
      // The list of reduced variables is cut to 255 characters.
      lines.push_back(list.substr(0, 255));
    }
    if (!r.excluded.empty()) {
      lines.push_back(std::string("Wegen Multikollinearität ausgeschlossen:"_w));
      for (const int v : r.excluded) lines.push_back("   " + name(v));
    }
    lines.push_back("");
    lines.push_back(std::string("Trennmaß: "_w) + FormatDecimals(2, r.test.t));
    lines.push_back(TestLine(levels, "Testgröße : "_w, r.test.df1, r.test.df2, -r.test.p, r.test.f));
    lines.push_back("");
    lines.push_back("Unentbehrlichkeiten:");
    for (std::size_t i = 0; i < r.active.size(); ++i) {
      char number[8];
      std::snprintf(number, sizeof number, "%3d. ", r.active[i]);
      // "  *" marks the variable with the smallest indispensability.
      lines.push_back(std::string(number) + nameField(name(r.active[i])) + FormatInWidth(-4, 12, r.u[i]) +
                      (static_cast<int>(i) == r.weakest ? "  *" : ""));
    }
    tables.BeginTextTableList(3, textHeader("Analyse", n), lines);
    tables.setTabDef(3, sheets[2]);

    std::vector<std::string> pairs;
    for (const VaResult::Pair& pair : r.pairs) {
      pairs.push_back(data.groupNames[static_cast<std::size_t>(pair.a - 1)] + " - " +
                      data.groupNames[static_cast<std::size_t>(pair.b - 1)] + " :");
      if (pair.test.ok)
        pairs.push_back("  " + TestLine(levels, "Testgröße : "_w, pair.test.df1, pair.test.df2, -pair.test.p,
                                        pair.test.f));
      else
        pairs.push_back("  " + std::string(kNoAnalysis));
    }
    tables.BeginTextTableList(4, textHeader("Paarweise Vergleiche: ", n), pairs);
    tables.setTabDef(4, sheets[3]);
  }

  int button = 1;
  // Reduction is offered only while more than one variable is active, so at least one always
  // remains. Undo is offered only after a reduction has been made.
  if (!refused && r.active.size() > 1) {
    tables.setExtraAction(button++, kActionReduce, "Var.-Red.", "Variable ausschließen"_w);
    notes.push_back(std::string("\"Var.-Red.\": eine Variable ausschließen und neu rechnen."_w));
  }
  if (!data.reductions.empty()) {
    tables.setExtraAction(button++, kActionUndoReduction, "Red. zurück"_w, "Einen Red.-Schritt zurück"_w);
    notes.push_back(std::string("\"Red. zurück\": den letzten Reduktionsschritt zurücknehmen."_w));
  }
  tables.BeginTextTableList(5, textHeader("Hinweise", n), notes);
  tables.setTabDef(5, "00HHHHHinweis");
  // FirstTab opens the notes sheet (4) after a refusal and the analysis sheet (2) otherwise,
  // counting from zero.
  tables.FirstTab = refused ? 4 : 2;
}

}  // namespace veltrix
