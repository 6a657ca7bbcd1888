#!/usr/bin/env bash
# A clean Debian system for trying the package as a user would: unpacks a fresh copy into DIR.
#
#   tools/debian_chroot.sh [--rebuild] DIR
#
# The first run makes the base image build-pkg/debian-base.tar: a minimal system (debootstrap
# minbase) of this machine's Debian release from this machine's Debian mirror, with the programs a
# user runs beside the engine (xboard, Xvfb, Fairy-Max, man-db, and the Qt 6 core library that
# cutechess-cli needs) and a normal user "player". Nothing of Keldra is in it. Later runs reuse the
# image (about 55 s to make, a few seconds to unpack); --rebuild makes it again. Needs root.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
image="$root/build-pkg/debian-base.tar"
peers=(xboard xvfb fairymax man-db libqt6core6)
rebuild=0
target=""

while [ $# -gt 0 ]; do
  case "$1" in
    --rebuild) rebuild=1 ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "debian_chroot.sh: unknown argument $1" >&2; exit 2 ;;
    *) target=$1 ;;
  esac
  shift
done
[ -n "$target" ] || { echo "debian_chroot.sh: name the folder to unpack into" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "debian_chroot.sh: needs root (debootstrap, chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "debian_chroot.sh: apt-get install debootstrap" >&2; exit 2; }

# This machine's Debian release name.
codename() {
  . /etc/os-release
  echo "${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}"
}

# The first source of this machine's apt configuration that carries the release itself (one-line
# "deb URL SUITE" entries and deb822 .sources paragraphs alike).
host_mirror() {
  local suite=$1
  {
    [ -f /etc/apt/sources.list ] &&
      sed 's/\[[^]]*\]//' /etc/apt/sources.list | awk -v s="$suite" '$1 == "deb" && $3 == s { print $2 }'
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk -v s="$suite" '
        function flush() { if (has && uri != "") print uri; uri = ""; has = 0 }
        /^[ \t]*$/ { flush(); next }
        $1 == "URIs:" { uri = $2 }
        $1 == "Suites:" { for (i = 2; i <= NF; i++) if ($i == s) has = 1 }
        END { flush() }' "$f"
    done
  } | head -n 1
}

# Makes the base image in a scratch folder beside it.
make_image() {
  local suite mirror scratch
  suite=$(codename)
  mirror=$(host_mirror "$suite")
  [ -n "$mirror" ] || { echo "debian_chroot.sh: no Debian source for $suite in /etc/apt" >&2; exit 1; }
  scratch="$root/build-pkg/debian-base.tmp"
  rm -rf "$scratch"
  mkdir -p "$scratch"
  echo "debian_chroot.sh: debootstrap $suite from $mirror" >&2
  debootstrap --variant=minbase "$suite" "$scratch" "$mirror" >"$root/build-pkg/debootstrap.log" 2>&1 ||
    { tail -20 "$root/build-pkg/debootstrap.log" >&2; exit 1; }
  echo "debian_chroot.sh: installing ${peers[*]}" >&2
  # A private mount namespace: the /proc mounted for apt vanishes with it.
  unshare --mount --fork sh -c '
    mount -t proc proc "$1/proc"
    chroot "$1" sh -c "
      export DEBIAN_FRONTEND=noninteractive
      apt-get update -qq &&
      apt-get install -y -qq --no-install-recommends $2 >/dev/null &&
      apt-get clean &&
      useradd --create-home --shell /bin/bash player"' sh "$scratch" "${peers[*]}"
  tar --numeric-owner -C "$scratch" -cpf "$image.tmp" .
  mv "$image.tmp" "$image"
  rm -rf "$scratch"
}

mkdir -p "$root/build-pkg" "$target"
target=$(cd "$target" && pwd)
# The folder is emptied as root: only a folder under build-pkg/ with nothing mounted in it.
case "$target" in
  "$root"/build-pkg/?*) ;;
  *) echo "debian_chroot.sh: $target is not a folder under $root/build-pkg/" >&2; exit 2 ;;
esac
if awk '{ print $2 }' /proc/mounts | grep -q "^$target/"; then
  echo "debian_chroot.sh: something is mounted under $target" >&2
  exit 1
fi
if [ "$rebuild" -eq 1 ] || [ ! -f "$image" ]; then make_image; fi
rm -rf "$target"
mkdir -p "$target"
tar --numeric-owner -C "$target" -xpf "$image"
