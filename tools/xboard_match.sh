#!/usr/bin/env bash
# Two games of Keldra against Fairy-Max refereed by the xboard program, run headless on a
# private X server; prints the PGN it writes.
#
#   tools/xboard_match.sh [--books [DIR]] [--out FILE] [--timeout SECONDS]
#
# Keldra is the first engine (white in game 1, black in game 2), each side has 1 minute for
# the game.  Keldra runs in an empty directory (no opening book) unless --books is given.
# The whole run is cut off after --timeout seconds (default 600): xboard never notices an
# engine that died and would otherwise wait forever.  Only processes this script started
# (Xvfb, xboard and the engines xboard started) are ever stopped.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
keldra="$root/build/keldra"
# The peers' paths come from the tools' one lookup; it also says what to install when one is missing.
{ read -r fairymax; read -r xboard_bin; read -r xvfb_bin; } < <(PYTHONPATH="$root/tools" python3 -m keldra_tools.peers fairymax xboard Xvfb)
book_dir=""
out=""
limit=600

while [ $# -gt 0 ]; do
  case "$1" in
    --books)
      if [ $# -gt 1 ] && [ "${2#--}" = "$2" ]; then book_dir=$2; shift; else book_dir="$root/books"; fi ;;
    --out) out=$2; shift ;;
    --timeout) limit=$2; shift ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "xboard_match.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

for f in "$keldra" "$fairymax" "$xboard_bin" "$xvfb_bin"; do
  [ -x "$f" ] || { echo "xboard_match.sh: $f is missing (make build; apt-get install xboard xvfb fairymax)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/keldra-xboard-match.XXXXXX)
[ -n "$out" ] || out="$work/match.pgn"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
engine_dir=${book_dir:-$work/engine}
mkdir -p "$work/home" "$work/engine"
engine_dir=$(cd "$engine_dir" && pwd)

xvfb_pid=""
xboard_pid=""

# Stops xboard's engines (its children, found by parent id), xboard, then our X server.
cleanup() {
  local kids=""
  if [ -n "$xboard_pid" ] && kill -0 "$xboard_pid" 2>/dev/null; then
    kids=$(pgrep -P "$xboard_pid" || true)
    kill "$xboard_pid" 2>/dev/null || true
  fi
  for pid in $kids; do kill "$pid" 2>/dev/null || true; done
  sleep 0.5
  for pid in $kids $xboard_pid; do kill -9 "$pid" 2>/dev/null || true; done
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A display number nobody uses.
display=""
for n in $(seq 99 160); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "xboard_match.sh: no free X display" >&2; exit 1; }

"$xvfb_bin" ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "xboard_match.sh: Xvfb failed:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done

echo "xboard referees Keldra vs Fairy-Max, 2 games, 1 minute each (display :$display, log $work/xboard.log)"
# xboard reads and rewrites ~/.xboardrc: it gets an empty home of its own.  Fairy-Max fails on
# the "computer" command xboard sends before each game, so neither engine is sent one.
HOME="$work/home" DISPLAY=":$display" "$xboard_bin" \
  -noGUI -xexit -saveSettingsOnExit false \
  -variant gothic \
  -fcp "$keldra" -fd "$engine_dir" -fn Keldra -firstComputerString "" \
  -scp "$fairymax" -sd "$work" -sn Fairy-Max -secondComputerString "" \
  -mm -mg 2 -tc 1 -inc 0 -autoflag \
  -sgf "$out" -debug -nameOfDebugFile "$work/xboard.log" \
  >"$work/xboard.out" 2>&1 &
xboard_pid=$!

deadline=$((SECONDS + limit))
while kill -0 "$xboard_pid" 2>/dev/null; do
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "xboard_match.sh: still running after $limit s; stopping it (see $work/xboard.log)" >&2
    exit 1
  fi
  sleep 1
done
status=0
wait "$xboard_pid" || status=$?
xboard_pid=""

if [ ! -s "$out" ]; then
  echo "xboard_match.sh: xboard (exit $status) wrote no PGN; its output:" >&2
  cat "$work/xboard.out" >&2
  exit 1
fi
echo
cat "$out"
echo
echo "PGN written to $out"
grep -E '^\[Result ' "$out" | sed 's/^/  /'
