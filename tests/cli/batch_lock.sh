# One writer at a time: while something holds the study's lock file (here flock(1) from util-linux,
# holding it for exactly as long as the command it runs), every command that would change the
# statistics file or the parameter file is refused with a message naming the file, exit 2, nothing
# changed; commands that only read go ahead. No timing: the lock is held for the whole of the inner
# command.
source "$(dirname "$0")/lib.bash"
F=$WORK/f
mkdir -p "$F"
S=$F/studie.dt1
cp "$ROOT/data/studie.dt1" "$S"
cp "$ROOT/data/studie.prm" "$F/studie.prm"
cp "$S" "$WORK/original.dt1"
cp "$F/studie.prm" "$WORK/original.prm"

# held ARGS...: runs veltrix-batch ARGS while another process holds the lock of the study.
held() {
  out=$(flock --nonblock "$F/studie.lck" "$BATCH" "$@" 2>"$WORK/stderr")
  status=$?
  err=$(cat "$WORK/stderr")
}

unchanged() {
  cmp -s "$S" "$WORK/original.dt1" && cmp -s "$F/studie.prm" "$WORK/original.prm" && [ ! -e "$F/studie.db1" ] &&
    [ ! -e "$F/studie.prb" ] && [ ! -e "$F/studie.dt2" ]
}

# The lock file is the study's, never deleted; a first writer creates it.
run "$S" settings --alpha-a 0.05
check "a writer runs when nobody holds the lock" test "$status" -eq 0
check "it leaves the lock file, empty" test -f "$F/studie.lck" -a ! -s "$F/studie.lck"
cp "$F/studie.prm" "$WORK/original.prm"
rm -f "$F/studie.prb"

# refused NAME ARGS...: the command is refused; its message names the statistics file it was given.
refused() {
  local name=$1 shown=studie.dt1
  shift
  [[ " $* " == *" create "* ]] && shown=studie.dt2
  held "$@"
  check "$name is refused while the study is locked" test "$status" -eq 2
  check "$name names the locked file" contains "$err" "$shown: Datei ist gesperrt, sie wird gerade geändert. Bitte später noch einmal versuchen."
  check "$name changes nothing" unchanged
}
refused "structure append" "$S" structure append NEU:3
refused "structure rename" "$S" structure rename ALTER JAHRE
refused "create of the study's second file" "$F/studie.dt2" create
refused "settings" "$S" settings --alpha-a 0.01
refused "group set" "$S" group 5 set "GESCHL : 2"
refused "group delete" "$S" group 3 delete
refused "combine" "$S" combine 1 2 5 --or
refused "class set" "$S" class 20 set 10 20 30
refused "enter" "$S" enter 3 ALTER=50
refused "delete" --yes "$S" delete 2
refused "sort" "$S" sort ALTER
refused "manip" "$S" manip "$DATA/manip/alle.bf1"

# Readers are not held up by a writer: they see the file as it stands.
readers() {
  local name=$1
  shift
  held "$@"
  check "$name runs while the study is locked" test "$status" -eq 0
}
readers "structure listing" "$S" structure
readers "settings shown" "$S" settings
readers "group show" "$S" group 3 show
readers "members" "$S" members 3
readers "class show" "$S" class 3 show
readers "record" "$S" record 2
readers "checks" "$S" checks
readers "manip --check" "$S" manip "$DATA/manip/alle.bf1" --check
readers "analyse" "$S" analyse 11 --vars1 ALTER --groups1 1,2
check "and change nothing" unchanged

# What holds the lock is named when its lock file says so (a batch run writes its process id and
# command there while it holds the lock).
printf '4711\nveltrix-batch sort\n' >"$F/studie.lck"
held "$S" enter 3 ALTER=50
check "the holder is named" contains "$err" "studie.dt1: Datei ist gesperrt, sie wird gerade geändert (veltrix-batch sort, Prozess 4711)."
check "and nothing changed" unchanged
: >"$F/studie.lck"

# Another study in the same folder is free.
cp "$S" "$F/andere.dt1"
cp "$F/studie.prm" "$F/andere.prm"
out=$(flock --nonblock "$F/studie.lck" "$BATCH" "$F/andere.dt1" sort ALTER 2>"$WORK/stderr")
status=$?
err=$(cat "$WORK/stderr")
check "another study's writer is not held up" test "$status" -eq 0

# A statistics file reached through a link is locked at its end too: the data are written there.
mkdir -p "$WORK/links"
ln -s "$S" "$WORK/links/verweis.dt1"
cp "$F/studie.prm" "$WORK/links/verweis.prm"
held "$WORK/links/verweis.dt1" sort ALTER
check "a writer through a link is refused" test "$status" -eq 2
check "it names the name it was given" contains "$err" "verweis.dt1: Datei ist gesperrt"
check "the file at the link's end is unchanged" unchanged

# The temporary files a killed writer left (as large as the data) go with the next writer of the study,
# which holds the lock; names that only look alike, another study's files, and readers leave them.
stale=("studie.\$\$e-K3X0QZ7A" "studie.\$\$b-00000000" "studie.pr\$-ABCDEFGH" "studie.so\$-Z9Z9Z9Z9")
kept=("studie.\$\$e-k3x0qz7a" "studie.\$\$e-K3X0QZ7" "andere.\$\$e-K3X0QZ7A" "studie.dt1.bak")
for name in "${stale[@]}" "${kept[@]}"; do printf 'left\r\n' >"$F/$name"; done
run "$S" record 2
check "a reader leaves what a killed writer left" test -e "$F/${stale[0]}"
held "$S" enter 3 ALTER=51
check "a refused writer leaves it too" test -e "$F/${stale[0]}"
# Once the lock is free again, the same commands run.
run "$S" enter 3 ALTER=50
for name in "${stale[@]}"; do check "the next writer removes $name" test ! -e "$F/$name"; done
for name in "${kept[@]}"; do check "it keeps $name" test -e "$F/$name"; done
check "enter runs once the lock is free" test "$status" -eq 0
run "$S" sort ALTER
check "sort runs once the lock is free" test "$status" -eq 0
check "the lock file is left empty" test -f "$F/studie.lck" -a ! -s "$F/studie.lck"

finish
