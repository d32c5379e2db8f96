#!/usr/bin/env bash
# Runs ./test.sh in a brand-new Debian 12 root, to show that neither the build nor the tests depend on
# anything this machine already has: debootstrap (installed when missing) builds the root from the
# package mirror this machine's apt uses, the committed tree (HEAD; uncommitted changes stay out) is
# cloned into it, and ./test.sh runs there as root in a chroot, with /proc, /sys, /dev, /dev/pts and
# /dev/shm mounted for the run and unmounted afterwards whatever happens.
#
#   sudo scripts/clean_room.sh [--keep] [DIR]
#
# DIR (default: a new folder under /var/tmp) receives the root (DIR/root) and the log of the whole run
# (DIR/clean_room.log). The root is removed at the end unless --keep is given; the log stays.
# MIRROR=URL takes another Debian mirror. Needs root (debootstrap, chroot, mounts) and about 4 GB.
set -euo pipefail

keep=
dir=
for arg in "$@"; do
  case "$arg" in
    --keep) keep=1 ;;
    -*) echo "usage: scripts/clean_room.sh [--keep] [DIR]" >&2; exit 2 ;;
    *) dir=$arg ;;
  esac
done
if [ "$(id -u)" -ne 0 ]; then
  echo "clean_room: needs root (debootstrap, chroot and mounts): sudo scripts/clean_room.sh" >&2
  exit 2
fi

source_tree=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$source_tree" rev-parse HEAD)
[ -n "$dir" ] || dir=$(mktemp -d /var/tmp/veltrix-clean-room.XXXXXX)
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
root=$dir/root
log=$dir/clean_room.log
if [ -e "$root" ]; then
  echo "clean_room: $root exists already; give a new folder" >&2
  exit 2
fi
: >"$log"

started=$(date +%s)
# say TEXT: the text on the terminal and in the log, with the minutes since the start.
say() {
  local line
  line=$(printf '[%3d min] %s' $((($(date +%s) - started) / 60)) "$*")
  echo "$line"
  echo "$line" >>"$log"
}

# ---- the mounts of the chroot, undone on every way out; the root is only removed once none is left
mounted=()
mounts_left() { findmnt -rn -o TARGET | grep -F "$root/" || true; }
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null || true
  done
  mounted=()
}
cleanup() {
  unmount_all
  local left
  left=$(mounts_left)
  if [ -n "$left" ]; then
    say "still mounted, so $root is kept (unmount by hand): $left"
  elif [ -z "$keep" ] && [ -d "$root" ]; then
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mount_in_root() { # mount_in_root TARGET MOUNT-ARGUMENTS...
  local target=$root$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}

say "clean room for commit $commit in $dir"

# ---- debootstrap from the mirror apt uses here
if ! command -v debootstrap >/dev/null; then
  say "installing debootstrap"
  apt-get update -qq >>"$log" 2>&1
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >>"$log" 2>&1
fi
# mirror_of RELEASE: the URL apt takes that release's main component from.
mirror_of() {
  apt-get indextargets --format '$(RELEASE) $(COMPONENT) $(REPO_URI)' 'Created-By: Packages' 2>/dev/null |
    awk -v release="$1" '$1 == release && $2 == "main" { print $3; exit }'
}
mirror=${MIRROR:-$(mirror_of bookworm)}
if [ -z "$mirror" ]; then
  echo "clean_room: apt here knows no mirror for Debian 12 (bookworm); set MIRROR=URL" >&2
  exit 1
fi
security=$(mirror_of bookworm-security)

say "debootstrap bookworm from $mirror"
if ! debootstrap bookworm "$root" "$mirror" >>"$log" 2>&1; then
  say "debootstrap failed; see $log"
  exit 1
fi
{
  echo "deb $mirror bookworm main"
  echo "deb $mirror bookworm-updates main"
  [ -z "$security" ] || echo "deb $security bookworm-security main"
} >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"

# ---- the committed tree
say "cloning the committed tree into /src/veltrix"
git clone --quiet --no-hardlinks --no-checkout "$source_tree" "$root/src/veltrix" >>"$log" 2>&1
git -C "$root/src/veltrix" checkout --quiet --detach "$commit" >>"$log" 2>&1

# ---- ./test.sh in the chroot, with a clean environment
mount_in_root /proc -t proc proc
mount_in_root /sys -t sysfs sysfs
mount_in_root /dev --bind /dev
mount_in_root /dev/pts --bind /dev/pts
mount_in_root /dev/shm -t tmpfs tmpfs
say "running ./test.sh in the chroot (setup, format and layer checks, two builds, the tests); output in $log"
test_started=$(date +%s)
status=0
chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash -c 'cd /src/veltrix && ./test.sh' >>"$log" 2>&1 || status=$?
test_minutes=$((($(date +%s) - test_started) / 60))

summary=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$log" | tail -1 || true)
install_way=$(grep -h '^install test as' "$root/src/veltrix/build/Testing/Temporary/LastTest.log" 2>/dev/null | head -1 || true)
say "./test.sh took $test_minutes min: ${summary:-no test summary (it stopped before the tests)}"
[ -z "$install_way" ] || say "the install test ran this way: $install_way"
if [ "$status" -eq 0 ]; then
  say "PASSED: ./test.sh passes in a fresh Debian 12 root; the log is $log"
else
  say "FAILED: ./test.sh ended with status $status in a fresh Debian 12 root; the log is $log"
fi
[ -z "$keep" ] || say "the root is kept in $root"
exit "$status"
