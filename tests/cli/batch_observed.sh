# veltrix-batch analyse 51, 52, 61 and 21 on the sample study: the printed tables against the
# committed protocol files (time stamps masked) and the refusal of code 52.
#
# The numbers in the protocol files were checked against a separate evaluation of the raw sample data
# in R 4 (not the program's output): code 51 GEWICHT for the women (GESCHL 2, 140 records, 3 empty):
# table() gives 117 distinct values of 137, cumsum(prop.table()) 0.73, 1.46, 2.19 .. 98.54, 99.27,
# 100; max(abs(ecdf(x)(u) - pnorm(T(u), mean(T(x)), sd(T(x))))) * sqrt(137) over the distinct values
# gives TG 0.68 (none), 0.52, 0.51, 0.51 (the logarithms), 0.55, 0.55 (the roots), 0.92 (x * x) and,
# with 1 - ecdf for 1/x, 0.87. Code 51 DIAGNOSE> over all 300 records: table() gives COPD 47,
# Pneumonie 45, Arterielle Hypertonie 40, Diabetes mellitus Typ 2 39, Koronare Herzkrankheit 35,
# Herzinsuffizienz 33, Vorhofflimmern 32, Schlaganfall 29. Code 61: the 300 rows were compared with
# awk's print of PATNR, ALTER, DIAGNOSE> and FUPTAGE from the raw records (blanks squeezed). Code 21:
# cor() over the 284 complete cases gives ALTER/GEWICHT -0.0396, ALTER/GROESSE -0.0516, ALTER/FUPTAGE
# -0.1968 (cor.test p 0.00085), GEWICHT/GROESSE 0.5507 (p 6.4e-24), GEWICHT/FUPTAGE -0.0008,
# GROESSE/FUPTAGE 0.0345.
source "$(dirname "$0")/lib.bash"
STUDY=$ROOT/data/studie.dt1
expect_protocol code51 51 --vars1 GEWICHT --groups1 3
expect_protocol code51_text 51 --vars1 "DIAGNOSE>" --groups1 0
expect_protocol code21 21 --vars1 ALTER,GEWICHT,GROESSE,FUPTAGE --groups1 0
expect_protocol code61 61 --vars1 "PATNR,ALTER,DIAGNOSE>,FUPTAGE" --groups1 0

run "$STUDY" analyse 52 --vars1 GEWICHT --groups1 0
check "code 52 gives no result" test "$status" -eq 2
check "and says so" contains "$err" "Für den Code 52 gibt es keine Auswertung."
finish
