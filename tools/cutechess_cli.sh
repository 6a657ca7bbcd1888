#!/usr/bin/env bash
# Finds cutechess-cli, the command-line tournament manager of Cute Chess, and prints its path on
# the last line of its output. In this order:
#   1. $CUTECHESS_CLI, when set;
#   2. cutechess-cli on the PATH;
#   3. a build from the Cute Chess source archive named by $CUTECHESS_SOURCE (a release's
#      cutechess-VERSION.tar.gz), made once into $CUTECHESS_BUILD_DIR, by default a folder named
#      after the archive in the user's cache folder (${XDG_CACHE_HOME:-$HOME/.cache}/cutechess-VERSION),
#      and taken from there as long as the program is in it.
# Without any of them it says in one line how to provide it and exits with status 1.
#
# The build installs what it needs from Debian when it is missing (Qt 6 base and svg, OpenGL
# headers, CMake, a compiler), as root or through sudo, or prints the apt-get line to run; it takes
# a few minutes. Its output goes to standard error.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/debian_packages.sh"

RELEASES=https://github.com/cutechess/cutechess/releases
BUILD_PACKAGES=(g++ cmake make qt6-base-dev qt6-svg-dev libgl-dev)

# Says how to provide the program, and fails.
not_found() {
  echo "cutechess-cli not found: set CUTECHESS_CLI to the program, put cutechess-cli on the PATH, or set CUTECHESS_SOURCE to a source archive of a Cute Chess release ($RELEASES) to build it once into CUTECHESS_BUILD_DIR (default ${XDG_CACHE_HOME:-\$HOME/.cache}/cutechess-VERSION)${1:+ ($1)}" >&2
  exit 1
}

# Builds cutechess-cli from the archive $1 into the folder $2.
build() {
  local archive=$1 folder=$2
  install_missing_packages "building cutechess-cli" "${BUILD_PACKAGES[@]}" || exit 1
  echo "cutechess_cli.sh: building cutechess-cli from $archive in $folder" >&2
  rm -rf "$folder"
  mkdir -p "$folder"
  tar -xzf "$archive" -C "$folder" --strip-components=1
  cmake -S "$folder" -B "$folder/build" -DCMAKE_BUILD_TYPE=Release -DWITH_TESTS=OFF >&2
  cmake --build "$folder/build" --target cli -j "$(nproc)" >&2
}

if [ -n "${CUTECHESS_CLI:-}" ]; then
  [ -x "$CUTECHESS_CLI" ] || not_found "CUTECHESS_CLI=$CUTECHESS_CLI is no program"
  echo "$CUTECHESS_CLI"
  exit 0
fi
if found=$(command -v cutechess-cli); then
  echo "$found"
  exit 0
fi
[ -n "${CUTECHESS_SOURCE:-}" ] || not_found
[ -f "$CUTECHESS_SOURCE" ] || not_found "CUTECHESS_SOURCE=$CUTECHESS_SOURCE is no file"
archive=$(cd "$(dirname "$CUTECHESS_SOURCE")" && pwd)/$(basename "$CUTECHESS_SOURCE")
release=$(basename "$archive")
release=${release%.tar.gz}
release=${release%.tgz}
cache=${XDG_CACHE_HOME:-${HOME:?neither XDG_CACHE_HOME nor HOME is set}/.cache}
folder=${CUTECHESS_BUILD_DIR:-$cache/$release}
program=$folder/build/cutechess-cli
[ -x "$program" ] || build "$archive" "$folder"
[ -x "$program" ] || not_found "the build in $folder made no program"
echo "$program"
