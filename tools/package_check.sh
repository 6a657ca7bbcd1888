#!/usr/bin/env bash
# The Debian package tried as a user would: a fresh clean Debian chroot (tools/debian_chroot.sh), the
# package installed there with dpkg -i, used from unrelated folders (console book move, man page,
# a game under xboard, a game under cutechess-cli over UCI), then removed with dpkg -r
# (tools/package_check_steps.sh). Prints the evidence and a summary; the log is build-pkg/package-check.log.
#
#   tools/package_check.sh [PACKAGE.deb]      (default: the newest build-pkg/keldra_*.deb; make deb)
#
# Needs root. cutechess-cli is copied into the chroot from where tools/cutechess_cli.sh finds it
# ($CUTECHESS_CLI, the PATH, or a build from $CUTECHESS_SOURCE); without it that game is skipped. The chroot
# gets the Qt 6 core library it needs from the Debian mirror. The checks run in private mount, pid
# and network namespaces: nothing the check starts outlives it, and it reaches no network.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
check_root="$root/build-pkg/check-root"
log="$root/build-pkg/package-check.log"
deb=${1:-$(ls -t "$root"/build-pkg/keldra_*.deb 2>/dev/null | head -n 1)}
cutechess=$(bash "$root/tools/cutechess_cli.sh" || true)

[ "$(id -u)" -eq 0 ] || { echo "package-check: needs root (chroot, namespaces)" >&2; exit 2; }
[ -f "$deb" ] || { echo "package-check: no package; make deb" >&2; exit 2; }
start=$SECONDS

echo "package-check: $(basename "$deb") in a clean chroot at $check_root"
"$root/tools/debian_chroot.sh" "$check_root"
mkdir -p "$check_root/tmp/check"
cp "$deb" "$check_root/tmp/check/"
cp "$root/tools/package_check_steps.sh" "$check_root/tmp/check/"
if [ -n "$cutechess" ] && [ -x "$cutechess" ]; then
  cp "$cutechess" "$check_root/usr/local/bin/cutechess-cli"
  echo "package-check: cutechess-cli from $cutechess"
fi
echo "package-check: chroot ready after $((SECONDS - start)) s"

status=0
unshare --mount --pid --net --fork sh -c '
  mount -t proc proc "$1/proc"
  exec chroot "$1" /bin/bash /tmp/check/package_check_steps.sh "/tmp/check/$2"' \
  sh "$check_root" "$(basename "$deb")" 2>&1 | tee "$log" || status=$?
echo
echo "package-check: $((SECONDS - start)) s in all (exit $status); log $log"
exit "$status"
