# veltrix-batch analyse at the edges of the numbers: values of 1E19 and more and large negative ones
# in every statistic, an infinite test statistic, and extreme-value lists broken between values.
# Expected values by hand from the definitions (mean, SD with divisor N - 1, the quantile rule
# h = N q + 0.0001); R quantile(c(1, 2, 3, 1.7e38), type = 2) gives the same median 2.5 and 75 %
# 8.5e37.
source "$(dirname "$0")/lib.bash"
STUDY=$WORK/n.dt1
run "$STUDY" create
check "a new study" test "$status" -eq 0
run "$STUDY" structure define X:1:9 Y:11:9 Z:21:9 G:31:1
check "its variables" test "$status" -eq 0
for g in 1 2 3; do
  run "$STUDY" group $g set "G : $g"
  check "group $g" test "$status" -eq 0
done
# row X Y Z G: one record.
row() { printf '1%9s %9s %9s %1s\r\n' "$1" "$2" "$3" "$4"; }
# The line of cell A in the table whose first caption line holds $1.
cell_line() { awk -v caption="$1" 'index($0, caption) == 1 { found = 1 } found && /^A:/ { print; exit }' <<<"$out"; }

# expect_cells NAME "VALUE..." CAPTION LINE [CAPTION LINE]: code 11 on the values in group 1; the
# line of cell A under each caption.
expect_cells() {
  local name=$1 v
  for v in $2; do row "$v" "" "" 1; done >"$STUDY"
  shift 2
  run "$STUDY" analyse 11 --vars1 X --groups1 1
  check "$name runs" test "$status" -eq 0
  while [ $# -ge 2 ]; do
    check "$name under $1" test "$(cell_line "$1")" = "$2"
    shift 2
  done
}
M_SD="GRUPPE                   M          SD"
# 1.7E38, 1, 2, 3: M = 4.25E37, SD = 8.5E37 (deviations 1.275E38 and three of -4.25E37), median 2.5,
# 25 % (1 + 2) / 2, 75 % (3 + 1.7E38) / 2, maximum and upper whisker 1.7E38.
expect_cells "1.7E38" "1.7E38 1 2 3" \
  "$M_SD" "A:          G1  4.2500E+37  8.5000E+37  4.2500E+37        2.50      4" \
  "GRUPPE              MEDIAN    WH UNTEN" "A:          G1        2.50         1.0        1.50  8.5000E+37  1.7000E+38"
# -1E30, 1, 2, 3: M = -2.5E29, SD = 5E29, sum, minimum and 10 % (x1) -1E30, 25 % -5E29.
expect_cells "-1E30" "-1E30 1 2 3" \
  "GRUPPE              MEDIAN         MIN" "A:          G1         1.5 -1.0000E+30 -1.0000E+30         3.0           3" \
  "$M_SD      N" "A:          G1 -2.5000E+29  5.0000E+29      4 -1.0000E+30     -200.00"

# Groups 1, 2, 3 of four equal values each: between-groups mean square 4, none within.
{ for g in 1 2 3; do for i in 1 2 3 4; do row $g "" "" $g; done; done; } >"$STUDY"
run "$STUDY" settings --method 0
check "parametric tests" test "$status" -eq 0
run "$STUDY" analyse 11 --vars1 X --groups1 1,2,3
check "one-way: an infinite F beside p < 0.0001" contains "$out" "Einfakt. Varianzanalyse: TG = INF    p < 0.0001  (2, 9 d.f.)"
# Y = X + 1, Z = X + 2: the records explain every deviation, the variables differ.
{ for i in 1 2 3 4; do row $i $((i + 1)) $((i + 2)) 1; done; } >"$STUDY"
run "$STUDY" analyse 13 --vars1 X,Y,Z --groups1 1
check "two-way: an infinite F beside p < 0.0001" contains "$out" "Doppelte Varianzanalyse: TG = INF    p < 0.0001  (2, 6 d.f.)"

# 100 times 10 and 12.01 .. 12.30: the 30 values lie above the whisker (Q25 = Q75 = 10); the list
# breaks between values, every value is printed whole.
{ for i in $(seq 100); do row 10 "" "" 1; done; for i in $(seq 30); do row "$(printf '12.%02d' "$i")" "" "" 1; done; } >"$STUDY"
run "$STUDY" analyse 11 --vars1 X --groups1 1
listed=$(awk '/^Werte unterhalb/ { on = 1; next } on && /^---/ { exit } on' <<<"$out" | sed 's/^A: G1  //' |
  tr ',' '\n' | tr -d ' ' | grep -v '^$' | paste -sd ' ')
check "every extreme value whole" test "$listed" = "$(for i in $(seq 30); do printf '12.%02d\n' "$i"; done | paste -sd ' ')"
check "broken lines end with a comma" test "$(grep -c '^A: G1 .*12\.12, *$' <<<"$out")" -eq 1
finish
