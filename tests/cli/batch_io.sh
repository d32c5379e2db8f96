# veltrix-batch add, extract-group, extract-vars and export end to end. Expected records and structures
# are written out by hand; every export is read back by Python's own readers (csv, struct, the DIF
# lines), never by the program.
source "$(dirname "$0")/lib.bash"
F=$WORK/f
mkdir -p "$F"
cd "$F" || exit 1

# Base: KEY 1.3, A 5.2, C 8.3; additional: X 1.2, KEY2 4.3, Y 8.3 (gaps at 3 and 7).
setup() {
  rm -f "$F"/*
  "$BATCH" b.dt1 create >/dev/null 2>&1
  "$BATCH" b.dt1 structure define KEY:1:3 A:5:2 C:8:3 >/dev/null 2>&1
  printf '1  1 a1 1.5\r\n1  2 a2 3.5\r\n1  4 a4  -2\r\n' >b.dt1
  "$BATCH" b.dt1 group 1 set "C : 1,-,5" >/dev/null 2>&1
  "$BATCH" z.dt1 create >/dev/null 2>&1
  "$BATCH" z.dt1 structure define X:1:2 KEY2:4:3 Y:8:3 >/dev/null 2>&1
  printf '1x2g  2hy22\r\n1x3g  3hy33\r\n1x4g  4hy44\r\n' >z.dt1
}

# ---------------------------------------------------------------- add
setup
cp b.dt1 before.dt1
run b.dt1 add z.dt1 --key KEY --other-key KEY2
check "add succeeds" test "$status" -eq 0
check "add counts the records" contains "$out" "Datensätze geschrieben: 4 (verbunden: 2)"
check "add lists X" contains "$out" "Variable hinzugefügt: X"
check "add lists Y" contains "$out" "Variable hinzugefügt: Y"
check "keys 1, 2, 4 with 2, 3, 4" cmp b.dt1 <(printf '1  1 a1 1.5\r\n1  2 a2 3.5x2ghy22\r\n1  3       x3ghy33\r\n1  4 a4  -2x4ghy44\r\n')
check "the old file is the backup" cmp b.db1 before.dt1
run b.dt1 structure
check "X lands at 11, Y at 15 (the gap kept)" contains "$out" " KEY              1.3      C                8.3      Y               15.3"
check "... and A at 5, X at 11" contains "$out" " A                5.2      X               11.2"
check "no work file is left" test -z "$(ls | grep '\$')"

refused() {  # refused NAME MESSAGE ARGS...
  local name=$1 message=$2
  shift 2
  cp b.dt1 keep.dt1
  cp b.prm keep.prm
  run "$@"
  check "$name gives 2" test "$status" -eq 2
  check "$name says why" contains "$err" "$message"
  check "$name leaves the file" cmp b.dt1 keep.dt1
  check "$name leaves the parameter file" cmp b.prm keep.prm
}
setup
ln -s b.dt1 link.dt1
refused "adding the file itself by a link" "Import-Datei = aktuelle Datei unzulässig!" b.dt1 add link.dt1 --key KEY --other-key KEY
"$BATCH" z.dt1 structure define 'T>:12:3' >/dev/null 2>&1
refused "keys of two kinds" "Ordungsbegriffe müssen vom gleichen Datentyp sein!" b.dt1 add z.dt1 --key KEY --other-key 'T>'
setup
printf '1x2g  2hy22\r\n1x1g  1hy11\r\n' >z.dt1
refused "an unsorted additional file" "Sortierfolgefehler in Importdatei!" b.dt1 add z.dt1 --key KEY --other-key KEY2
printf '1  1 a1\r\n1  1 a2\r\n' >b.dt1
printf '1x2g  2hy22\r\n' >z.dt1
refused "equal keys in the base file" "Sortierfolgefehler in Basisdatei!" b.dt1 add z.dt1 --key KEY --other-key KEY2
check "a sort error makes no backup" test ! -e b.db1
refused "a missing key" "Variable GIBTS ist in" b.dt1 add z.dt1 --key GIBTS --other-key KEY2

# ---------------------------------------------------------------- extract-group
setup
run b.dt1 extract-group 1 g.dt1
check "extract-group succeeds" test "$status" -eq 0
check "extract-group counts" contains "$out" "Datensätze extrahiert: 2 von 3"
check "the records with C in 1..5, unchanged" cmp g.dt1 <(printf '1  1 a1 1.5\r\n1  2 a2 3.5\r\n')
check "no parameter file for it" test ! -e g.prm
run b.dt1 extract-group 0 all.dt1
check "group 0 copies every record" cmp all.dt1 b.dt1
cp g.dt1 g0.dt1
run b.dt1 extract-group 0 g.dt1
check "an existing output without --yes gives 2" test "$status" -eq 2
check "... and stays" cmp g.dt1 g0.dt1
run --yes b.dt1 extract-group 0 g.dt1
check "--yes replaces it" cmp g.dt1 b.dt1
run b.dt1 extract-group 7 x.dt1
check "an undefined group gives 2" test "$status" -eq 2
check "... and no output" test ! -e x.dt1
run b.dt1 extract-group 1 b.dt1
check "the current file as output gives 2" test "$status" -eq 2
check "... with the message" contains "$err" "Ausgabe-Datei = aktuelle Datei unzulässig !"

# ---------------------------------------------------------------- extract-vars
run b.dt1 extract-vars v.dt1 --vars C,A
check "extract-vars C,A succeeds" test "$status" -eq 0
check "C at 1, A after it" cmp v.dt1 <(printf '11.5a1\r\n13.5a2\r\n1 -2a4\r\n')
run v.dt1 structure
check "the new structure" contains "$out" " C                1.3      A                4.2"
run v.dt1 group 1 show
check "the group follows C to its new place" contains "$out" "C : 1,-,5"
run b.dt1 extract-vars w.dt1 --vars A
check "a group on C is undefined without C" contains "$out" "Gruppe 1 ist in der neuen Parameterdatei nicht definiert"
run w.dt1 group 1 show
check "... in the new parameter file" test "$(printf '%s\n' "$out" | head -1 | tr -d ' ')" = "1:"
run b.dt1 extract-vars b.dt2 --vars A
check "a name sharing the parameter file gives 2" test "$status" -eq 2
check "... with the message" contains "$err" "Dateien vom Typ b.dt* sind nicht erlaubt!"
check "... and writes nothing" test ! -e b.dt2
out=$(flock --nonblock v.lck "$BATCH" --yes b.dt1 extract-vars v.dt1 --vars A 2>"$WORK/stderr")
status=$?
err=$(cat "$WORK/stderr")
check "an output study another writer holds gives 2" test "$status" -eq 2
check "... naming the lock" contains "$err" "Datei ist gesperrt"
check "... and leaves its files" cmp v.dt1 <(printf '11.5a1\r\n13.5a2\r\n1 -2a4\r\n')
run b.dt1 extract-vars v.dt1 --vars A,GIBTS
check "an unknown variable gives 2" test "$status" -eq 2

# ---------------------------------------------------------------- the four formats, read back by Python
study() {  # study NAME DEFINITION...: a new study with these variables
  local name=$1
  shift
  rm -f "$name".*
  "$BATCH" "$name.dt1" create >/dev/null 2>&1
  "$BATCH" "$name.dt1" structure define "$@" >/dev/null 2>&1
}
study c KEY:1:3 A:5:2 C:8:3 'N>:12:7' 'Q>:19:3'
printf '1  1 a1 1.5 Meier  x"y\r\n1  2 a2 3.5\r\n1  4    abc\r\n' >c.dt1
run c.dt1 export csv o.csv --vars N\>,C,A,Q\> --comma
check "csv succeeds" test "$status" -eq 0
check "csv as Python's csv module reads it" test "$(python3 -c '
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="", encoding="cp1252"), delimiter=";"))
print(rows == [["N>", "C", "A", "Q>"], ["Meier", "1,5", "a1", "x\"y"], ["", "3,5", "a2", ""], ["", "abc", "", ""]])
' o.csv)" = True
check "Meier in quotes, 1,5 unquoted, a quote doubled" contains "$(cat o.csv)" '"Meier";1,5;"a1";"x""y"'
check "an empty numeric field is nothing" contains "$(cat o.csv)" '"";"abc";;""'
run c.dt1 export csv o2.csv --vars C,A --delimiter ,
check "another delimiter" contains "$(cat o2.csv)" '1.5,"a1"'

# A file of 10 records: TUPLES 0,11.
study d KEY:1:3 A:5:2 C:8:3
for i in 1 2 3 4 5 6 7 8 9 10; do printf '1%3d a%d %3d\r\n' "$i" "$((i % 10))" "$i"; done >d.dt1
run d.dt1 export dif o.dif --vars A,C
check "dif succeeds" test "$status" -eq 0
check "dif read line by line" test "$(python3 -c '
import sys
lines = open(sys.argv[1], encoding="cp1252", newline="").read().split("\r\n")
assert lines[-1] == ""
lines = lines[:-1]
assert lines[:12] == ["TABLE", "0,1", "\"\"", "VECTORS", "0,2", "\"\"", "TUPLES", "0,11", "\"\"", "DATA", "0,0", "\"\""], lines[:12]
assert lines[12:18] == ["-1,0", "BOT", "1,0", "\"A         \"", "1,0", "\"C         \""]
rows, i = [], 18
while lines[i] == "-1,0" and lines[i + 1] == "BOT":
    i += 2
    row = []
    for _ in range(2):
        kind, value = lines[i].split(",", 1)
        row.append(lines[i + 1].strip("\"") if kind == "1" else float(value))
        i += 2
    rows.append(row)
assert lines[i:] == ["-1,0", "EOD"], lines[i:]
print(len(rows), rows[0], rows[9])
' o.dif)" = "10 ['a1', 1.0] ['a0', 10.0]"

study e KEY:1:3 A:5:2 C:8:3 'NAME>:13:20'
printf '1 12 ab   7  M\xfcller\r\n1  3 cd      \xc4rger\r\n' >e.dt1
run e.dt1 export dbase o.dbf --vars KEY,NAME\>
check "dbase succeeds" test "$status" -eq 0
check "dbase read by struct" test "$(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
version, yy, mm, dd, count, header, record = struct.unpack("<BBBBIHH", data[:12])
fields = []
for k in range(1, (header - 1) // 32):
    d = data[32 * k:32 * k + 32]
    fields.append((d[:11].rstrip(b"\0").decode(), chr(d[11]), d[16]))
assert data[header - 1] == 13
assert len(data) == header + record * count
rows = [data[header + record * r:header + record * (r + 1)].decode("cp850") for r in range(count)]
print(version, yy, mm, dd, count, header, record, fields, "|".join(rows))
' o.dbf)" = "3 80 1 1 2 97 24 [('KEY', 'C', 3), ('NAME', 'C', 20)]   12Müller              |   3Ärger               "
run e.dt1 export dbase o2.dbf --vars KEY,A,NAME\>,C
check "dBase header length and record length for four fields" test "$(python3 -c '
import struct, sys
d = open(sys.argv[1], "rb").read()
print(struct.unpack("<HH", d[8:12]))' o2.dbf)" = "(161, 29)"

run e.dt1 export fixed o.txt --vars NAME\>,KEY
check "fixed succeeds" test "$status" -eq 0
check "fixed read back" test "$(python3 -c '
import sys
lines = open(sys.argv[1], encoding="cp1252", newline="").read().split("\r\n")
assert lines[0] == "NAME>     :     1.20" and lines[1] == "KEY       :    21.3" and lines[2] == "*" * 41, lines[:3]
print([(l[0:20].rstrip(), l[20:23]) for l in lines[3:5]])' o.txt)" = "[('Müller', ' 12'), ('Ärger', '  3')]"

finish
