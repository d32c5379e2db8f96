/*
 * Gathers, in two passes over the records, the standardized sums of cross-products per group that
 * multiple regression, variance analysis and factor analysis work from, and keeps them in two work
 * files for later actions. The first pass finds each variable's mean and standard deviation and
 * the group sizes. At the end of that pass the centre and scale are fixed, and the second pass
 * adds each record's standardized values to one CrossProducts per group, with index 0 for the
 * whole sample. finishPass turns the sums into group means and SSCP matrices. writeTables stores
 * them and calls TCalcVA or TCalcFA. RunMultivariateAction reads the files back, checks them,
 * applies one action and rewrites the stored state.
 */
#include "core/procedures/multivariate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/ui.h"
#include "core/base/win1252.h"
#include "core/datafile/stat_record.h"
#include "core/datafile/work_files.h"
#include "core/directtests/entry_check.h"
#include "core/output/table_layout.h"
#include "core/procedures/factor_analysis.h"
#include "core/procedures/variance_analysis.h"
#include "core/stats/guarded_math.h"
#include "core/stats/number_format.h"
#include "core/stats/text_helpers.h"

namespace veltrix {

// Undoes the standardization: with centre 50, scale 10 and a standardized group mean of 0.3, the
// result is 53.
double MultivariateData::originalMean(int g, int i) const {
  return centre[i] + scale[i] * group[static_cast<std::size_t>(g)].mean[i];
}

// ---- the passes

void TProcMA::start() {
  const TParams& params = m_context.params;
  m_data = MultivariateData{};
  m_data.code = m_context.code;
  // Code 101 takes its variables from box 2 and appends the single target variable of box 1 as the
  // last one.
  m_target = m_context.code == 101;
  m_slotVars = params.selectionSlot(m_target ? kVariableBox2 : kVariableBox1);
  m_slotTarget = params.selectionSlot(kVariableBox1);
  m_slotGroups = params.selectionSlot(kGroupBox1);
  m_groupSet = std::make_unique<SlotGroups>(params, m_slotGroups);
  int p = SlotInUse(m_slotVars) ? SlotCount(m_slotVars) : 0;
  // The box 2 variables leave one place for the target: 3 variables with a target in use give p =
  // 4, and the target is variable 4.
  if (m_target) p = std::min(p, kMultivariateMaxVariables - 1) + (SlotInUse(m_slotTarget) ? 1 : 0);
  p = std::min(p, kMultivariateMaxVariables);
  m_data.p = p;
  for (int i = 1; i <= p; ++i) {
    const bool target = m_target && i == p;
    m_data.names.push_back(TrimBlanks(target ? SlotLabel(m_slotTarget, 1) : SlotLabel(m_slotVars, i), 0));
  }
  m_data.groups = std::min(m_groupSet->count(), kMultivariateMaxGroups);
  for (int g = 1; g <= m_data.groups; ++g)
    m_data.groupNames.push_back(TrimBlanks(SlotLabel(m_slotGroups, g), 0));
  m_fields.clear();
  // Fields line up with names by index, so value i of a record belongs to names[i - 1].
  for (int i = 1; i <= p; ++i)
    m_fields.push_back(m_target && i == p ? SlotVariableAt(m_slotTarget, 1) : SlotVariableAt(m_slotVars, i));
  m_x.assign(static_cast<std::size_t>(p), 0.0);
  m_z.assign(static_cast<std::size_t>(p), 0.0);
  m_mean.assign(static_cast<std::size_t>(p), 0.0);
  m_ss.assign(static_cast<std::size_t>(p), 0.0);
  m_sums.clear();
  m_n = 0;
  // Records are read as first-pass records until the end-of-pass-1 event switches to 2.
  m_pass = 1;
  m_secondPass = false;
}

// Numeric fields only, read where the slots put them (fetched once at the start): a record counts when
// every one holds a number.
bool TProcMA::valuesOf(std::string_view record) {
  return NumericFieldValues(record, m_fields, m_x.data());
}

bool TProcMA::event(int code, const RecordBuffer& record) {
  if (code == kEventStart) {
    start();
    return true;
  }
  if (code == kEventEndOfPass1) {
    m_pass = 2;
    // Fewer than 4 counted records give no second pass, and finishPass and writeTables then store
    // nothing.
    m_secondPass = m_n >= 4;
    if (!m_secondPass) return true;
    for (int i = 1; i <= m_data.p; ++i) {
      const auto v = static_cast<std::size_t>(i - 1);
      m_data.centre[i] = m_mean[v];
      m_data.sd[i] = SafeSqrt(m_ss[v] / (m_n - 1));
      // A variable whose standard deviation is below kMultivariateMinSd, or not finite, keeps
      // scale 1, so near-constant values are not divided by almost 0.
      m_data.scale[i] =
          m_data.sd[i] >= kMultivariateMinSd && std::isfinite(m_data.sd[i]) ? m_data.sd[i] : 1.0;
    }
    // One sum set per group plus index 0 for the whole sample.
    m_sums.assign(static_cast<std::size_t>(m_data.groups + 1), CrossProducts(m_data.p));
    return true;
  }
  if (code != kEventRecord && code != kEventLastRecord) return true;
  if (m_data.p == 0 || m_data.groups == 0) return true;
  const std::string_view text = record.text();
  const GroupList in = m_groupSet->of(text);
  // Both passes apply the same filter, a group and all fields numeric, so the second pass sees the
  // same records as the first.
  if (in[31] == 0 || !valuesOf(text)) return true;
  if (m_pass == 1) {
    // Welford's rule, per variable.
    m_n += 1;
    for (std::size_t v = 0; v < m_x.size(); ++v) {
      const double d = m_x[v] - m_mean[v];
      m_mean[v] += d / m_n;
      m_ss[v] += d * (m_x[v] - m_mean[v]);
    }
    if (in[31] > 1) m_data.overlap = true;
    // Group sizes from this pass are overwritten in finishPass by the counts of the second pass.
    for (int k = 0; k < in[31]; ++k)
      if (in[static_cast<std::size_t>(k)] >= 1 && in[static_cast<std::size_t>(k)] <= m_data.groups)
        m_data.group[in[static_cast<std::size_t>(k)]].n += 1;
    m_data.group[0].n = m_n;
    return true;
  }
  if (!m_secondPass) return true;
  for (int i = 1; i <= m_data.p; ++i) {
    const auto v = static_cast<std::size_t>(i - 1);
    m_z[v] = (m_x[v] - m_data.centre[i]) / m_data.scale[i];
  }
  // One group: its sums are those of the whole sample. Several groups without overlap: the whole
  // sample's sums follow from the groups' at the end. Only overlapping groups need all of them.
  if (m_data.groups == 1 || m_data.overlap) m_sums[0].add(m_z.data());
  // With one group, index 0 already holds its sums.
  if (m_data.groups == 1) return true;
  for (int k = 0; k < in[31]; ++k) {
    const int g = in[static_cast<std::size_t>(k)];
    if (g >= 1 && g <= m_data.groups) m_sums[static_cast<std::size_t>(g)].add(m_z.data());
  }
  return true;
}

bool TProcMA::finishPass() {
  if (!m_secondPass) return true;
  const int p = m_data.p;
  // Without overlap and with several groups, index 0 is not collected in the second pass and is
  // built from the groups below.
  const bool derived = m_data.groups > 1 && !m_data.overlap;
  for (int g = derived ? 1 : 0; g <= m_data.groups; ++g) {
    // One group reads its sums from index 0, so groups 0 and 1 get the same values.
    CrossProducts& sums = m_sums[static_cast<std::size_t>(g == 1 && m_data.groups == 1 ? 0 : g)];
    sums.finish();
    MultivariateGroup& s = m_data.group[static_cast<std::size_t>(g)];
    s.n = static_cast<double>(sums.count());
    for (int i = 1; i <= m_data.p; ++i) {
      s.mean[i] = sums.count() > 0 ? sums.mean(i - 1) : 0.0;
      for (int j = 1; j <= m_data.p; ++j) s.sscp[i][j] = sums.sum(i - 1, j - 1);
    }
  }
  if (derived) {
    // Every counted record is in exactly one group: the whole sample's cross-products are the sum of
    // the groups' plus those of the group means about the overall mean.
    MultivariateGroup& total = m_data.group[0];
    total = MultivariateGroup{};
    for (int g = 1; g <= m_data.groups; ++g) {
      const MultivariateGroup& s = m_data.group[static_cast<std::size_t>(g)];
      total.n += s.n;
      for (int i = 1; i <= p; ++i) total.mean[i] += s.n * s.mean[i];
    }
    for (int i = 1; i <= p; ++i) total.mean[i] = total.n > 0 ? total.mean[i] / total.n : 0.0;
    for (int g = 1; g <= m_data.groups; ++g) {
      const MultivariateGroup& s = m_data.group[static_cast<std::size_t>(g)];
      for (int i = 1; i <= p; ++i)
        for (int j = 1; j <= p; ++j)
          total.sscp[i][j] += s.sscp[i][j] + s.n * (s.mean[i] - total.mean[i]) * (s.mean[j] - total.mean[j]);
    }
  }
  return true;
}

void TProcMA::cancel() {
  m_sums.clear();
  m_data = MultivariateData{};
}

void TProcMA::writeTables() {
  // Multiple regression and discriminant analysis have no result part.
  if (m_data.code != 102 && m_data.code != 104) return;
  TTMnX& tables = m_context.tables;
  // Files are written only after a second pass with at least one variable. The tables below are
  // computed either way.
  const bool stored =
      m_secondPass && m_data.p >= 1 &&
      WriteMultivariateFiles(m_context.ui, m_context.workFiles, m_data, m_slotVars, m_slotGroups);
  if (m_data.code == 102) {
    TCalcVA(tables, m_context.significance, m_data, 0);
  } else {
    TCalcFA(m_context.ui, tables, m_context.significance, m_data, 0);
    // The factor analysis state is added to the matrix file just written, which is reread for
    // that.
    if (stored) StoreMultivariateState(m_context.ui, m_context.workFiles, m_data);
  }
  // Without stored files every extra action is removed, so RunMultivariateAction refuses all later
  // requests.
  if (!stored)
    for (int i = 1; i <= kExtraActionCount; ++i) tables.setExtraAction(i, 0, "", "");
}

// ---- work files

namespace {

// Places in the header line, the entries at first index 0 of the matrix file. Index (r, 0) for r
// from 1 holds the reduced variables, and (1..p, 1..p) holds the whole-sample SSCP.
constexpr int kRowCode = 0, kRowP = 1, kRowGroups = 2, kRowOverlap = 3, kRowReductions = 4, kRowFactors = 5,
              kRowPreset = 6, kRowLimitVarimax = 7, kRowLimitCommunality = 8;

// The tag followed by the code as text, cut to the descriptor size, with the rest left zero.
// ReadMultivariateFiles compares its first 5 bytes.
DescriptorBytes descriptorOf(int code) {
  DescriptorBytes d{};
  const std::string tag = std::string(kMultivariateTag) + std::to_string(code);
  std::memcpy(d.data(), tag.data(), std::min<std::size_t>(tag.size(), d.size()));
  return d;
}

// Clears the whole reduction list before writing the current one, so a shorter list leaves no old
// entries behind. Both the first write and StoreMultivariateState use it.
bool writeState(TMatWkF& m, const MultivariateData& data) {
  for (int i = 1; i <= kMultivariateMaxVariables; ++i) m.setValue(i, 0, 0);
  m.setValue(0, kRowReductions, static_cast<double>(data.reductions.size()));
  for (std::size_t r = 0; r < data.reductions.size(); ++r)
    m.setValue(static_cast<int>(r) + 1, 0, data.reductions[r]);
  m.setValue(0, kRowFactors, data.factors);
  m.setValue(0, kRowPreset, data.presetFactors);
  m.setValue(0, kRowLimitVarimax, data.limitVarimax);
  m.setValue(0, kRowLimitCommunality, data.limitCommunality);
  return true;
}

// True for a finite whole number within lo and hi: 2.0 in 1 to 5 passes, while 2.5 and NaN do not.
bool wholeIn(double x, double lo, double hi) {
  return std::isfinite(x) && x >= lo && x <= hi && x == std::floor(x);
}

}  // namespace

bool WriteMultivariateFiles(Ui& ui, const std::array<std::string, 5>& workFiles, const MultivariateData& data,
                            const SelectionSlot& variables, const SelectionSlot& groups) {
  const int p = data.p;
  TMatWkFS matrix(ui);
  matrix.clear();
  matrix.setSize(p + 1, TMatWkF::kDim);
  TMatWkF& m = matrix.matrix();
  m.setValue(0, kRowCode, data.code);
  m.setValue(0, kRowP, p);
  m.setValue(0, kRowGroups, data.groups);
  m.setValue(0, kRowOverlap, data.overlap ? 1 : 0);
  writeState(m, data);
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= p; ++j) m.setValue(i, j, data.group[0].sscp[i][j]);
  SlotBytes slotA{}, slotB{};
  std::copy(variables.begin(), variables.end(), slotA.begin());
  std::copy(groups.begin(), groups.end(), slotB.begin());
  matrix.setSlots(slotA, slotB);
  if (!matrix.write(workFiles[kMultivariateMatrixFile], descriptorOf(data.code))) return false;

