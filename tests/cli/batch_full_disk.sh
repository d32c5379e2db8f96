# A full disk under a batch run: "Zu wenig Speicherplatz. Diskette wechseln!" for the backup of data
# entry cannot be answered by changing the disk, so `--yes` must not make it ask for ever; the command
# ends with the message, exit 2, and the files as they were.
#
# The full disk is a small tmpfs mounted in a mount namespace of the test's own (unshare; as root
# directly, otherwise in a user namespace). Where no namespace can be made the test says so and exits
# 77, which CTest shows as skipped, never as passed. The copy loop itself is also tested without a
# namespace (FileObjectsTest.CopyWithoutAPersonToChangeTheDiskFailsAtOnce).
if [ -z "${VELTRIX_IN_NAMESPACE:-}" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    namespace=(unshare --mount --propagation private)
  else
    namespace=(unshare --user --map-root-user --mount --propagation private)
  fi
  if ! probe=$("${namespace[@]}" true 2>&1); then
    echo "SKIPPED: no mount namespace for the full-disk test (${namespace[*]}: $probe)"
    exit 77
  fi
  exec env VELTRIX_IN_NAMESPACE=1 "${namespace[@]}" bash "$0" "$@"
fi
source "$(dirname "$0")/lib.bash"
DISK=$WORK/disk
mkdir -p "$DISK"
if ! mount -t tmpfs -o size=64k tmpfs "$DISK"; then
  echo "SKIPPED: a tmpfs cannot be mounted in this namespace"
  exit 77
fi
trap 'umount "$DISK" 2>/dev/null; rm -rf "$WORK"' EXIT
S=$DISK/studie.dt1
cp "$ROOT/data/studie.dt1" "$S"
cp "$ROOT/data/studie.prm" "$DISK/studie.prm"
# Fill what is left, so that no backup of the 24000-byte statistics file fits.
dd if=/dev/zero of="$DISK/fill" bs=4096 2>/dev/null
check "the disk is full" test "$(df --output=avail -B1 "$DISK" | tail -1)" -lt 24000

for command in "delete 2" "enter 3 ALTER=50"; do
  # shellcheck disable=SC2086 # the command's words
  out=$(timeout 60 "$BATCH" --yes "$S" $command 2>"$WORK/stderr")
  status=$?
  err=$(cat "$WORK/stderr")
  check "$command ends instead of asking for ever" test "$status" -ne 124
  check "$command fails" test "$status" -eq 2
  check "$command says the disk is full" contains "$err" "Zu wenig Speicherplatz. Diskette wechseln!"
  check "$command says so once" test "$(grep -c "Speicherplatz" <<<"$err")" -eq 1
  check "$command leaves the file as it was" cmp -s "$S" "$ROOT/data/studie.dt1"
  check "$command leaves no backup" test ! -e "$DISK/studie.db1"
done

finish
