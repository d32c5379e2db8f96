// Factor analysis (analysis code 104): the correlation matrix with its p-values, the complete
// principal-axes solution, and for fewer factors than variables the communality iteration with the
// varimax rotation of the loadings.
#pragma once

#include <string>
#include <vector>

#include "core/procedures/multivariate.h"
#include "core/stats/matrix.h"
#include "core/stats/significance.h"

namespace veltrix {

class TTMnX;
class Ui;

inline constexpr int kFaMaxIterations = 40;
inline constexpr int kFaMaxVarimaxCycles = 101;
// Eigenvalues above this count as factors of the preset.
inline constexpr double kFaEigenvalueLimit = 0.998;

struct FaStep {
  double maxChange = 0;  // largest change of a communality
  double meanResidual = 0;
  double sdResidual = 0;
};

struct FaSolution {
  int p = 0;
  int m = 0;
  MatVector eigenvalues{};  // of the correlation matrix, descending
  bool converged = true;    // false: an Eigen call ran out of its sweep budget
  Matrix loadings;          // rows 1..p, columns 1..m (rotated when m < p)
  std::vector<FaStep> steps;
  std::vector<double> criteria;  // varimax criterion before the first cycle and after each
  MatVector communality{};       // 1..p
};

// Correlation matrix of the variables (1-based list) from the whole sample's cross-products; 1 in the
// diagonal. A variable without spread gives 0 off the diagonal.
Matrix FaCorrelation(const MultivariateData& data, const std::vector<int>& variables);
// All p factors, unrotated: loadings sqrt(|lambda|) v / |v|.
FaSolution FaCompleteSolution(const Matrix& r, int p);
// m factors by the communality iteration (at most 40 steps, stopping when the largest change of a
// communality falls below limitCommunality), then Kaiser's varimax rotation (at most 101 cycles,
// stopping when the criterion grew by less than limitVarimax). progress receives 1 when the rotation
// begins.
FaSolution FaIteratedSolution(const Matrix& r, int p, int m, double limitCommunality, double limitVarimax);
// The normalised varimax criterion of loadings a (p x m), rows divided by sqrt(communality).
double VarimaxCriterion(const Matrix& a, int p, int m);
// Kaiser's pairwise varimax: rotates a in place; the criteria before the first cycle and after each
// cycle are appended.
void VarimaxRotate(Matrix& a, int p, int m, double limit, std::vector<double>& criteria);

// Writes the sheets of the factor analysis and sets its extra actions. mode 0: the complete solution
// (and the preset number of factors stored in data); 1: data.factors factors. The status text of the
// iteration goes to ui's cancel dialog.
void TCalcFA(Ui& ui, TTMnX& tables, const SignificanceLevels& levels, MultivariateData& data, int mode);

}  // namespace veltrix
