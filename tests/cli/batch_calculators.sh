#!/usr/bin/env bash
# The calculators of "direct" end to end: each case of calculators/batch/cases.txt prints the sheet held
# in calculators/batch/NAME.txt. The numbers in those files were checked against R (4.x):
#   5020 pt(2.1466, 19, lower.tail = FALSE) = 0.0225; 5030 chisq.test(correct = FALSE) 13.907, p 0.0076,
#   fisher.test(alternative = "less") 0.0236, chisq.test (Yates) 8.507, p 0.0035; 5060 OR 2.25
#   (0.99429 - 5.09155), RR 2 (0.98656 - 4.05448), Haldane OR 13.0952 (0.64608 - 265.423), RR 8.9375;
#   5210 pnorm(1.96) = 0.975, dnorm(1.96) = 0.058441, qnorm(0.975, 100, 15) = 129.399; qt(0.975, 10) =
#   2.22814; pchisq(7.81, 3) = 0.94989; qf(0.95, 3, 20) = 3.09839; pbinom(5, 20, 0.3) = 0.41637;
#   phyper(2, 10, 40, 8) = 0.81223, dhyper = 0.32172; qpois(0.5, 3.5) = 3; power.t.test: 51 (one-sided,
#   the default settings), paired two-sided 34; power.prop.test 93; partial correlations from
#   solve(R), one-sided p = half of 2 * pt(); classed data by hand (mean 22, SD 9.09137, quartiles
#   15, 22.5, 28.75).
source "$(dirname "$0")/lib.bash"
CASES="$DATA/calculators/batch"

while read -r name args; do
  # shellcheck disable=SC2086
  run - direct $args
  check "$name runs" test "$status" -eq 0
  check "$name prints $name.txt" diff <(printf "%s\n" "$out" | masked) <(printf "%s\n" "$(cat "$CASES/$name.txt")")
done <"$CASES/cases.txt"

# Refused values: the calculator's message, exit 2, no sheet.
refused() {
  local message=$1
  shift
  run - direct "$@"
  check "$* is refused" test "$status" -eq 2
  check "$* says why" contains "$err" "$message"
  check "$* writes no sheet" test -z "$out"
}
refused "oder Wahrscheinlichkeit p: Wert  >= 1" 5210 --p 1
refused "p (Erfolg): Wert  >= 1" 5250 --n 20 --prob 1.5 --x 3
refused "Freiheitsgrade: Wert  < 1" 5220 --df 0 --x 1
refused "Freiheitsgrade: Wert nicht ganzzahlig" 5220 --df 2.5 --x 1
refused "Freiheitsgrade: Wert  > 10000000000" 5220 --df 1000000000000000000000 --x 1
refused "N (Paare): Wert  < 2" 5020 1 2 1
refused "SD der Differenzen: Wert  <= 0" 5020 1 0 10
refused "Zeile 2 ist leer" 5030 --rows 3 1 2 0 0 3 4
refused "Korrelationsmatrix ist singulär" 5620 --n 50 -0.5 0.5 0.5
refused "Klassengrenzen müssen aufsteigend" 5630 --limits 0,20,10 --counts 1,2
refused "ganze Zahlen ab 0" 5630 --limits 0,10,20 --counts 1,-2
refused "ganze Zahlen ab 0" 5630 --limits 0,10,20 --counts 1,2.5
refused "Anteil 1: Wert  <= 0" 5430 --p1 0 --p2 0.5 --power 0.8
refused "Höchstens 8 x 15 Felder" 5030 --rows 9 $(seq 1 81)

# Wrong calls: usage errors (exit 1).
run - direct 5210 --x 1 --p 0.5
check "x and p together are a usage error" test "$status" -eq 1
run - direct 5220 --x 1
check "a missing d.f. is a usage error" test "$status" -eq 1
check "it names the options" contains "$err" "--df N"
run - direct 5410 --diff 1 --sd 2 --power 0.8 --lambda 3
check "an option of another calculator is a usage error" test "$status" -eq 1

finish