  // Each case row holds owner, index, then the p values. Owner -1 rows 0, 1 and 2 hold centre,
  // scale and sd. Each group 0 to groups then has row 0 (n first), rows 1 to p (SSCP) and row p +
  // 1 (means). With p = 2 and one group that is 3 + 2 x 4 = 11 rows, the count the reader expects.
  TMCDStore cases(ui);
  if (!cases.open(workFiles[kMultivariateCaseFile], p + 2)) return false;
  std::array<double, kMCDMaxValues> row{};
  const auto put = [&](int owner, int index, const auto& value) {
    row.fill(0);
    row[0] = owner;
    row[1] = index;
    for (int j = 1; j <= p; ++j) row[static_cast<std::size_t>(j + 1)] = value(j);
    return cases.add(std::span<const double>(row.data(), static_cast<std::size_t>(p + 2)));
  };
  bool ok = put(-1, 0, [&](int j) { return data.centre[j]; }) &&
            put(-1, 1, [&](int j) { return data.scale[j]; }) && put(-1, 2, [&](int j) { return data.sd[j]; });
  for (int g = 0; g <= data.groups && ok; ++g) {
    const MultivariateGroup& s = data.group[static_cast<std::size_t>(g)];
    ok = put(g, 0, [&](int j) { return j == 1 ? s.n : 0.0; });
    for (int i = 1; i <= p && ok; ++i) ok = put(g, i, [&](int j) { return s.sscp[i][j]; });
    ok = ok && put(g, p + 1, [&](int j) { return s.mean[j]; });
  }
  // A failed row discards the case file instead of leaving part of it.
  if (!ok) {
    cases.discard();
    return false;
  }
  return cases.finish();
}

