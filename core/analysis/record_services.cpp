/*
 * Answers the questions an analysis asks of one record through a selection slot: which of the
 * slot's groups the record belongs to, what its selected variables hold, and which classes a field
 * falls into. SlotGroups looks up the slot's group records once, so that of() only runs membership
 * tests. GroupsOfRecord builds a SlotGroups for a single call.
 */
#include "core/analysis/record_services.h"

#include <algorithm>
#include <cmath>

#include "core/analysis/selection_slots.h"
#include "core/datafile/stat_record.h"
#include "core/groups/group_language.h"
#include "core/stats/number_parse.h"

namespace veltrix {

namespace {
constexpr std::size_t kMaxFieldText = 40;
}

SlotGroups::SlotGroups(const TParams& params, const SelectionSlot& slot) {
  // An unused slot leaves m_count at 0, so of() reports no groups.
  if (!SlotInUse(slot)) return;
  m_count = SlotCount(slot);
  for (int k = 1; k <= m_count; ++k)
    m_groups[static_cast<std::size_t>(k - 1)] = &params.getGroup(SlotGroupNumber(slot, k));
}

GroupList SlotGroups::of(std::string_view record) const {
  GroupList list{};
  int n = 0;
  for (int k = 1; k <= m_count; ++k) {
    // Example: a record in the slot's groups 2 and 5 gives bytes 0 and 1 the values 2 and 5, and
    // byte 31 the count 2.
    if (IsInGroup(record, *m_groups[static_cast<std::size_t>(k - 1)]))
      list[static_cast<std::size_t>(n++)] = static_cast<std::uint8_t>(k);
  }
  list[31] = static_cast<std::uint8_t>(n);
  return list;
}

// Looks the groups up again on each call; a pass over many records keeps one SlotGroups instead.
GroupList GroupsOfRecord(const TParams& params, std::string_view record, const SelectionSlot& slot) {
  return SlotGroups(params, slot).of(record);
}

void FieldValues(std::string_view record, const SelectionSlot& slot, RecordValues& values) {
  // Both are reset first, so an unused slot reads as zero variables with nothing missing.
  values.anyMissing = false;
  values.count = 0;
  if (!SlotInUse(slot)) return;
  const int n = SlotCount(slot);
  values.count = n;
  for (int k = 1; k <= n; ++k) {
    const SlotVariable variable = SlotVariableAt(slot, k);
    const FieldValueResult field = FieldValue(record, variable.position, variable.typeByte);
    FieldValue30& out = values.fields[static_cast<std::size_t>(k - 1)];
    out.status = static_cast<std::int16_t>(field.status);
    out.value = field.value;
    out.text.assign(field.text.substr(0, std::min(field.text.size(), kMaxFieldText)));
    // Text variables never mark the record missing; numeric ones do on -1 (empty) or -2 (not a
    // number).
    if (!variable.isText() && field.status < 0) values.anyMissing = true;
  }
}

std::vector<SlotVariable> SlotVariables(const SelectionSlot& slot) {
  std::vector<SlotVariable> variables;
  if (!SlotInUse(slot)) return variables;
  for (int k = 1; k <= SlotCount(slot); ++k) variables.push_back(SlotVariableAt(slot, k));
  return variables;
}

bool NumericFieldValues(std::string_view record, const std::vector<SlotVariable>& variables, double* out) {
  for (const SlotVariable& variable : variables) {
    if (variable.isText()) return false;
    // The number reader trims the blanks around the field itself.
    if (!ParseNumberValue(record, variable.position, variable.length(), *out) || !std::isfinite(*out))
      return false;
    // One double per variable; on false, the entries before the failing variable have already been
    // written.
    ++out;
  }
  return true;
}

ClassList ClassesOfField(std::string_view fieldText, int status, double value, const SelectionSlot& slot) {
  if (!SlotInUse(slot)) return ClassList{};
  return AssignClasses(fieldText, status, value, SlotClassDivision(slot));
}

}  // namespace veltrix
