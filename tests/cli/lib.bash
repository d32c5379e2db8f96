# Helpers for the end-to-end tests of veltrix-batch. Source it; call `check` for each case and
# `finish` at the end (exit status 1 when any case failed).
BATCH=${1:?path of veltrix-batch}
DATA=${2:?path of tests/data}
ROOT=${3:?path of the source tree}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
passes=0

# run ARGS...: runs the batch program, leaving $out, $err and $status.
run() {
  out=$("$BATCH" "$@" 2>"$WORK/stderr")
  status=$?
  err=$(cat "$WORK/stderr")
}

# check NAME CONDITION...: evaluates the condition (a test command), reports it.
check() {
  local name=$1
  shift
  if "$@"; then
    passes=$((passes + 1))
  else
    failures=$((failures + 1))
    echo "FAIL: $name"
    echo "  status=$status"
    echo "  stdout: ${out:0:400}"
    echo "  stderr: ${err:0:400}"
  fi
}

contains() { [[ "$1" == *"$2"* ]]; }

# The time stamp of a protocol page, masked for comparing with committed protocol files.
masked() { sed -E 's/-- [0-9]{2}\.[0-9]{2}\.[0-9]{4} [0-9]{2}:[0-9]{2} -/-- TT.MM.JJJJ HH:MM -/'; }

# expect_protocol NAME ARGS...: "analyse ARGS" on $STUDY prints what $DATA/analyse/NAME.txt holds.
expect_protocol() {
  local name=$1
  shift
  run "$STUDY" analyse "$@"
  check "$name runs" test "$status" -eq 0
  check "$name matches $name.txt" diff <(printf "%s\n" "$out" | masked) <(printf "%s\n" "$(cat "$DATA/analyse/$name.txt")")
}

finish() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
}