bool StoreMultivariateState(Ui& ui, const std::array<std::string, 5>& workFiles,
                            const MultivariateData& data) {
  TMatWkFS matrix(ui);
  if (!matrix.read(workFiles[kMultivariateMatrixFile]).complete) return false;
  writeState(matrix.matrix(), data);
  // Writes back with the descriptor as read, so the file keeps the code it was stored under.
  const DescriptorBytes descriptor = matrix.descriptor();
  return matrix.write(workFiles[kMultivariateMatrixFile], descriptor);
}

std::optional<MultivariateData> ReadMultivariateFiles(Ui& ui, const std::array<std::string, 5>& workFiles) {
  TMatWkFS matrix(ui);
  const WorkMatrixRead read = matrix.read(workFiles[kMultivariateMatrixFile]);
  if (!read.complete) return std::nullopt;
  const TMatWkF& m = matrix.matrix();
  MultivariateData data;
  const double code = m.value(0, kRowCode);
  if (code != 102 && code != 104) return std::nullopt;
  data.code = static_cast<int>(code);
  if (std::memcmp(read.descriptor.data(), descriptorOf(data.code).data(), 5) != 0) return std::nullopt;
  const double p = m.value(0, kRowP), groups = m.value(0, kRowGroups), overlap = m.value(0, kRowOverlap);
  const double reductions = m.value(0, kRowReductions);
  // At most p - 1 reductions, so at least one variable always remains and each reduction has a
  // place at (r, 0) for r up to p.
  if (!wholeIn(p, 1, kMultivariateMaxVariables) || !wholeIn(groups, 1, kMultivariateMaxGroups) ||
      (overlap != 0 && overlap != 1) || !wholeIn(reductions, 0, p - 1))
    return std::nullopt;
  data.p = static_cast<int>(p);
  data.groups = static_cast<int>(groups);
  data.overlap = overlap == 1;
  const WorkMatrixSize size = matrix.size();
  if (size.rows != data.p + 1 || size.columns != TMatWkF::kDim) return std::nullopt;
  for (int r = 1; r <= static_cast<int>(reductions); ++r) {
    const double v = m.value(r, 0);
    if (!wholeIn(v, 1, p)) return std::nullopt;
    const int variable = static_cast<int>(v);
    // A variable reduced twice makes the whole file invalid.
    if (std::find(data.reductions.begin(), data.reductions.end(), variable) != data.reductions.end())
      return std::nullopt;
    data.reductions.push_back(variable);
  }
  const double factors = m.value(0, kRowFactors), preset = m.value(0, kRowPreset);
  if (!wholeIn(factors, 0, p) || !wholeIn(preset, 0, p)) return std::nullopt;
  data.factors = static_cast<int>(factors);
  data.presetFactors = static_cast<int>(preset);
  data.limitVarimax = m.value(0, kRowLimitVarimax);
  data.limitCommunality = m.value(0, kRowLimitCommunality);
  if (!std::isfinite(data.limitVarimax) || !std::isfinite(data.limitCommunality)) return std::nullopt;
  const SlotBytes slotA = matrix.slotA(), slotB = matrix.slotB();
  SelectionSlot variables{}, groupSlot{};
  std::copy(slotA.begin(), slotA.end(), variables.begin());
  std::copy(slotB.begin(), slotB.end(), groupSlot.begin());
  for (int i = 1; i <= data.p; ++i) data.names.push_back(TrimBlanks(SlotLabel(variables, i), 0));
  for (int g = 1; g <= data.groups; ++g) data.groupNames.push_back(TrimBlanks(SlotLabel(groupSlot, g), 0));

  TMCDRead reader(ui);
  const MCDHeader header = reader.open(workFiles[kMultivariateCaseFile]);
  const int k = data.p + 2;
  if (!header.complete || header.k != k || header.cases != 3 + (data.groups + 1) * (data.p + 2))
    return std::nullopt;
  std::array<double, kMCDMaxValues> row{};
  const auto next = [&](int owner, int index) {
    // Rows must arrive in the written order with the expected owner and index, and every value
    // must be finite.
    if (reader.next(row) <= 0 || row[0] != owner || row[1] != index) return false;
    for (int j = 2; j < k; ++j)
      if (!std::isfinite(row[static_cast<std::size_t>(j)])) return false;
    return true;
  };
  // Value j of a variable sits at position j + 1, after owner and index.
  const auto value = [&](int j) { return row[static_cast<std::size_t>(j + 1)]; };
  for (int index = 0; index < 3; ++index) {
    if (!next(-1, index)) return std::nullopt;
    MatVector& target = index == 0 ? data.centre : index == 1 ? data.scale : data.sd;
    for (int j = 1; j <= data.p; ++j) target[j] = value(j);
  }
  for (int j = 1; j <= data.p; ++j)
    if (!(data.scale[j] > 0) || data.sd[j] < 0) return std::nullopt;
  for (int g = 0; g <= data.groups; ++g) {
    MultivariateGroup& s = data.group[static_cast<std::size_t>(g)];
    if (!next(g, 0) || !wholeIn(value(1), 0, 549755813888.0)) return std::nullopt;
    s.n = value(1);
    for (int i = 1; i <= data.p; ++i) {
      if (!next(g, i)) return std::nullopt;
      for (int j = 1; j <= data.p; ++j) s.sscp[i][j] = value(j);
      if (s.sscp[i][i] < 0) return std::nullopt;
    }
    if (!next(g, data.p + 1)) return std::nullopt;
    for (int j = 1; j <= data.p; ++j) s.mean[j] = value(j);
  }
  reader.close();
  // Every SSCP matrix read must be exactly symmetric, or nothing is returned.
  for (int g = 0; g <= data.groups; ++g)
    for (int i = 1; i <= data.p; ++i)
      for (int j = 1; j < i; ++j) {
        const MultivariateGroup& s = data.group[static_cast<std::size_t>(g)];
        if (s.sscp[i][j] != s.sscp[j][i]) return std::nullopt;
      }
  return data;
}

