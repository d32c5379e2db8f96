# Damaged companion files are reported as damage instead of being read as "nothing there", and a
# command with nothing to work on says so: a parameter file cut short beside a statistics file with
# data, an entry-check file that cannot be read whole, members of an empty file, and the work files
# a killed sort left behind.
source "$(dirname "$0")/lib.bash"
F=$WORK/f
mkdir -p "$F"
S=$F/studie.dt1
fresh() {
  rm -rf "$F"
  mkdir -p "$F"
  cp "$ROOT/data/studie.dt1" "$S"
  cp "$ROOT/data/studie.prm" "$F/studie.prm"
}
unchanged() {
  cmp -s "$S" "$ROOT/data/studie.dt1" && [ ! -e "$F/studie.db1" ]
}

# A parameter file shorter than its first block beside records: the structure is lost, not empty.
for size in 0 50 127; do
  fresh
  head -c "$size" "$ROOT/data/studie.prm" >"$F/studie.prm"
  cp "$F/studie.prm" "$WORK/cut.prm"
  run "$S" structure
  check "a $size-byte parameter file is refused" test "$status" -eq 2
  check "it is reported as unreadable ($size bytes)" contains "$err" "Fehler beim Lesen der Parameterdatei"
  check "no structure is listed ($size bytes)" test -z "$out"
  run "$S" structure append NEU:3
  check "no structure is written over the data ($size bytes)" test "$status" -eq 2
  check "the parameter file stays as it was ($size bytes)" cmp -s "$F/studie.prm" "$WORK/cut.prm"
  run "$S" analyse 11 --vars1 ALTER --groups1 1,2
  check "no analysis runs on it ($size bytes)" test "$status" -eq 2
done
# Beside an empty statistics file, a short parameter file is what it has always been: no variables.
: >"$F/leer.dt1"
: >"$F/leer.prm"
run "$F/leer.dt1" structure
check "an empty parameter file beside an empty statistics file reads" test "$status" -eq 0
check "as no variables" contains "$out" "Keine Variablen"

# An entry-check file that is there but cannot be read whole: checks and enter refuse, nothing is
# stored unchecked.
inc_cases=(directory pipe loop cut head)
for kind in "${inc_cases[@]}"; do
  fresh
  case $kind in
    directory) mkdir "$F/studie.inc" ;;
    pipe) mkfifo "$F/studie.inc" ;;
    loop) ln -s studie.inc "$F/studie.inc" ;;
    cut) head -c $((130 + 24 + 10)) "$DATA/entry/studie.inc" >"$F/studie.inc" ;;
    head) head -c 60 "$DATA/entry/studie.inc" >"$F/studie.inc" ;;
  esac
  if [ "$kind" = cut ] || [ "$kind" = head ]; then
    message="studie.inc: Datei ist beschädigt, die Eingabeprüfungen sind unvollständig!"
  else
    message="studie.inc: Datei kann nicht geöffnet werden!"
  fi
  run "$S" checks
  check "checks with an entry-check file ($kind) fails" test "$status" -eq 2
  check "it says why ($kind)" contains "$err" "$message"
  run "$S" enter 3 GESCHL=7
  check "enter with an entry-check file ($kind) fails" test "$status" -eq 2
  check "it says why ($kind) too" contains "$err" "$message"
  check "nothing is stored unchecked ($kind)" unchanged
done
fresh
check "the fixture's entry-check file is longer than the cut" test "$(stat -c %s "$DATA/entry/studie.inc")" -gt 164

# members of an empty file, for group 0 as for any other: the file is empty.
fresh
: >"$S"
for n in 0 1; do
  run "$S" members "$n"
  check "members $n of an empty file fails" test "$status" -eq 2
  check "members $n says the file is empty" contains "$err" "Datei ist leer"
  check "members $n lists nothing" test -z "$out"
done
fresh
run "$S" members 0
check "members 0 of the sample lists all 300 records" test "$(printf "%s\n" "$out" | wc -l)" -eq 300

# The run and work files of a killed sort (as large as the data) go at the next sort of the file;
# those of another study and other names stay.
fresh
for stale in studie.so\$-K3X0QZ7A studie.sr\$-00000001; do cp "$S" "$F/$stale"; done
for other in andere.so\$-K3X0QZ7A studie.so\$-kurz notiz.txt; do echo keep >"$F/$other"; done
run "$S" sort ALTER
check "the sort runs" test "$status" -eq 0
check "the killed sort's work file is gone" test ! -e "$F/studie.so\$-K3X0QZ7A"
check "the killed sort's run file is gone" test ! -e "$F/studie.sr\$-00000001"
check "other files stay" test -e "$F/andere.so\$-K3X0QZ7A" -a -e "$F/studie.so\$-kurz" -a -e "$F/notiz.txt"

finish
