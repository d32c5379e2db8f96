# The commands that rewrite the whole statistics file (manip, sort) refuse a file that the record
# reader would not give back as it stands - a line longer than the number character and 79 characters,
# CR-only line ends, a line number above 99 - naming the line, with exit status 2, and write nothing:
# the file, its backup and the directory stay as they were; enter refuses to write back a record with
# such a line. A file with CR LF, LF-only line ends or an end mark is rewritten as before.
source "$(dirname "$0")/lib.bash"
F=$WORK/f
mkdir -p "$F"
cp "$ROOT/data/studie.prm" "$F/s.prm"
printf '[80.5] = [ALTER]\r\n' >"$F/copy.bf1"
line1='1 1001 2  47 101.8 189 COPD'  # a line of the sample layout (PATNR 1001, ALTER 47)
line2='1 1002 1  77  80.0 170 Pneumonie'
long="$line1$(printf '%*s' 60 '')x"  # 1 + 87 characters: the x stands at position 88 of the record

# name | bytes of s.dt1 | the message, after "s.dt1: "
cases=(
  "long line|$line2\r\n$long\r\n|Zeile 2 hat mehr als 79 Zeichen hinter der Zeilennummer und würde gekürzt; die Datei bleibt unverändert."
  "CR-only line ends|$line1\r$line2\r|Zeile 1 enthält ein CR ohne LF (Zeilenende nur CR?) und würde mit der nächsten verbunden; die Datei bleibt unverändert."
  "CR inside a line|$line1\r\n\r\n1 10\r03\r\n|Zeile 3 enthält ein CR ohne LF"
  "a line number above 99|$line1\r\n\224 x\r\n|Zeile 2 hat eine Zeilennummer über 99, die kein Datensatz aufnehmen kann"
  "a long last line before the end mark|$line1\r\n$long\032|Zeile 2 hat mehr als 79 Zeichen"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name bytes message <<<"$entry"
  for cmd in "manip $F/copy.bf1" "sort ALTER"; do
    rm -f "$F"/s.*1
    printf "$bytes" >"$F/s.dt1"
    printf 'older backup\r\n' >"$F/s.db1"
    cp "$F/s.dt1" "$F/before"
    # shellcheck disable=SC2086
    run "$F/s.dt1" $cmd
    check "$name: ${cmd%% *} is refused" test "$status" -eq 2
    check "$name: ${cmd%% *} names the line" contains "$err" "s.dt1: $message"
    check "$name: ${cmd%% *} leaves the file" cmp "$F/s.dt1" "$F/before"
    check "$name: ${cmd%% *} leaves the backup" test "$(cat "$F/s.db1")" = $'older backup\r'
    # Besides the five files of the case only the study's lock file, which is never deleted.
    check "$name: ${cmd%% *} leaves no work file" test "$(ls "$F" | grep -cvx 's.lck')" -eq 5
  done
done

# Data entry rewrites one record from the record buffer: a record with an unfit line is refused
# before the backup; the other records of the file are entered as usual, and deleting the unfit
# record loses nothing more than the record.
printf "$line1\r\n$long\r\n$line2\r\n" >"$F/s.dt1"
rm -f "$F/s.db1"
cp "$F/s.dt1" "$F/before"
run "$F/s.dt1" enter 2 ALTER=50
check "enter into a record with a long line is refused" test "$status" -eq 2
check "it names the line" contains "$err" "s.dt1: Zeile 2 hat mehr als 79 Zeichen hinter der Zeilennummer"
check "it leaves the file" cmp "$F/s.dt1" "$F/before"
check "it makes no backup" test ! -e "$F/s.db1"
run "$F/s.dt1" enter 3 ALTER=50
check "enter into a fit record of that file" test "$status" -eq 0
check "keeps the long line" test "$(sed -n 2p "$F/s.dt1" | tr -d '\r')" = "$long"
run --yes "$F/s.dt1" delete 2
check "deleting the record with the long line" test "$status" -eq 0
check "leaves the two others" test "$(tr -d '\r\032' <"$F/s.dt1" | wc -l)" -eq 2

# Fit files: a line of exactly 80 characters, LF-only line ends, a CR before the end mark.
exact="$line1$(printf '%*s' 52 '')x"  # 1 + 79 characters
for bytes in "$line2\r\n$exact\r\n" "$line2\n$exact\n" "$line2\r\n$exact\r\032"; do
  printf "$bytes" >"$F/s.dt1"
  run "$F/s.dt1" sort ALTER
  check "sort takes a fit file" test "$status" -eq 0
  check "and keeps its lines" test "$(tr -d '\r\032' <"$F/s.dt1")" = "$(printf '%s\n%s' "$exact" "$line2")"
done
printf "$line1\r\n$exact\r\n" >"$F/s.dt1"
run "$F/s.dt1" manip "$F/copy.bf1"
check "manip takes a fit file" test "$status" -eq 0
check "and keeps the 79th character" test "$(sed -n 3p "$F/s.dt1" | tr -d '\r')" = "$exact"
finish
