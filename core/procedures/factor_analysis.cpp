/*
 * Turns the cross-products of the multivariate data into a correlation matrix, extracts
 * principal-axis factors from its eigen system, and writes the factor-analysis sheets. TCalcFA
 * first tests every coefficient through CorrelationOf. It stops with notes when a coefficient
 * cannot be computed. Otherwise it takes either FaCompleteSolution for all p factors or
 * FaIteratedSolution, which iterates the communalities and then calls VarimaxRotate. Matrices and
 * vectors are indexed from 1.
 */
#include "core/procedures/factor_analysis.h"

#include <algorithm>
#include <cmath>

#include "core/base/ui.h"
#include "core/base/win1252.h"
#include "core/output/table_layout.h"
#include "core/procedures/correlation.h"
#include "core/stats/guarded_math.h"
#include "core/stats/number_format.h"

namespace veltrix {

Matrix FaCorrelation(const MultivariateData& data, const std::vector<int>& variables) {
  Matrix r;
  const MultivariateGroup& s = data.group[0];
  const int p = static_cast<int>(variables.size());
  for (int i = 1; i <= p; ++i) {
    r[i][i] = 1;
    for (int j = i + 1; j <= p; ++j) {
      const int v = variables[static_cast<std::size_t>(i - 1)],
                w = variables[static_cast<std::size_t>(j - 1)];
      // q is the square root of the two sums of squared deviations from the first group's
      // cross-products.
      const double q = std::sqrt(s.sscp[v][v] * s.sscp[w][w]);
      // A product at or below 1e-19, or one that overflowed to infinity or NaN, gives 0. The clamp
      // catches rounding just past ±1.
      r[i][j] = r[j][i] = q > 1e-19 && std::isfinite(q) ? std::clamp(s.sscp[v][w] / q, -1.0, 1.0) : 0.0;
    }
  }
  return r;
}

namespace {

// Loadings of the first m factors: sqrt(|lambda_i|) times the unit eigenvector.
Matrix loadingsOf(const EigenSystem& e, int p, int m) {
  Matrix a;
  for (int i = 1; i <= m; ++i) {
    long double length = 0;
    // length is the squared norm of eigenvector column i.
    for (int k = 1; k <= p; ++k) length += static_cast<long double>(e.vectors[k][i]) * e.vectors[k][i];
    // The scale gives the column a squared length of |lambda|. For example, lambda 2.25 with a
    // unit vector gives loadings 1.5 v. fabs keeps slightly negative eigenvalues from producing
    // NaN, and a zero vector gives zero loadings.
    const double scale =
        length > 0 ? std::sqrt(std::fabs(e.values[i])) / std::sqrt(static_cast<double>(length)) : 0.0;
    for (int k = 1; k <= p; ++k) a[k][i] = e.vectors[k][i] * scale;
  }
  return a;
}

}  // namespace

FaSolution FaCompleteSolution(const Matrix& r, int p) {
  FaSolution s;
  s.p = s.m = p;
  const EigenSystem e = Eigen(r, p);
  s.eigenvalues = e.values;
  s.converged = e.converged;
  s.loadings = loadingsOf(e, p, p);
  for (int k = 1; k <= p; ++k)
    for (int i = 1; i <= p; ++i) s.communality[k] += s.loadings[k][i] * s.loadings[k][i];
  return s;
}

double VarimaxCriterion(const Matrix& a, int p, int m) {
  long double total = 0;
  for (int j = 1; j <= m; ++j) {
    long double squares = 0, fourth = 0;
    for (int i = 1; i <= p; ++i) {
      long double h = 0;
      for (int k = 1; k <= m; ++k) h += static_cast<long double>(a[i][k]) * a[i][k];
      // x2 is the squared loading divided by the row's communality h. A row with h 0 has only zero
      // loadings, so its raw squares are used.
      const long double x2 = h > 0 ? a[i][j] * a[i][j] / h : a[i][j] * a[i][j];
      squares += x2;
      fourth += x2 * x2;
    }
    // Per column: p times the sum of fourth powers minus the squared sum of squares. The total is
    // divided by p squared.
    total += p * fourth - squares * squares;
  }
  return static_cast<double>(total / (static_cast<long double>(p) * p));
}

// Kaiser's pairwise form (Harman, Modern Factor Analysis, 14.4): rows normalised by the square root of
// their communality, each pair of columns rotated by the angle that maximises the criterion.
void VarimaxRotate(Matrix& a, int p, int m, double limit, std::vector<double>& criteria) {
  MatVector h{};
  for (int i = 1; i <= p; ++i) {
    long double sum = 0;
    for (int k = 1; k <= m; ++k) sum += static_cast<long double>(a[i][k]) * a[i][k];
    // A row whose loadings are all zero keeps divisor 1, so it is not divided by zero. Its row
    // stays zero.
    h[i] = sum > 0 ? std::sqrt(static_cast<double>(sum)) : 1.0;
    for (int k = 1; k <= m; ++k) a[i][k] /= h[i];
  }
  // The criterion of the normalised loadings (their communalities are now 1).
  const auto criterion = [&] {
    long double total = 0;
    for (int j = 1; j <= m; ++j) {
      long double squares = 0, fourth = 0;
      for (int i = 1; i <= p; ++i) {
        const long double x2 = static_cast<long double>(a[i][j]) * a[i][j];
        squares += x2;
        fourth += x2 * x2;
      }
      total += p * fourth - squares * squares;
    }
    return static_cast<double>(total / (static_cast<long double>(p) * p));
  };
  double last = criterion();
  criteria.push_back(last);
  const double n = p;
  // With a single factor there is no pair of columns to rotate, so only the starting criterion is
  // recorded.
  for (int cycle = 1; cycle <= kFaMaxVarimaxCycles && m > 1; ++cycle) {
    for (int j = 1; j < m; ++j)
      for (int k = j + 1; k <= m; ++k) {
        long double sa = 0, sb = 0, sc = 0, sd = 0;
        for (int i = 1; i <= p; ++i) {
          const long double x = a[i][j], y = a[i][k];
          // With u = x² − y² and v = 2xy summed over rows, the angle that maximises the criterion
          // satisfies tan 4φ = (D − 2AB/n) / (C − (A² − B²)/n).
          const long double u = x * x - y * y, v = 2 * x * y;
          sa += u;
          sb += v;
          sc += u * u - v * v;
          sd += 2 * u * v;
        }
        const double numerator = static_cast<double>(sd - 2 * sa * sb / n);
        const double denominator = static_cast<double>(sc - (sa * sa - sb * sb) / n);
        // When both terms are zero the angle is undefined, and the pair is left unrotated.
        if (numerator == 0 && denominator == 0) continue;
        // atan2 picks the quadrant of 4φ, so the angle from it lies within [−π/4, π/4].
        const double phi = std::atan2(numerator, denominator) / 4;
        const double c = std::cos(phi), s = std::sin(phi);
        // This plane rotation of columns j and k keeps every row's sum of squares. The rows
        // therefore stay normalised throughout the cycle.
        for (int i = 1; i <= p; ++i) {
          const double x = a[i][j], y = a[i][k];
          a[i][j] = x * c + y * s;
          a[i][k] = -x * s + y * c;
        }
      }
    const double now = criterion();
    criteria.push_back(now);
    // The test is written negated so that a NaN difference also stops the rotation. After 101
    // cycles the loop ends regardless.
    const bool small = !(now - last >= limit);
    last = now;
    if (small) break;
  }
  // Each row is multiplied back by the square root of its communality, which undoes the
  // normalisation.
  for (int i = 1; i <= p; ++i)
    for (int k = 1; k <= m; ++k) a[i][k] *= h[i];
}

FaSolution FaIteratedSolution(const Matrix& r, int p, int m, double limitCommunality, double limitVarimax) {
  FaSolution s;
  s.p = p;
  s.m = m;
  // The reported eigenvalues come from the unchanged correlation matrix with 1 in the diagonal.
  // The iteration works on a copy whose diagonal is replaced by the communalities.
  const EigenSystem complete = Eigen(r, p);
  s.eigenvalues = complete.values;
  s.converged = complete.converged;
  Matrix work = r;
  for (int step = 1; step <= kFaMaxIterations; ++step) {
    const EigenSystem e = Eigen(work, p);
    // One failed Eigen call in any step marks the whole solution as poorly converged.
    if (!e.converged) s.converged = false;
    s.loadings = loadingsOf(e, p, m);
    FaStep line;
    for (int k = 1; k <= p; ++k) {
      double h = 0;
      // The cap is applied at each addition, so a communality never exceeds 1. For example,
      // loadings 0.8 and 0.7 give 0.64 + 0.49 = 1.13, capped to 1.
      for (int i = 1; i <= m; ++i) h = std::min(h + s.loadings[k][i] * s.loadings[k][i], 1.0);
      // In the first step the change is measured against the diagonal 1 of r.
      line.maxChange = std::max(line.maxChange, std::fabs(h - work[k][k]));
      s.communality[k] = h;
    }
    long double sum = 0, squares = 0;
    int count = 0;
    for (int k = 1; k <= p; ++k)
      for (int l = k + 1; l <= p; ++l) {
        long double fitted = 0;
        for (int i = 1; i <= m; ++i) fitted += static_cast<long double>(s.loadings[k][i]) * s.loadings[l][i];
        // Residuals compare each fitted pair with the original r above the diagonal, not with the
        // working copy.
        const long double residual = r[k][l] - fitted;
        sum += residual;
        squares += residual * residual;
        ++count;
      }
    if (count > 0) {
      line.meanResidual = static_cast<double>(sum / count);
      line.sdResidual =
          count > 1 ? SafeSqrt(static_cast<double>((squares - sum * sum / count) / (count - 1))) : 0.0;
    }
    s.steps.push_back(line);
    for (int k = 1; k <= p; ++k) work[k][k] = s.communality[k];
    // The diagonal is updated before this test, but the loadings kept are those of the last Eigen
    // call. Without convergence, the loop stops after 40 steps.
    if (line.maxChange < limitCommunality) break;
  }
  // Rotation always follows the iteration, starting from the last step's loadings.
  VarimaxRotate(s.loadings, p, m, limitVarimax, s.criteria);
  return s;
}

namespace {

constexpr std::string_view kTitle = "Faktoranalyse";
constexpr std::string_view kRule = "@z|";

std::string nameField(const std::string& name) {
  // Names are cut or padded to exactly 10 characters; label sets are plain concatenations of these
  // fields.
  std::string field = name.substr(0, std::min<std::size_t>(name.size(), 10));
  field.resize(10, ' ');
  return field;
}

TTabHeader header(std::string_view title, double n, char kind) {
  TTabHeader h;
  h.Kind = kind;
  h.TitleLines = 2;
  h.LeftTitle[0] = std::string(kTitle);
  h.LeftTitle[1] = std::string(title);
  // N is capped at the largest 32-bit value for the count text.
  h.RightTitle[0] = CountText(static_cast<std::int32_t>(std::min(n, 2147483647.0)), 1, 1, 0);
  return h;
}

LabelSet factorLabels(int m) {
  LabelSet labels;
  for (int i = 1; i <= m; ++i) labels.names += nameField("Faktor " + std::to_string(i));
  return labels;
}

}  // namespace

void TCalcFA(Ui& ui, TTMnX& tables, const SignificanceLevels& levels, MultivariateData& data, int mode) {
  // Clears every extra action and tab definition, so nothing from a previous result is left
  // behind.
  for (int i = 1; i <= kExtraActionCount; ++i) tables.setExtraAction(i, 0, "", "");
  for (int k = 1; k <= kTableCount; ++k) tables.setTabDef(k, "");
  const double n = data.group[0].n;
  const int p = data.p;
  std::vector<int> variables;
  for (int i = 1; i <= p; ++i) variables.push_back(i);
  LabelSet names;
  for (const std::string& name : data.names) names.names += nameField(name);
  std::vector<std::string> notes;

  // With fewer than 4 complete records only a text sheet is written, and no matrix.
  if (n < 4) {
    tables.BeginTextTableLines(1, header("Korrelationsmatrix", n, 'A'),
                               std::string("Weniger als 4 Fälle mit kompletten Angaben"_w),
                               "Keine Auswertung!", "");
    tables.setTabDef(1, "00HHHHKorr.Mat.");
    return;
  }

  // The correlation matrix with the p-value of every coefficient.
  LowerMatrixTable correlation;
  correlation.size = p;
  correlation.labels = names;
  // assign leaves 1 in the diagonal of both the coefficients and their p-values.
  correlation.values.assign(static_cast<std::size_t>(p * p), 1.0);
  correlation.pValues.assign(static_cast<std::size_t>(p * p), 1.0);
  bool computable = true;
  for (int v = 1; v <= p; ++v) {
    if (data.sd[v] < kMultivariateMinSd || !std::isfinite(data.sd[v])) computable = false;
    for (int w = v + 1; w <= p; ++w) {
      const MultivariateGroup& s = data.group[0];
      Coefficient c = CorrelationOf(s.sscp[v][v], s.sscp[w][w], s.sscp[v][w], static_cast<std::uint64_t>(n),
                                    levels.sides);
      // A pair involving a variable without spread is reset to the default coefficient (r 0, p −1,
      // not computable), whatever CorrelationOf returned.
      if (data.sd[v] < kMultivariateMinSd || data.sd[w] < kMultivariateMinSd) c = Coefficient{};
      if (!c.computable) computable = false;
      // Each coefficient is written into both triangles of the table.
      for (const auto& [i, j] : {std::pair{v, w}, std::pair{w, v}}) {
        correlation.values[static_cast<std::size_t>((i - 1) * p + j - 1)] = c.r;
        correlation.pValues[static_cast<std::size_t>((i - 1) * p + j - 1)] = c.p;
      }
    }
  }
  TTabHeader h = header("Korrelationsmatrix", n, 'B');
  if (!computable) h.Note = "      ! r nicht berechenbar";
  tables.PutLowerMatrix(1, h, correlation, levels);
  tables.setTabDef(1, "00HHHHKorr.Mat.");
  int sheet = 2;
  // Any coefficient that cannot be computed ends the analysis with a notes sheet. This sheet names
  // only the variables that lack spread.
  if (!computable) {
    for (int v = 1; v <= p; ++v)
      if (data.sd[v] < kMultivariateMinSd || !std::isfinite(data.sd[v]))
        notes.push_back("Variable " + data.names[static_cast<std::size_t>(v - 1)] + " ohne Streuung");
    notes.push_back("Keine Auswertung!");
    tables.BeginTextTableList(sheet, header("Hinweise", n, 'A'), notes);
    tables.setTabDef(sheet, "00HHHHHinweis");
    return;
  }

  const Matrix r = FaCorrelation(data, variables);
  // The complete solution is taken in mode 0, or when data.factors lies outside 1..p−1. For
  // example, p = 6 with 6 requested factors gives m = 6.
  const int m = mode == 0 || data.factors < 1 || data.factors >= p ? p : data.factors;
  FaSolution s;
  if (m == p) {
    s = FaCompleteSolution(r, p);
  } else {
    ui.openCancelDialog("Kommunalitäten-Iteration\nVarimax-Rotation"_w, CancelMode::NoPanel, false);
    s = FaIteratedSolution(r, p, m, data.limitCommunality, data.limitVarimax);
    ui.closeCancelDialog();
  }
  // In mode 0 the preset counts the eigenvalues of the correlation matrix above 0.998. It is
  // stored in data for a later run.
  if (mode == 0) {
    data.presetFactors = 0;
    for (int i = 1; i <= p; ++i)
      if (s.eigenvalues[i] > kFaEigenvalueLimit) ++data.presetFactors;
  }

  MatrixTable eigen;
  eigen.rows = p;
  eigen.cols = 3;
  eigen.colLabels.names = nameField("Eigenwert") + nameField("% Varianz") + nameField("kum. %");
  eigen.decimals = {4, 2, 2};
  double cumulated = 0;
  for (int i = 1; i <= p; ++i) {
    // The trace of a correlation matrix is p, so the share is lambda / p. For example, p = 5 and
    // lambda = 2 give 40 %.
    const double share = 100.0 * s.eigenvalues[i] / p;
    cumulated += share;
    eigen.values.insert(eigen.values.end(), {s.eigenvalues[i], share, cumulated});
  }
  tables.PutMatrix(sheet, header("Eigenwerte der Korrelationsmatrix", n, 'B'), eigen);
  tables.setTabDef(sheet++, "00HHHHEigenw.");

  MatrixTable loadings;
  loadings.rows = p;
  loadings.cols = m;
  loadings.rowLabels.labels = names;
  loadings.colLabels = factorLabels(m);
  loadings.decimals.assign(static_cast<std::size_t>(m), 3);
  MatrixTable cumulative = loadings;
  for (int k = 1; k <= p; ++k) {
    double sum = 0;
    for (int i = 1; i <= m; ++i) {
      loadings.values.push_back(s.loadings[k][i]);
      sum += s.loadings[k][i] * s.loadings[k][i];
      // Each row holds running sums of squared loadings over the factors, so its last column is
      // the variable's communality.
      cumulative.values.push_back(sum);
    }
  }
  const std::string solution = m == p ? std::string("Komplette Hauptachsenlösung"_w)
                                      : std::string("Faktorladungen nach Varimax-Rotation");
  tables.PutMatrix(sheet, header(solution, n, 'B'), loadings);
  tables.setTabDef(sheet++, "00HHHHFaktoren");
  tables.PutMatrix(sheet, header("Kumulierte Kommunalitäten"_w, n, 'B'), cumulative);
  tables.setTabDef(sheet++, "00HHHHKum.Komm.");

  if (m < p) {
    MatrixTable residuals;
    residuals.rows = residuals.cols = p;
    residuals.rowLabels.labels = names;
    residuals.colLabels = names;
    residuals.decimals.assign(static_cast<std::size_t>(p), 3);
    for (int k = 1; k <= p; ++k)
      for (int l = 1; l <= p; ++l) {
        // Only the lower triangle with its diagonal is filled. The diagonal residual is 1 minus
        // the communality, and upper cells are marked missing.
        if (l > k) {
          residuals.values.push_back(kMissingValue);
          continue;
        }
        double fitted = 0;
        for (int i = 1; i <= m; ++i) fitted += s.loadings[k][i] * s.loadings[l][i];
        residuals.values.push_back(r[k][l] - fitted);
      }
    tables.PutMatrix(sheet, header("Restkorrelationen", n, 'B'), residuals);
    tables.setTabDef(sheet++, "00HHHHRestkorr.");

    std::vector<std::string> protocol;
    protocol.push_back(std::string("Kommunalitäten-Iteration  ( Limit : "_w) +
                       FormatDecimals(-6, data.limitCommunality) + " ,  Soll SD < " +
                       FormatDecimals(-3, 1 / SafeSqrt(n - 2)) + ")");
    protocol.push_back(std::string(kRule));
    for (std::size_t i = 0; i < s.steps.size(); ++i)
      protocol.push_back(FormatInWidth(0, 3, static_cast<double>(i + 1)) +
                         ".   Max. D. Komm.: " + FormatDecimals(4, s.steps[i].maxChange) +
                         "  / Restkorr. M: " + FormatDecimals(4, s.steps[i].meanResidual) +
                         "   SD: " + FormatDecimals(4, s.steps[i].sdResidual));
    protocol.push_back("");
    protocol.push_back(
        "Varimax-Rotation/Varimaxkriterium  (Limit : " + FormatDecimals(-6, data.limitVarimax) + ")");
    protocol.push_back(std::string(kRule));
    std::string line;
    for (std::size_t i = 0; i < s.criteria.size(); ++i) {
      line += FormatInWidth(2, 10, s.criteria[i]);
      // Seven criteria per line; the last, possibly shorter, line is pushed as well.
      if (i % 7 == 6 || i + 1 == s.criteria.size()) {
        protocol.push_back(line);
        line.clear();
      }
    }
    tables.BeginTextTableList(sheet, header("Protokoll", n, 'A'), protocol);
    tables.setTabDef(sheet++, "00HHHHProtokoll");
  }

  if (m == p) {
    notes.push_back(std::string("Komplette Hauptachsenlösung mit allen "_w) + std::to_string(p) +
                    " Faktoren (ohne Iteration und Rotation).");
    notes.push_back("Eigenwerte > 0.998: " + std::to_string(data.presetFactors));
  } else {
    notes.push_back(std::to_string(m) +
                    std::string(" Faktoren: Kommunalitäten-Iteration und Varimax-Rotation."_w));
  }
  if (!s.converged) notes.push_back("Eigenwertbestimmung: Schlechte Konvergenz!");
  notes.push_back(std::string("\"Start FA\": Faktoranalyse mit gewählter Anzahl Faktoren starten."_w));
  notes.push_back(std::string("\"Grenzen\": Abbruchgrenzen der Iteration und der Rotation ändern."_w));
  tables.BeginTextTableList(sheet, header("Hinweise", n, 'A'), notes);
  tables.setTabDef(sheet, "00HHHHHinweis");
  tables.setExtraAction(1, kActionStartFa, "Start FA", "Faktoranalyse starten");
  tables.setExtraAction(2, kActionLimits, "Grenzen", "Abbruchkriterien");
  // The complete solution opens on the correlation matrix; an iterated one opens on sheet 2, the
  // eigenvalues.
  tables.FirstTab = static_cast<std::int16_t>(m == p ? 1 : 2);
}

}  // namespace veltrix
