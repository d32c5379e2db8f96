// Seconds and peak memory of "veltrix-batch FILE analyse 102" (variance analysis, 10 variables, three
// groups) and "analyse 104" (factor analysis of the same 10 variables) over generated studies of 100,000
// and 1,000,000 one-line records, and the time of the work after the passes for 30 variables (variance
// analysis with its pairwise comparisons, factor analysis with the complete solution and with five
// factors iterated and rotated to their caps). Every batch run is a child process of its own. With a
// folder argument it only writes the study of 1,000,000 records there (bench.dt1, bench.prm and the
// same data as bench.csv). Run from a Release build folder:
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build-release
//   bench_multivariate && build-release/bench/multivariate
// The comparison with R (manova and eigen(cor()) after read.csv, bench/multivariate_reference.R):
//   build-release/bench/multivariate /tmp/mv && time Rscript bench/multivariate_reference.R /tmp/mv/bench.csv

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/batch_study.h"
#include "core/datafile/params.h"
#include "core/output/table_layout.h"
#include "core/procedures/factor_analysis.h"
#include "core/procedures/variance_analysis.h"
#include "tests/support/recording_ui.h"

namespace {

constexpr int kVariables = 10;

// G in column 1 (1..3), X1..X10 in fields of 6 characters from column 3 with one decimal; two latent
// factors behind the variables and a shift of the group means, so that the analyses have something to
// find.
bool MakeStudy(const std::string& dir, long records, bool csv) {
  veltrix::test::RecordingUi ui;
  veltrix::TParams params(ui);
  if (!params.createDefault(dir + "/bench.prm")) return false;
  params.putVariable(1, "G", 1, 1);
  for (int v = 0; v < kVariables; ++v) params.putVariable(v + 2, "X" + std::to_string(v + 1), 3 + 6 * v, 5);
  params.setVariableCount(kVariables + 1);
  if (!veltrix::bench::PutGroupsOfG(params, 3)) return false;
  if (!params.write()) return false;
  std::ofstream out(dir + "/bench.dt1", std::ios::binary);
  std::ofstream table;
  if (csv) {
    table.open(dir + "/bench.csv", std::ios::binary);
    table << "g";
    for (int v = 1; v <= kVariables; ++v) table << ",x" << v;
    table << '\n';
  }
  std::uint32_t state = 12345;
  const auto uniform = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 16777216.0;
  };
  char field[16];
  for (long i = 0; i < records; ++i) {
    const int g = 1 + static_cast<int>(uniform() * 3);
    const double f1 = uniform() + uniform() + uniform() - 1.5, f2 = uniform() + uniform() + uniform() - 1.5;
    std::string line = "1" + std::to_string(g) + " ";
    std::string row = std::to_string(g);
    for (int v = 0; v < kVariables; ++v) {
      const double x = 50 + 10 * (v < 5 ? f1 : f2) + 6 * (uniform() - 0.5) + (v % 3 == 0 ? g : 0);
      std::snprintf(field, sizeof field, "%5.1f ", x);
      line += field;
      if (csv) {
        std::snprintf(field, sizeof field, ",%.1f", x);
        row += field;
      }
    }
    line.back() = '\r';
    out << line << '\n';
    if (csv) table << row << '\n';
  }
  return out.good() && (!csv || table.good());
}

// The work after the passes for 30 variables and 5 groups: sums made up with a structure.
void MeasureComputation() {
  veltrix::MultivariateData data;
  data.code = 102;
  data.p = 30;
  data.groups = 5;
  for (int i = 1; i <= 30; ++i) {
    data.names.push_back("V" + std::to_string(i));
    data.scale[i] = data.sd[i] = 1;
  }
  for (int g = 1; g <= 5; ++g) data.groupNames.push_back("G" + std::to_string(g));
  for (int g = 0; g <= 5; ++g) {
    auto& s = data.group[static_cast<std::size_t>(g)];
    s.n = 1000;
    for (int i = 1; i <= 30; ++i) {
      s.mean[i] = g == 0 ? 0 : 0.01 * ((i * g) % 7);
      for (int j = 1; j <= 30; ++j)
        s.sscp[i][j] =
            i == j ? 999 : 999 * (((i - 1) / 10 == (j - 1) / 10) ? 0.6 : 0.1) * (1 + 0.01 * ((i + j) % 5));
    }
  }
  veltrix::test::RecordingUi ui;
  veltrix::TTMnX tables;
  const veltrix::SignificanceLevels levels = veltrix::MakeSignificanceLevels(2, 0.05, 0.01);
  const auto start = std::chrono::steady_clock::now();
  veltrix::TCalcVA(tables, levels, data, 0);
  const auto afterVa = std::chrono::steady_clock::now();
  data.code = 104;
  veltrix::TCalcFA(ui, tables, levels, data, 0);
  const auto afterComplete = std::chrono::steady_clock::now();
  veltrix::FaSolution s = veltrix::FaIteratedSolution(veltrix::FaCorrelation(data,
                                                                             [] {
                                                                               std::vector<int> all;
                                                                               for (int i = 1; i <= 30; ++i)
                                                                                 all.push_back(i);
                                                                               return all;
                                                                             }()),
                                                      30, 5, 0, 0);
  const auto end = std::chrono::steady_clock::now();
  const auto seconds = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
  data.code = 102;
  const veltrix::VaResult check = veltrix::ComputeVarianceAnalysis(data);
  std::printf("(the variance analysis %s: %zu variables, T %.4f, %zu pairs)\n",
              check.refusal == veltrix::VaRefusal::None ? "ran" : "was refused", check.active.size(),
              check.test.t, check.pairs.size());
  std::printf(
      "30 variables after the passes: variance analysis (5 groups) %.4f s, complete factor solution "
      "%.4f s, 5 factors to the caps (%zu steps, %zu criteria) %.4f s\n",
      seconds(start, afterVa), seconds(afterVa, afterComplete), s.steps.size(), s.criteria.size(),
      seconds(afterComplete, end));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc <= 1) MeasureComputation();
  return veltrix::bench::StudyMain(
      argc, argv, "multivariate", MakeStudy, [](const std::string& file, long records) {
        std::string variables;
        for (int v = 1; v <= kVariables; ++v) variables += (v > 1 ? ",X" : "X") + std::to_string(v);
        for (const int code : {102, 104}) {
          const veltrix::bench::Figures f =
              veltrix::bench::BestOfThree({file, "analyse", std::to_string(code), "--vars1", variables,
                                           "--groups1", code == 102 ? "1,2,3" : "0"});
          if (f.status != 0) {
            std::printf("analyse %d failed (%d)\n", code, f.status);
            return false;
          }
          std::printf("%8ld records (%ld bytes): analyse %d %.3f s (%ld KB peak)\n", records,
                      static_cast<long>(std::filesystem::file_size(file)), code, f.seconds, f.peakKb);
        }
        return true;
      });
}