// ---- the extra actions

namespace {

constexpr std::string_view kDamaged =
    "Die Arbeitsdateien der multivariaten Auswertung fehlen oder sind beschädigt."_w;

bool offered(const TTMnX& tables, int action) {
  for (int i = 1; i <= kExtraActionCount; ++i)
    if (tables.extraAction(i) == action) return true;
  return false;
}

// The message a value dialog gives for a text the field cannot take.
void refuseText(Ui& ui, std::string_view label) {
  std::string text(label);
  if (LastChar(text) != ':') text += ":";
  ui.error(text + "\r\n\r\n   " + std::string("Unzulässige Eingabe"_w));
}

bool reduce(Ui& ui, MultivariateData& data, const std::optional<std::string>& answer) {
  const VaResult result = ComputeVarianceAnalysis(data);
  std::vector<std::string> items;
  // Names are listed only for the variables still active; names[v - 1] maps the 1-based variable
  // number to its name.
  for (const int v : result.active) items.push_back(data.names[static_cast<std::size_t>(v - 1)]);
  int chosen = -1;
  if (answer) {
    const std::string wanted = UpperText(TrimBlanks(*answer, 0));
    // A typed answer is compared trimmed and upper-cased; if names repeat, the last match wins.
    for (std::size_t i = 0; i < items.size(); ++i)
      if (UpperText(items[i]) == wanted) chosen = static_cast<int>(i);
    if (chosen < 0) {
      ui.error("Variablen-Reduktion: " + TrimBlanks(*answer, 0) + " steht nicht zur Auswahl.");
      return false;
    }
  } else {
    ListRequest request;
    request.caption = "Variablen-Reduktion";
    request.label = "Zu eliminierende Variable auswählen:"_w;
    request.items = items;
    request.helpNumber = 1021;
    request.startIndex = result.weakest >= 0 ? result.weakest : 0;
    chosen = ui.selectFromList(request);
    if (chosen < 0 || chosen >= static_cast<int>(items.size())) return false;
  }
  // Stores the variable number, not the list position, so later reductions still name the same
  // variable.
  data.reductions.push_back(result.active[static_cast<std::size_t>(chosen)]);
  return true;
}

bool askFactors(Ui& ui, MultivariateData& data, const std::optional<std::string>& answer) {
  constexpr std::string_view kLabel = "Anzahl Faktoren :";
  CheckedValueDialog dialog(ui, ValueLayout::OneValue, 1, 1, {CellRule{111, 1, static_cast<double>(data.p)}});
  dialog.caption = "Faktoranalyse";
  dialog.prompt = "Faktoranalyse starten";
  dialog.rowLabels = {std::string(kLabel)};
  dialog.helpNumber = 1041;
  // A factor count chosen before is offered again; otherwise the preset, clamped to 1 to p.
  const int preset = data.factors > 0 ? data.factors : std::clamp(data.presetFactors, 1, data.p);
  dialog.setText(0, 0, std::to_string(preset));
  if (answer) {
    // An answer longer than the field is refused before the dialog opens, with the message that
    // the dialog itself would give.
    if (static_cast<int>(answer->size()) > dialog.maxTextLength()) {
      refuseText(ui, kLabel);
      return false;
    }
    dialog.setText(0, 0, *answer);
  }
  if (!ui.valueDialog(dialog)) return false;
  data.factors = static_cast<int>(dialog.value(0, 0));
  return true;
}

bool askLimits(Ui& ui, MultivariateData& data, const std::optional<std::string>& answer) {
  CheckedValueDialog dialog(ui, ValueLayout::TwoValues, 2, 1, {CellRule{}});
  dialog.caption = "Abbruchgrenzen für Varimaxrotation"_w;
  dialog.prompt = "              und Kommunalitäteniteration"_w;
  dialog.rowLabels = {"Limit Varimaxrotation :", "Limit Komm.-Iteration :"};
  dialog.helpNumber = 1041;
  dialog.setText(0, 0, FormatSignificant(data.limitVarimax));
  dialog.setText(1, 0, FormatSignificant(data.limitCommunality));
  if (answer) {
    const std::vector<std::string> parts = [&] {
      std::vector<std::string> list;
      SplitList(*answer, ',', list);
      return list;
    }();
    // Exactly two comma-separated values are taken: "0.001, 0.01" fills both fields, while "0.001"
    // and "1,2,3" are both refused at the second label.
    for (std::size_t i = 0; i < 2; ++i) {
      const std::string text = i < parts.size() ? TrimBlanks(parts[i], 0) : std::string();
      // A missing value, one too long for its field, or more than two values.
      if (i >= parts.size() || static_cast<int>(text.size()) > dialog.maxTextLength() ||
          (i == 1 && parts.size() > 2)) {
        refuseText(ui, dialog.rowLabels[i]);
        return false;
      }
      dialog.setText(static_cast<int>(i), 0, text);
    }
  }
  if (!ui.valueDialog(dialog)) return false;
  data.limitVarimax = dialog.value(0, 0);
  data.limitCommunality = dialog.value(1, 0);
  return true;
}

}  // namespace

