#!/usr/bin/env bash
# Kills veltrix-batch at random moments while it changes a statistics file of 100,000 records, and
# checks after every kill that nothing was lost:
#   - the statistics file is the old one or the new one (the bytes an uninterrupted run gives), whole;
#   - the backup (".db1") is whole: the backup from before the command or the old statistics file,
#     and the old statistics file whenever the new one is in place;
#   - the next run is right: after "old" the command run again gives the new file and the old one as
#     its backup; after "new" the file reads (record N) without a message and the next writer (a
#     settings change) runs;
#   - the temporary files the killed run left ("strays": its new file, backup copy, runs) are gone
#     once the next writer of the study took its lock.
# Commands: enter (a value on line 2 makes record 50,000 one line longer), delete (record 50,000),
# sort (by ALTER) and the manipulation run (a value on line 2 of every record).
# Each is killed KILLS times (default 100) after a delay drawn uniformly from 0 to 1.2 times the
# time of an uninterrupted run. Prints, per command, how the kills ended and the failures; exit
# status 1 when any check failed. Takes a few minutes with a Release build:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build-release veltrix-batch
#   bench/kill_test.sh build-release/veltrix-batch [KILLS] [--end-mark]
# With --end-mark the file ends in the Ctrl-Z that data entry writes after the last line.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BATCH=$(realpath "${1:-$ROOT/build-release/veltrix-batch}")
KILLS=${2:-100}
END_MARK=${3:-}
RECORDS=100000
[ -x "$BATCH" ] || { echo "no veltrix-batch at $BATCH" >&2; exit 1; }
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
S=$W/k.dt1
B=$W/k.db1

# The study: the sample's structure with a text variable BEM> on line 2 (positions 90..99), and
# 100,000 one-line records cycled from the sample's records.
awk -v n=$RECORDS 'BEGIN { RS = "\r\n" } { line[NR] = $0 } END {
  for (i = 0; i < n; ++i) printf "%s\r\n", line[i % NR + 1] }' "$ROOT/data/studie.dt1" >"$W/old"
[ "$END_MARK" = --end-mark ] && printf '\032' >>"$W/old"
cp "$W/old" "$S"
cp "$ROOT/data/studie.prm" "$W/k.prm"
"$BATCH" --yes "$S" structure define 'BEM>:90:10' >/dev/null || { echo "could not define BEM>" >&2; exit 1; }
head -n 10000 "$W/old" >"$W/previous-backup"  # a whole, older backup: the first 10,000 records
cmp -s "$W/previous-backup" "$W/old" && { echo "the older backup must differ from the file" >&2; exit 1; }
printf '[80.5] = [ALTER]\r\n' >"$W/line2.bf1"
[ "$(tr -cd '\n' <"$W/old" | wc -c)" -eq $RECORDS ] || { echo "could not build the file" >&2; exit 1; }

restore() {
  cp "$W/old" "$S"
  cp "$W/previous-backup" "$B"
  find "$W" -maxdepth 1 -name 'k.*-*' -delete
  rm -f "$W/k.\$\$\$"
}

now() { date +%s.%N; }

status=0
printf '%-8s %6s %6s %6s %8s %8s %10s\n' command kills old new failed strays "run (s)"
for name in ${ONLY:-enter delete sort manip}; do
  # The arguments as veltrix-batch takes them (--yes before the file name).
  case $name in
    enter) args=("$S" enter 50000 'BEM>=abc') ;;
    delete) args=(--yes "$S" delete 50000) ;;
    sort) args=("$S" sort ALTER) ;;
    manip) args=("$S" manip "$W/line2.bf1") ;;
  esac
  run_cmd() { "$BATCH" "${args[@]}"; }
  restore
  start=$(now)
  run_cmd >/dev/null 2>"$W/err" || { echo "$name: the uninterrupted run failed: $(cat "$W/err")" >&2; exit 1; }
  seconds=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')
  cp "$S" "$W/new"
  cmp -s "$W/new" "$W/old" && { echo "$name changed nothing" >&2; exit 1; }
  old=0 new=0 failed=0 strays=0
  for ((i = 1; i <= KILLS; ++i)); do
    restore
    delay=$(awk -v s="$seconds" -v r="$RANDOM$RANDOM" 'BEGIN { srand(r); printf "%.4f", rand() * s * 1.2 }')
    # Started directly, so that the kill reaches veltrix-batch itself and not a shell around it.
    "$BATCH" "${args[@]}" >/dev/null 2>&1 &
    pid=$!
    sleep "$delay"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    why=""
    if cmp -s "$S" "$W/old"; then
      state=old
    elif cmp -s "$S" "$W/new"; then
      state=new
    else
      state=broken
      why="the statistics file is neither the old nor the new one ($(stat -c %s "$S") bytes)"
    fi
    if [ ! -f "$B" ]; then
      why="$why; the backup is gone"
    elif [ $state = new ] && ! cmp -s "$B" "$W/old"; then
      why="$why; the new file is in place but the backup is not the old one"
    elif ! cmp -s "$B" "$W/old" && ! cmp -s "$B" "$W/previous-backup"; then
      why="$why; the backup is not whole ($(stat -c %s "$B") bytes)"
    fi
    strays=$((strays + $(find "$W" -maxdepth 1 \( -name 'k.*-*' -o -name 'k.$$$' \) | wc -l)))
    [ $state = new ] && { "$BATCH" "$S" settings --alpha-a 0.05 >/dev/null 2>"$W/err" || why="$why; the next writer failed: $(cat "$W/err")"; }
    if [ $state = old ]; then
      if ! run_cmd >/dev/null 2>"$W/err"; then
        why="$why; the next run failed: $(cat "$W/err")"
      elif ! cmp -s "$S" "$W/new" || ! cmp -s "$B" "$W/old"; then
        why="$why; the next run gave a wrong file or backup"
      fi
    elif [ $state = new ]; then
      if ! "$BATCH" "$S" record 50000 >/dev/null 2>"$W/err" || [ -s "$W/err" ] || ! cmp -s "$S" "$W/new"; then
        why="$why; the new file does not read: $(cat "$W/err")"
      fi
    fi
    left=$(find "$W" -maxdepth 1 -name 'k.*-????????' -printf '%f ')
    [ -z "$left" ] || why="$why; temporary files of the killed run are left after the next writer: $left"
    case $state in old) old=$((old + 1)) ;; new) new=$((new + 1)) ;; esac
    if [ -n "$why" ]; then
      failed=$((failed + 1))
      status=1
      echo "$name, kill $i after $delay s: ${why#; }" >&2
    fi
  done
  printf '%-8s %6d %6d %6d %8d %8d %10.3f\n' "$name" "$KILLS" "$old" "$new" "$failed" "$strays" "$seconds"
done
exit $status
