#!/usr/bin/env bash
# The steps of the package check, run as root inside the clean chroot that tools/package_check.sh
# prepares: install the package, use it as the user "player" from folders that have nothing to do
# with it (console, man page, xboard's engine list and a game under xboard, a game under
# cutechess-cli), remove it, and check that nothing of it is left. Prints each step with its evidence; exits 1 when a step fails.
#
#   package_check_steps.sh PACKAGE.deb
set -uo pipefail

deb=$1
data_dir=/usr/share/games/keldra
white_book=$data_dir/book_ambrel_white.txt
engine_file=/usr/share/games/plugins/xboard/keldra.eng
player_home=~player
missing_book="Warning: Opening book missing"
game_limit=600        # seconds a whole game may take under either interface
console_limit=60      # seconds for a console session
display=:1            # the chroot has a network namespace and a /tmp of its own
xboard_start=5        # seconds xboard is given to read its engine files before it is stopped
results=()
failed=0

# Announces a step.
step() {
  step_name=$1
  step_start=$SECONDS
  printf '\n== %s\n' "$step_name"
}

# Records the outcome of the current step: PASS, FAIL or SKIPPED, with a reason.
outcome() {
  local verdict=$1 reason=${2:-}
  results+=("$(printf '%-8s %-62s %4ss  %s' "$verdict" "$step_name" $((SECONDS - step_start)) "$reason")")
  echo "-> $verdict${reason:+: $reason}"
  [ "$verdict" != FAIL ] || failed=1
}

# Runs a command line in a login shell of the user "player" (the PATH a user has, /usr/games in it).
as_player() {
  su - player -c "$1"
}

# Every path of the file tree except the kernel's, temporary files, the package manager's own
# records and the user's home (where the games of the check are played).
file_tree() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp -o -path /home \
    -o -path /var/log -o -path /var/cache -o -path /var/lib/dpkg -o -path /var/lib/apt \) -prune \
    -o -print | sort
}

# Whether `move` begins a line of the installed white book.
is_book_first_move() {
  grep -q "^$1 " "$white_book"
}

file_tree >/tmp/tree-before-install

# Whether the package's Depends line names the package $1 (alone or with a version).
depends_on() {
  dpkg-query -W -f='${Depends}' keldra | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qxF "$1"
}

step "install with dpkg -i"
if ! dpkg -i "$deb"; then
  outcome FAIL "dpkg -i failed"
else
  dpkg-query -W -f='${Package} ${Version} ${Architecture}\nMaintainer: ${Maintainer}\nDepends: ${Depends}\nSuggests: ${Suggests}\n' keldra
  if depends_on libc6 && depends_on libstdc++6; then
    outcome PASS "Depends names libc6 and libstdc++6"
  else
    outcome FAIL "Depends does not name both libc6 and libstdc++6"
  fi
fi

step "files installed (dpkg -L keldra)"
dpkg -L keldra | tee /tmp/package-files
if [ -x /usr/games/keldra ] && [ -f "$white_book" ] && [ -f "$data_dir/book_ambrel_black.txt" ] &&
   [ -f /usr/share/man/man6/keldra.6.gz ] && [ -f /usr/share/doc/keldra/copyright ] && [ -f "$engine_file" ]; then
  outcome PASS
else
  outcome FAIL "program, books, man page, copyright or xboard engine file missing"
fi

step "keldra on the user's PATH"
found=$(as_player 'command -v keldra')
echo "player: command -v keldra -> $found"
[ "$found" = /usr/games/keldra ] && outcome PASS || outcome FAIL "not /usr/games/keldra"

step "book move from a foreign directory"
output=$(as_player "mkdir -p ~/elsewhere && cd ~/elsewhere && pwd && ls -A && printf 'on\nquit\n' | timeout $console_limit keldra")
echo "$output"
move=$(sed -n "s/.*Computer's move: \([a-j][0-9]*[a-j][0-9]*[nbrqac]*\).*/\1/p" <<<"$output" | head -n 1)
version=$(dpkg-query -W -f='${Version}' keldra)
if grep -qF "$missing_book" <<<"$output"; then
  outcome FAIL "the engine did not find its books"
elif [ -z "$move" ] || ! is_book_first_move "$move"; then
  outcome FAIL "first move '$move' does not begin a line of $white_book"
elif ! grep -q "^Keldra $version," <<<"$output"; then
  outcome FAIL "banner does not name version $version"
else
  outcome PASS "computer's first move $move begins $(grep -c "^$move " "$white_book") lines of $white_book"
fi

