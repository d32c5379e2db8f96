# veltrix-batch analyse 102 and 104 on the sample study: the printed tables against the committed
# protocol files (time stamps masked), the extra buttons as --action, and refusals.
#
# The numbers in the protocol files were checked against R 4.2 (not the program's output), on ALTER,
# GEWICHT, GROESSE of the complete records:
#   102, THERAPIE 1 and 2 (139 / 145 records): summary(manova(), test = "Hotelling-Lawley") gives the
#   trace 0.002218, F 0.207 with 3 and 280 d.f.; u = 0.0001468, 0.0005365, 0.0021043 (T minus the
#   trace without the variable); the pooled covariance 153.9735, -7.4358, .. 95.3906 and the means
#   65.3669 / 65.1103 .. as shown. Without GEWICHT: F 0.236 with 2 and 281 d.f.
#   102 for ALTER > 65 / up to 50 / 51 to 65 (144 / 37 / 103): the trace 3.133650, F by hand
#   3.133650 * 279 / 6 = 145.715, numerator d.f. round(6 * 278 / 276) = 6; u 3.1189, 0.0139, 0.0047;
#   the pairs F 181.509 (3, 177), 135.352 (3, 243), 78.699 (3, 136).
#   104 with FUPTAGE: eigen(cor()) 1.5624, 1.1869, 0.8025, 0.4482; the communality iteration of two
#   factors step by step in R: largest changes 0.4067, 0.2099, 0.1096, 0.0569, 0.0290, 0.0145 (the
#   program's Jacobi method, which stops at off-diagonal elements of 0.0005, gives 0.2107 in step 2).
source "$(dirname "$0")/lib.bash"
STUDY=$ROOT/data/studie.dt1
expect_protocol code102 102 --vars1 ALTER,GEWICHT,GROESSE --groups1 1,2 --action 1021:GEWICHT --action 1022
expect_protocol code104 104 --vars1 ALTER,GEWICHT,GROESSE,FUPTAGE --groups1 0 --action 1041:2 \
  --action 1042:0.001,0.001 --action 1041:2

# Three groups on a copy with two age bands.
cp "$ROOT/data/studie.dt1" "$ROOT/data/studie.prm" "$WORK/"
run "$WORK/studie.dt1" group 6 set --title "Bis 50 Jahre" --short "A<=50" "ALTER : 0,-,50"
check "first age band" test "$status" -eq 0
run "$WORK/studie.dt1" group 7 set --title "51 bis 65 Jahre" --short "A51-65" "ALTER : 51,-,65"
check "second age band" test "$status" -eq 0
STUDY=$WORK/studie.dt1
expect_protocol code102_bands 102 --vars1 ALTER,GEWICHT,GROESSE --groups1 4,6,7
STUDY=$ROOT/data/studie.dt1

# The tables come after the result and after each action that rewrites them ("Grenzen" rewrites none).
run "$STUDY" analyse 104 --vars1 ALTER,GEWICHT,GROESSE --groups1 0 --action 1042:0.01,0.01 --action 1041:1
check "limits and a start" test "$status" -eq 0
check "the correlation sheet twice" test "$(grep -c "^Korrelationsmatrix" <<<"$out")" -eq 2
check "the new limits are used" contains "$out" "Kommunalitäten-Iteration  ( Limit : 0.01 ,"

# No result by design: both passes, then the message.
run "$STUDY" analyse 101 --vars1 GEWICHT --vars2 ALTER,GROESSE --groups1 0
check "101 ends without a result" test "$status" -eq 2
check "and says so" contains "$err" "liefert aber kein Ergebnis"
check "101 prints no tables" test -z "$out"

# Refusals: actions not offered then, values failing their check, a malformed action.
run "$STUDY" analyse 102 --vars1 ALTER,GEWICHT --groups1 1,2 --action 1022
check "nothing to undo" test "$status" -eq 2
check "nothing to undo says so" contains "$err" "bietet das Ergebnis nicht an"
run "$STUDY" analyse 104 --vars1 ALTER,GEWICHT --groups1 0 --action 1021:ALTER
check "no reduction in a factor analysis" test "$status" -eq 2
run "$STUDY" analyse 102 --vars1 ALTER,GEWICHT --groups1 1,2 --action 1021:FUPTAGE
check "a variable not analysed" test "$status" -eq 2
check "is named" contains "$err" "FUPTAGE steht nicht zur Auswahl"
for bad in 0 3 2.5 abc 00000000000000002; do
  run "$STUDY" analyse 104 --vars1 ALTER,GEWICHT --groups1 0 --action "1041:$bad"
  check "factors $bad refused" test "$status" -eq 2
  check "factors $bad with the dialog's message" contains "$err" "Anzahl Faktoren :"
done
run "$STUDY" analyse 104 --vars1 ALTER,GEWICHT --groups1 0 --action 1042:0.1
check "one limit is refused" test "$status" -eq 2
check "naming the missing field" contains "$err" "Limit Komm.-Iteration"
run "$STUDY" analyse 104 --vars1 ALTER,GEWICHT --groups1 0 --action eins
check "an action that is no number is a usage error" test "$status" -eq 1
finish
