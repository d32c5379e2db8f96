// The work files a time-event result leaves for the test at a time point and for the survival-curve
// graph. They are written only when the result has at least two times (code 41) or two intervals
// (code 42), and replaced by the next analysis.
//
// Matrix file (TMatWkFS, work file ".$$m"):
//   descriptor  bytes 0..3 "TE41" or "TE42"; 4..13 the time variable's name, 14..23 the censoring
//               variable's name (blanks when none); the rest zero
//   slot A      the selection slot of the time variable (box 1); slot B the group slot (box 7)
//   row 0       column 0 the analysis code, 1 the number of groups G (1..6), 2 the number of intervals
//               K (code 42) or of distinct times (code 41), 3 the decimals of the time, 4 the largest
//               time, 5 the last time point tested (-1 before the first test), 6..11 the complete
//               records of groups 1..6
//   rows 1..K   code 42 only, one per interval: column 0 the interval's lower limit, column 2g - 1 the
//               censored and column 2g the events of group g (1..G) in the interval
//   size        rows K + 1 (code 41: 1), columns 2G + 1 (at least 12)
//
// Value counter (TDatCount, work file ".$$a", code 41 only): 2G components, 2g - 2 the censored and
// 2g - 1 the events of group g at each distinct time.
//
// Curve points (TMCDStore, work file ".$$x"): cases of three values - the group (1..G), the time and
// the probability of remaining free of the event S - group by group, each group's points in ascending
// order of time, exactly the points of the tables (code 41) or the lower limits of the intervals
// (code 42, continued with S = 0 after a group's last row).
#pragma once

#include <string_view>

namespace veltrix {

inline constexpr int kTimeEventMaxGroups = 6;
// Intervals a class division gives at most: interval 1 and one per boundary (29 at most).
inline constexpr int kTimeEventMaxIntervals = 30;
inline constexpr std::string_view kTimeEventTag41 = "TE41";
inline constexpr std::string_view kTimeEventTag42 = "TE42";
inline constexpr int kTimeEventTimeNameOffset = 4;
inline constexpr int kTimeEventCensorNameOffset = 14;
inline constexpr int kTimeEventNameLength = 10;

// Row 0 of the matrix.
enum TimeEventMatrixColumn : int {
  kTeCode = 0,
  kTeGroups = 1,
  kTeTimes = 2,
  kTeDecimals = 3,
  kTeLargestTime = 4,
  kTeLastTestTime = 5,
  kTeComplete = 6,  // + group - 1
};

// Work files of the run by their index in AnalysisContext::workFiles.
inline constexpr int kTimeEventStoreFile = 0;   // ".$$a"
inline constexpr int kTimeEventMatrixFile = 2;  // ".$$m"
inline constexpr int kTimeEventCurveFile = 3;   // ".$$x"
inline constexpr int kTimeEventCurveValues = 3;

}  // namespace veltrix