bool RunMultivariateAction(Ui& ui, TTMnX& tables, const std::array<std::string, 5>& workFiles,
                           const SignificanceLevels& levels, int action,
                           const std::optional<std::string>& answer) {
  if (!offered(tables, action)) {
    ui.error("Diese Folgeauswertung bietet das Ergebnis nicht an."_w);
    return false;
  }
  std::optional<MultivariateData> data = ReadMultivariateFiles(ui, workFiles);
  // Reduction and undo belong to code 102, the other actions to 104. The files, the data read and
  // the shown tables must all agree on that code.
  const int code = action == kActionReduce || action == kActionUndoReduction ? 102 : 104;
  if (!data || data->code != code || tables.AnalysisCode != code) {
    ui.error(kDamaged);
    return false;
  }
  switch (action) {
    case kActionReduce:
      if (!reduce(ui, *data, answer)) return false;
      TCalcVA(tables, levels, *data, 1);
      break;
    case kActionUndoReduction:
      // Undo with nothing reduced fails without a message.
      if (data->reductions.empty()) return false;
      data->reductions.pop_back();
      TCalcVA(tables, levels, *data, 2);
      break;
    case kActionStartFa:
      if (!askFactors(ui, *data, answer)) return false;
      TCalcFA(ui, tables, levels, *data, 1);
      break;
    case kActionLimits:
      if (!askLimits(ui, *data, answer)) return false;
      // New limits are only stored; nothing is recomputed until the next factor analysis.
      break;
    default:
      return false;
  }
  // The changed reductions, factor count or limits are written back so that the next action starts
  // from them.
  if (!StoreMultivariateState(ui, workFiles, *data)) {
    ui.error(kDamaged);
    return false;
  }
  return true;
}

}  // namespace veltrix
