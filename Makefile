# Two commands for a new user: `make run` plays at the prompt, `make test` runs every test.
BUILD_DIR := build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test install deb package-check perft-check perft-bench search-bench match xboard-match soak cutechess-match cutechess-check openings strength-match strength-merge calibrate uci-latency fuzz fuzz-smoke fuzz-sessions test-sanitize clean

all: build

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Starts the engine at its prompt in the folder that holds the opening books.
run: build
	cd books && ../$(BUILD_DIR)/keldra

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) build-fuzz $(PKG_DIR)

# Installs the program, its books, man page and documents under PREFIX, which the program keeps
# as its book folder; DESTDIR stages the files elsewhere: make install PREFIX=/usr DESTDIR=/tmp/stage
PREFIX ?= /usr/local
install:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS) --target keldra
	DESTDIR=$(DESTDIR) cmake --install $(BUILD_DIR)

# The Debian package build-pkg/keldra_<version>_<arch>.deb (program in /usr/games), built apart
# from the test build.
PKG_DIR := build-pkg
deb:
	cmake -S . -B $(PKG_DIR)/build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DKELDRA_DEBIAN_LAYOUT=ON -DBUILD_TESTING=OFF >/dev/null
	cmake --build $(PKG_DIR)/build -j $(JOBS)
	cd $(PKG_DIR)/build && cpack -B $(CURDIR)/$(PKG_DIR)

# The package installed into a clean Debian chroot and tried there as a user would (needs root;
# cutechess-cli is CUTECHESS_CLI, else the one on the PATH or built by ../shared/cutechess): make package-check
CUTECHESS_CLI ?= $(shell cd tools && python3 -m keldra_tools.peers cutechess-cli 2>/dev/null)
package-check: deb
	CUTECHESS_CLI=$(CUTECHESS_CLI) bash tools/package_check.sh

# Differential perft against an independent engine over random playouts: make perft-check SEED=7
SEED ?= 1
perft-check: build
	python3 tools/perft_check.py --seed $(SEED)

# Perft speed beside the independent engine; with BASELINE=path/to/older/keldra also beside that
# build, in the same run, with the start-up and memory figures of both.
BASELINE ?=
BASELINE_OPTION = $(if $(BASELINE),--baseline $(BASELINE))
perft-bench: build
	python3 tools/perft_bench.py $(BASELINE_OPTION)

# Search speed: nodes per second at fixed depths, beside BASELINE when given and Fairy-Stockfish.
search-bench: build
	python3 tools/search_bench.py $(BASELINE_OPTION)

# A longer match against Fairy-Max over the xboard protocol; prints the score.
GAMES ?= 20
match: build
	python3 tools/match.py --games $(GAMES)

# Two games refereed by the xboard program itself, run headless; writes a PGN.
xboard-match: build
	bash tools/xboard_match.sh

# Many fast-clock games against Fairy-Max over the xboard protocol, counting every kind of failure.
SOAK_GAMES ?= 100
soak: build
	python3 tools/soak.py --games $(SOAK_GAMES)

# Keldra over UCI against Fairy-Max and a handicapped Fairy-Stockfish under cutechess-cli, gothic and
# capablanca; prints the scores, writes PGNs to build/cutechess/: make cutechess-match CC_GAMES=100
CC_GAMES ?= 20
CC_TC ?= 10+0.1
CUTECHESS_BUILD := ../shared/cutechess/build.sh
cutechess-match: build
	bash $(CUTECHESS_BUILD) >/dev/null
	python3 tools/cutechess_match.py --games $(CC_GAMES) --tc $(CC_TC)

# The short cutechess-cli check of CI: four games against Fairy-Max; fails on any fault.
cutechess-check: build
	bash $(CUTECHESS_BUILD) >/dev/null
	python3 tools/cutechess_match.py --quick --concurrency 2

# The opening suites openings/gothic.epd and openings/capablanca.epd, balanced by Fairy-Stockfish,
# remade from a seed with 4 engine processes: make openings SEED=1
openings:
	python3 tools/make_openings.py --seed $(SEED) --workers 4

# A match of two engines under cutechess-cli, ARGS as tools/engine_match.py play takes them:
# make strength-match ARGS="build/keldra fairy-stockfish --option-b 'Skill Level=5' --games 100"
ARGS ?= build/keldra fairy-stockfish --option-b "Skill Level=5" --games 20 --concurrency 4
strength-match: build
	bash $(CUTECHESS_BUILD) >/dev/null
	python3 tools/engine_match.py play $(ARGS)

# The summary of a match played in several runs: make strength-merge PGNS="build/matches/a.pgn build/matches/b.pgn"
strength-merge:
	python3 tools/engine_match.py merge $(PGNS)

# The Elo scale of the strength levels (Skill Level, UCI_Elo): matches at 10+0.1 of Fairy-Max (2000),
# Sjaak II and Fairy-Stockfish at Skill Levels, then of a copy of build/keldra at CALIBRATE_LEVELS
# against them, with 4 games at once; writes src/play/skill_calibration.h and the README's table
# (rebuild afterwards). Takes hours; a rerun plays only the games missing from build/calibration/.
CALIBRATE_GAMES ?= 80
CALIBRATE_LEVELS ?= 0 5 10 15 20
calibrate: build
	bash $(CUTECHESS_BUILD) >/dev/null
	mkdir -p $(BUILD_DIR)/calibration
	cp $(BUILD_DIR)/keldra $(BUILD_DIR)/calibration/keldra
	python3 tools/calibrate_strength.py --engine $(BUILD_DIR)/calibration/keldra --games $(CALIBRATE_GAMES) \
	  --levels $(CALIBRATE_LEVELS) --concurrency 4 --write

# How fast the UCI mode answers stop and isready while it searches.
uci-latency: build
	python3 tools/uci_latency.py

# Coverage-guided fuzzing of console, xboard and UCI sessions (libFuzzer, sanitizers): make fuzz FUZZ_SECONDS=1800
FUZZ_SECONDS ?= 300
fuzz:
	bash tools/libfuzz.sh --seconds $(FUZZ_SECONDS)

# Every saved fuzz input and seed run once through the fuzz targets.
fuzz-smoke:
	bash tools/libfuzz.sh --smoke

# Random scripted console and xboard sessions against the sanitized engine, with move listings
# compared to Fairy-Stockfish's: make fuzz-sessions SEED=7
fuzz-sessions:
	python3 tools/session_fuzz.py --seed $(SEED)

# The whole test suite again, built with the address and undefined-behaviour sanitizers.
ASAN_DIR := build-asan
test-sanitize:
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELDRA_SANITIZE=ON -DBUILD_TESTING=ON >/dev/null
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)