step "book lookup order: working directory, KELDRA_BOOK_DIR"
own=$(as_player "mkdir -p ~/own-book && cd ~/own-book && printf 'a2a3 \n' >book_ambrel_white.txt &&
  printf 'on\nquit\n' | timeout $console_limit keldra | grep 'move:'")
off=$(as_player "cd ~/elsewhere && printf 'quit\n' | KELDRA_BOOK_DIR=\$HOME/no-such-folder timeout $console_limit keldra | grep Warning")
echo "in a folder with its own white book (a2a3): $own"
echo "KELDRA_BOOK_DIR naming a folder without books: $off"
if grep -q "Computer's move: a2a3" <<<"$own" && [ "$off" = "$missing_book" ]; then
  outcome PASS
else
  outcome FAIL "the working directory's book or the override was not honoured"
fi

step "man keldra"
page=$(as_player 'MANWIDTH=80 man keldra 2>/tmp/man-warnings' | col -b)
sed -n '1,12p' <<<"$page"
echo "[...]"
sed -n '/^TIME CONTROL/,/^CONSOLE COMMANDS/p;/^OPENING BOOKS/,/^ENVIRONMENT/p' <<<"$page"
echo "[...]"
tail -n 1 <<<"$page"
found=$(as_player 'apropos gothic')
echo "player: apropos gothic -> $found"
if ! tr -s ' \t' ' ' <<<"$page" | grep -q "keldra - chess engine for gothic and capablanca chess" || ! grep -q "$data_dir" <<<"$page" || [ -s /tmp/man-warnings ]; then
  outcome FAIL "page missing, incomplete or with warnings: $(cat /tmp/man-warnings)"
elif ! grep -q '^keldra (6)' <<<"$found"; then
  outcome FAIL "apropos gothic does not find keldra"
else
  outcome PASS "$(wc -l <<<"$page") lines, no formatter warnings; apropos gothic finds it"
fi

mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

step "xboard lists Keldra in its engine list (from $engine_file)"
cat "$engine_file"
# xboard adds the engines of its plugin folder to the user's engine list when it starts, and keeps
# the list in the settings it saves when it is stopped.
as_player "rm -f ~/.xboardrc; DISPLAY=$display xboard -saveSettingsOnExit true >/dev/null 2>&1 &
  sleep $xboard_start; kill -TERM \$!; wait"
engines=$(sed -n '/^-firstChessProgramNames {/,/^}/p' "$player_home/.xboardrc" 2>/dev/null)
echo "player's ~/.xboardrc after a first start: $engines"
entry=$(sed -n 's/^-firstChessProgramNames {//; /keldra/p' <<<"$engines" | head -n 1)
if [ -n "$entry" ]; then
  outcome PASS "engine list entry '$entry', which xboard starts as -fcp $entry"
else
  entry=keldra
  outcome FAIL "no Keldra in the engine list"
fi

step "a game under xboard -fcp $entry, the engine list's entry (against Fairy-Max, headless)"
# Fairy-Max fails on the "computer" command xboard sends before a game, so neither engine gets one.
as_player "mkdir -p ~/xboard-game && cd ~/xboard-game && DISPLAY=$display timeout $game_limit \
  xboard -noGUI -xexit -saveSettingsOnExit false -variant gothic \
    -fcp $entry -fn Keldra -firstComputerString '' \
    -scp fairymax -sn Fairy-Max -secondComputerString '' \
    -mm -mg 1 -tc 1 -inc 0 -autoflag -sgf game.pgn -debug -nameOfDebugFile xboard.log >xboard.out 2>&1"
status=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
game=$player_home/xboard-game
[ -f "$game/game.pgn" ] && cat "$game/game.pgn"
result=$(sed -n 's/^\[Result "\(.*\)"\]/\1/p' "$game/game.pgn" 2>/dev/null)
xboard_move=$(sed -n 's/.*<first : move \([a-j0-9nbrqac]*\).*/\1/p' "$game/xboard.log" 2>/dev/null | head -n 1)
echo "xboard exit status $status; Keldra's first move (white) from its log: $xboard_move"
if [ "$status" -ne 0 ] || [ -z "$result" ] || [ "$result" = "*" ]; then
  outcome FAIL "no finished game (exit $status, result '$result'); see $game/xboard.out"
elif grep -q "<first : $missing_book" "$game/xboard.log"; then
  outcome FAIL "the engine xboard started did not find its books"
elif ! is_book_first_move "$xboard_move"; then
  outcome FAIL "Keldra's first move '$xboard_move' is not a book move"
else
  outcome PASS "result $result; Keldra opened with the book move $xboard_move"
fi

step "a game under cutechess-cli with cmd=keldra proto=uci"
if ! command -v cutechess-cli >/dev/null; then
  outcome SKIPPED "no cutechess-cli in the chroot (give CUTECHESS_CLI to make package-check)"
elif ! as_player "printf 'uci\nquit\n' | timeout $console_limit keldra" | grep -q 'uciok$'; then
  echo "player: printf 'uci\\nquit\\n' | keldra  gives no 'uciok' line"
  echo "player: cutechess-cli --version -> $(as_player 'cutechess-cli --version' | head -n 1)"
  outcome FAIL "the installed keldra does not answer uci with uciok"
else
  as_player "mkdir -p ~/cutechess-game && cd ~/cutechess-game && timeout $game_limit \
    cutechess-cli -variant gothic -games 1 -each tc=60 -pgnout game.pgn \
      -engine cmd=keldra proto=uci name=Keldra -engine cmd=fairymax proto=xboard name=Fairy-Max" |
    tee /tmp/cutechess.out
  [ -f "$player_home/cutechess-game/game.pgn" ] && cat "$player_home/cutechess-game/game.pgn"
  finished=$(grep -m 1 '^Finished game 1' /tmp/cutechess.out)
  if [ -n "$finished" ] && ! grep -q ': \* ' <<<"$finished"; then
    outcome PASS "$finished"
  else
    outcome FAIL "no finished game"
  fi
fi

step "remove with dpkg -r"
dpkg -r keldra
file_tree >/tmp/tree-after-removal
own=0
left=""
while read -r path; do
  [ "$path" = /. ] && continue
  grep -qxF "$path" /tmp/tree-before-install && continue  # a folder the system had before
  own=$((own + 1))
  [ -e "$path" ] && left+=" $path"
done </tmp/package-files
echo "dpkg -l keldra: $(dpkg -l keldra 2>&1 | tail -n 1)"
if [ -n "$left" ]; then
  outcome FAIL "left behind:$left"
elif ! diff /tmp/tree-before-install /tmp/tree-after-removal; then
  outcome FAIL "the file tree differs from the one before the install"
else
  outcome PASS "its $own own files and folders are gone; the file tree is as before the install"
fi

printf '\n== summary\n'
printf '%s\n' "${results[@]}"
exit "$failed"
