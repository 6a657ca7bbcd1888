#!/bin/sh
# The two commands of a fresh machine: install what is missing, then build.
#
#   sh tools/setup.sh run    what the build needs (a C++ compiler, CMake, make), then `make run`
#   sh tools/setup.sh test   that and what the tests need (GoogleTest, Python 3, valgrind,
#                            Fairy-Stockfish, Fairy-Max), then `make test`
#
# On Debian 12 or later it installs the missing packages with apt-get, as root or through sudo;
# without either it prints the apt-get line to run and stops. Where there is no apt-get it checks
# for the programs and, when one is missing, names what is needed and stops.
set -eu
cd "$(dirname "$0")/.."
. tools/debian_packages.sh

BUILD_PACKAGES="g++ cmake make"
TEST_PACKAGES="libgtest-dev python3 valgrind fairy-stockfish fairymax"
BUILD_NEEDS="a C++20 compiler (GCC 10, Clang 12 or later), CMake 3.20 or later, make"
TEST_NEEDS="GoogleTest, Python 3, valgrind, Fairy-Stockfish and Fairy-Max (in /usr/games or on the PATH)"

# Whether a program is on the PATH or among the games.
have_program() {
  command -v "$1" >/dev/null 2>&1 || [ -x "/usr/games/$1" ]
}

# Without apt-get: whether the named programs are all there (GoogleTest is left to CMake to find).
have_programs() {
  for program in "$@"; do
    have_program "$program" || return 1
  done
}

case "${1:-}" in
  run)
    packages=$BUILD_PACKAGES
    programs="c++ cmake make"
    needs=$BUILD_NEEDS ;;
  test)
    packages="$BUILD_PACKAGES $TEST_PACKAGES"
    programs="c++ cmake make python3 valgrind fairy-stockfish fairymax"
    needs="$BUILD_NEEDS; for the tests $TEST_NEEDS" ;;
  *)
    echo "usage: sh tools/setup.sh run|test" >&2
    exit 2 ;;
esac

if command -v apt-get >/dev/null 2>&1 && command -v dpkg-query >/dev/null 2>&1; then
  # shellcheck disable=SC2086  # the package lists are words
  install_missing_packages "make $1" $packages || exit 1
elif ! have_programs $programs; then
  echo "make $1 needs $needs; install them, then run this command again" >&2
  exit 1
fi
exec make "$1"
