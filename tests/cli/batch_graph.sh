# veltrix-batch graph: the graphs of the statistical parameters and the frequency tables saved in
# every format, read back by their own decoders (image_probe for JPEG and BMP, python's XML parser for
# SVG, pdftotext for PDF), and the command line's checks.
#
# The box plot of code 11 (GROESSE for the therapies 1 and 2) draws its boxes in the colour of series
# 1, blue (0, 0, 255) in the default settings; the background is white. Black and white output has no
# blue at all.
source "$(dirname "$0")/lib.bash"
STUDY=$ROOT/data/studie.dt1
PROBE=$(dirname "$BATCH")/image_probe
export XDG_RUNTIME_DIR=$WORK
BOX=(11 --vars1 GROESSE --groups1 1,2 --type 4)

run "$STUDY" graph "${BOX[@]}" --size 400x300 --factor 2 --save "$WORK/box.jpg"
check "box plot as JPEG" test "$status" -eq 0
probe=$("$PROBE" "$WORK/box.jpg" 1,1 798,598)
check "the JPEG is 800x600 (400x300 times 2)" test "$(sed -n 1p <<<"$probe")" = "800 600"
check "the JPEG's corners are the white background" bash -c \
  'read -r r g b <<<"$(sed -n 2p <<<"$1")"; [ "$r" -ge 245 ] && [ "$g" -ge 245 ] && [ "$b" -ge 245 ]' _ "$probe"
blue_jpeg=$("$PROBE" "$WORK/box.jpg" --count 0,0,255,40 | sed -n 2p)
check "the JPEG's boxes are blue (over 5% of the picture)" test "$blue_jpeg" -gt 24000

run "$STUDY" graph "${BOX[@]}" --size 400x300 --factor 2 --save "$WORK/box.bmp"
check "box plot as BMP" test "$status" -eq 0
probe=$("$PROBE" "$WORK/box.bmp" 0,0 799,599)
check "the BMP is 800x600 with white corners" test "$probe" = $'800 600\n255 255 255\n255 255 255'
blue_bmp=$("$PROBE" "$WORK/box.bmp" --count 0,0,255,0 | sed -n 2p)
check "the BMP's boxes are exactly the series colour" test "$blue_bmp" -gt 24000
check "JPEG and BMP show the same boxes (within 10%)" test $((blue_jpeg * 10)) -gt $((blue_bmp * 9))

run "$STUDY" graph "${BOX[@]}" --mono --save "$WORK/mono.bmp"
check "black and white has no blue" test "$("$PROBE" "$WORK/mono.bmp" --count 0,0,255,60 | sed -n 2p)" -eq 0

run "$STUDY" graph "${BOX[@]}" --save "$WORK/box.svg"
check "box plot as SVG" test "$status" -eq 0
check "the SVG parses as XML and holds the title" python3 -c '
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
texts = [t.text for t in root.iter("{http://www.w3.org/2000/svg}text")]
sys.exit(0 if "Stat. Kenngrößen : GROESSE" in texts and root.get("width") == "800" else 1)' "$WORK/box.svg"

run "$STUDY" graph "${BOX[@]}" --save "$WORK/box.pdf"
check "box plot as PDF" test "$status" -eq 0
check "the PDF has one page" bash -c 'pdfinfo "$1" | grep -q "^Pages: *1$"' _ "$WORK/box.pdf"
check "the PDF's text holds the title" bash -c 'pdftotext "$1" - | grep -q "Stat. Kenngrößen : GROESSE"' _ "$WORK/box.pdf"

# The last extension decides, in any case; the name is kept as given.
run "$STUDY" graph "${BOX[@]}" --size 100x80 --save "$WORK/x.JPG.PNG"
check "x.JPG.PNG is a PNG" bash -c 'head -c 8 "$1" | od -An -c | grep -q "P   N   G"' _ "$WORK/x.JPG.PNG"
run "$STUDY" graph "${BOX[@]}" --size 100x80 --save "$WORK/Bild.JPG"
check "Bild.JPG is a JPEG" test "$("$PROBE" "$WORK/Bild.JPG" | sed -n 1p)" = "100 80"

# Every graph type of code 11, and the range choice.
for type in 1 2 3; do
  run "$STUDY" graph 11 --vars1 GROESSE --groups1 1,2 --type $type --range 010506 --connect --save "$WORK/t$type.svg"
  check "code 11 type $type" test "$status" -eq 0
done
check "the range caption is the second title" grep -q "Mittelw., Min., Max." "$WORK/t1.svg"

# Frequency tables: the series chosen by name, the table by its number.
run "$STUDY" graph 31 --vars1 ALTER --class1 2 --groups1 1,2 --series Standard,Neu --save "$WORK/f.svg"
check "code 31 bars" test "$status" -eq 0
check "code 31 legend names the columns" bash -c 'grep -q ">Standard<" "$1" && grep -q ">Neu<" "$1"' _ "$WORK/f.svg"
run "$STUDY" graph 31 --vars1 ALTER --class1 2 --groups1 1,2 --tab 4 --series Standard --save "$WORK/k.svg"
check "cumulative series are marked -kum." grep -q ">Standard-kum.<" "$WORK/k.svg"
run "$STUDY" graph 31 --vars1 ALTER --class1 2 --groups1 1,2 --save "$WORK/none.svg"
check "an empty selection is refused" test "$status" -eq 2
check "with the dialog's message" contains "$err" "Keine Zeilen/Spalten ausgewählt!"
check "and leaves no file" test ! -e "$WORK/none.svg"
run "$STUDY" graph 31 --vars1 ALTER --class1 2 --groups1 1,2 --series Standard --by rows --save "$WORK/r.svg"
check "rows are not columns" test "$status" -eq 2

# Results without a graph, and the command line's checks.
run "$STUDY" graph 61 --vars1 GROESSE --groups1 0 --save "$WORK/d.jpg"
check "data display has no graph" test "$status" -eq 2
check "no graph message" contains "$err" "Keine Graphik-Auswahl möglich !"
for bad in "--size 15x100" "--size 100x8001" "--size 8000x8000 --factor 2" "--factor 4"; do
  # shellcheck disable=SC2086
  run "$STUDY" graph "${BOX[@]}" $bad --save "$WORK/bad.jpg"
  check "refused: $bad" test "$status" -eq 1
done
run "$STUDY" graph "${BOX[@]}" --save "$WORK/bild.gif"
check "unknown extension refused" test "$status" -eq 1
run "$STUDY" graph "${BOX[@]}"
check "--save is needed" test "$status" -eq 1
mkdir "$WORK/ro" && chmod 555 "$WORK/ro"
if [ ! -w "$WORK/ro" ]; then
  run "$STUDY" graph "${BOX[@]}" --save "$WORK/ro/bild.jpg"
  check "an unwritable place gives Schreibfehler!" contains "$err" "bild.jpg: Schreibfehler!"
  check "and exit 2" test "$status" -eq 2
fi
check "no temporary file is left" bash -c '! ls "$1" | grep -q "\\$"' _ "$WORK"
finish
