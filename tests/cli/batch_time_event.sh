# veltrix-batch analyse 41 and 42 on the sample study: the printed tables against the committed
# protocol files (time stamps masked), the test at time points, and refusals.
#
# The numbers in the protocol files were checked against a separate evaluation of the sample data (not
# the program's output): R 4.2.2 with survival, FUPTAGE and EREIGNIS of THERAPIE 1 (143 records) and 2
# (157): survfit gives S 0.993, 0.979, 0.972 at days 5, 11, 35 of group 1 and 0.695 at day 790 of
# group 2; survdiff gives O 35 / 34, E 31.871 / 37.129, and sum((O - E)^2 / E) = 0.571, p 0.4500; with
# the times after day 365 censored there, O 26 / 18, E 20.762 / 23.238, chi-square 2.503, p 0.1137.
# The life table over the class division 4 (0, 100, .., 1000) was recomputed step by step in python3:
# group 1 n 143, 134, 130, 110 .. 7 with S 1, 0.937, 0.909, 0.843 .. 0.650 and se 0.069 in the last
# row; O and E per interval 35 / 34, 32.055 / 36.945, chi-square 0.505.
source "$(dirname "$0")/lib.bash"
STUDY=$ROOT/data/studie.dt1
expect_protocol code41 41 --vars1 FUPTAGE --vars2 EREIGNIS --groups1 1,2 --test-at 365
expect_protocol code42 42 --vars1 FUPTAGE --class1 4 --vars2 EREIGNIS --groups1 1,2

# Several time points in order: each replaces the sheet of the one before; the tables follow each.
run "$STUDY" analyse 41 --vars1 FUPTAGE --vars2 EREIGNIS --groups1 1,2 --test-at 365 --test-at 1E+1 --test-at 0
check "three tests run" test "$status" -eq 0
check "the tables come four times" test "$(grep -c "^Zeitpunkt: 1092 (Gesamtverlauf)" <<<"$out")" -eq 4
check "the tests come in order" test "$(grep "^Zeitpunkt :" <<<"$out" | sed 's/ *$//' | tr '\n' ' ')" = "Zeitpunkt :365 Zeitpunkt :10 Zeitpunkt :0 "
check "the sheet is replaced, not appended" test "$(tail -n 12 <<<"$out" | grep -c "Zeitpunkt :")" -eq 1
check "before the first event no test line" bash -c '! tail -n 8 <<<"$1" | grep -q "Testgr"' _ "$out"
# Up to day 10, by hand from the raw data: events at day 2 (group 2), 5 (group 1) and 8 (group 2) with
# 143 / 157, 143 / 156 and 142 / 156 at risk: E1 = 143/300 + 143/299 + 142/298 = 1.431.
check "up to day 10, group 1" contains "$out" "Standard             1       1.431"
check "up to day 10, group 2" contains "$out" "Neu                  2       1.569"

# Refusals.
run "$STUDY" analyse 41 --vars1 FUPTAGE --vars2 EREIGNIS --groups1 1,2 --test-at zwei
check "a time that is not a number is refused" test "$status" -eq 2
check "with the dialog's message" contains "$err" "Unzulässige Eingabe"
run "$STUDY" analyse 41 --vars1 FUPTAGE --vars2 EREIGNIS --groups1 1 --test-at 100
check "one group has no test" test "$status" -eq 2
check "and says so" contains "$err" "keinen Zusatztest"
run "$STUDY" analyse 41 --vars1 FUPTAGE --groups1 1,2 --test-at
check "--test-at needs a time" test "$status" -eq 1
run "$STUDY" analyse 42 --vars1 FUPTAGE --vars2 EREIGNIS --groups1 1,2
check "code 42 needs its class division" test "$status" -eq 2
check "and names it" contains "$err" "--class1"

# Without a censoring variable every time is an event unless its text ends in "+".
run "$STUDY" analyse 41 --vars1 FUPTAGE --groups1 1,2
check "no censoring variable" test "$status" -eq 0
check "no censoring line" bash -c '! grep -q "zens.=" <<<"$1"' _ "$out"
n1=$(awk 'substr($0,24,1)=="1" && substr($0,73,4) ~ /[0-9]/' "$STUDY" | wc -l)
check "all of group 1 under observation at the start" grep -qE "^ +0 +$n1 +0 +0.000" <<<"$out"
finish
