# veltrix-batch checks set and checks delete end to end: the entry-check file they write is the one
# enter checks by; wrong requests and a damaged file change nothing.
source "$(dirname "$0")/lib.bash"
F=$WORK/f
mkdir -p "$F"
cp "$ROOT/data/studie.dt1" "$F/studie.dt1"
cp "$ROOT/data/studie.prm" "$F/studie.prm"
S=$F/studie.dt1

run "$S" checks set ALTER G "18;99"
check "set ALTER" test "$status" -eq 0
check "it says so" contains "$out" "Eingabeprüfung für ALTER gespeichert"
check "the file is there" test -f "$F/studie.INC"
run "$S" checks set "DIAGNOSE>" T "COPD;Asthma"
check "set a text variable" test "$status" -eq 0
run "$S" checks
check "the listing names ALTER" contains "$out" "ALTER"
check "the listing shows the bounds" contains "$out" "18"
check "the listing shows the texts" contains "$out" "zugelassen: COPD;Asthma"

cp "$S" "$WORK/before.dt1"
run "$S" enter 3 ALTER=17
check "17 is refused by the new check" test "$status" -eq 2
check "with the lower bound" contains "$err" "ALTER = 17: Eintrag < 18"
run "$S" enter 3 ALTER=4.5
check "a fraction is refused" contains "$err" "nicht ganzzahlig"
run "$S" enter 3 "DIAGNOSE>=Grippe"
check "a text not allowed is refused" contains "$err" "Unzulässige Eingabe (Zugelassen : COPD;Asthma)"
check "nothing was stored" cmp "$S" "$WORK/before.dt1"
run "$S" enter 3 ALTER=50
check "50 passes" test "$status" -eq 0

# Wrong requests: nothing written.
cp "$F/studie.INC" "$WORK/before.inc"
run "$S" checks set ALTER Q
check "an unknown kind is a usage error" test "$status" -eq 1
run "$S" checks set ALTER A "32.13.2000;"
check "a bound that is no date is refused" test "$status" -eq 2
check "it says why" contains "$err" "passt nicht zur Prüfart"
run "$S" checks set ALTER N "50;10"
check "lower above upper is refused" test "$status" -eq 2
run "$S" checks set NIEMAND N
check "an unknown variable is refused" test "$status" -eq 2
run "$S" checks set "DIAGNOSE>" G
check "a text variable has no whole-number check" test "$status" -eq 2
check "the file is unchanged" cmp "$F/studie.INC" "$WORK/before.inc"

run "$S" checks delete ALTER
check "delete ALTER" test "$status" -eq 0
run "$S" enter 3 ALTER=17
check "17 is taken again" test "$status" -eq 0
run "$S" checks delete ALTER
check "deleting again changes nothing" contains "$out" "hat keine Eingabeprüfung"

# A damaged file is reported and not written over.
head -c 140 "$WORK/before.inc" >"$F/studie.INC"
cp "$F/studie.INC" "$WORK/damaged.inc"
run "$S" checks set ALTER G
check "set on a damaged file fails" test "$status" -eq 2
check "the damage is reported" contains "$err" "Datei ist beschädigt"
check "the damaged file stays as it was" cmp "$F/studie.INC" "$WORK/damaged.inc"
finish
