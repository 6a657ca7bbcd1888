# Two commands for a new user: `make run` plays at the prompt, `make test` runs every test
# (tools/setup.sh installs what they need on a fresh machine first).
BUILD_DIR := build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test install deb lint-deb package-check perft-check perft-bench search-bench match xboard-match soak cutechess-match cutechess-check openings strength-match strength-merge calibrate threads-bench uci-latency fuzz fuzz-smoke fuzz-sessions test-sanitize test-thread-sanitize tune tune-teacher tune-smoke train train-smoke clean

all: build

# The release build; it has the tests only when `make test` has turned them on in this folder.
# EXE=NAME also puts the engine beside this makefile under that name, as testing frameworks ask.
EXE ?=
build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)
	$(if $(EXE),cp $(BUILD_DIR)/keldra $(EXE))

# Starts the engine at its prompt in the folder that holds the opening books.
run: build
	cd books && ../$(BUILD_DIR)/keldra

# The same build with the tests (they need GoogleTest and Python), then every test.
test:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) build-fuzz $(PKG_DIR)

# Installs the program, its books, man page and documents under PREFIX, which the program keeps
# as its book folder; DESTDIR stages the files elsewhere: make install PREFIX=/usr DESTDIR=/tmp/stage
PREFIX ?= /usr/local
install:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS) --target keldra keldra_documents
	DESTDIR=$(DESTDIR) cmake --install $(BUILD_DIR)

# The Debian package build-pkg/keldra_<version>_<arch>.deb (program in /usr/games, hardened with
# dpkg-buildflags), built apart from the test build. MAINTAINER="Name <address>" names its
# maintainer; without it the one given before, else the person building (see cmake/packaging.cmake).
PKG_DIR := build-pkg
MAINTAINER ?=
deb:
	cmake -S . -B $(PKG_DIR)/build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DKELDRA_DEBIAN_LAYOUT=ON -DBUILD_TESTING=OFF $(if $(MAINTAINER),"-DKELDRA_MAINTAINER=$(MAINTAINER)") >/dev/null
	cmake --build $(PKG_DIR)/build -j $(JOBS)
	cd $(PKG_DIR)/build && cpack -B $(CURDIR)/$(PKG_DIR)

# lintian on the package just built: fails on any error or warning tag, lists the others.
lint-deb: deb
	@command -v lintian >/dev/null || { echo "lint-deb needs lintian: apt-get install lintian" >&2; exit 2; }
	lintian --fail-on error,warning --display-info --pedantic $$(ls -t $(PKG_DIR)/keldra_*.deb | head -n 1)

# The package installed into a clean Debian chroot and tried there as a user would (needs root;
# cutechess-cli as tools/cutechess_cli.sh finds it, else that game is skipped): make package-check
package-check: deb
	bash tools/package_check.sh

# Differential perft against an independent engine over random playouts: make perft-check SEED=7
# (VARIANT=embassy, janus or caparandom checks that variant through the UCI mode)
SEED ?= 1
VARIANT ?= gothic
perft-check: build
	python3 tools/perft_check.py --seed $(SEED) --variant $(VARIANT)

# Perft speed beside the independent engine; with BASELINE=path/to/older/keldra also beside that
# build, in the same run, with the start-up and memory figures of both.
BASELINE ?=
BASELINE_OPTION = $(if $(BASELINE),--baseline $(BASELINE))
perft-bench: build
	python3 tools/perft_bench.py $(BASELINE_OPTION)

# Search speed: nodes per second at fixed depths, beside BASELINE when given and Fairy-Stockfish.
search-bench: build
	python3 tools/search_bench.py $(BASELINE_OPTION)

# Two games refereed by the xboard program itself, run headless; writes a PGN.
xboard-match: build
	bash tools/xboard_match.sh

# Many fast-clock games against Fairy-Max over the xboard protocol, counting every kind of failure.
SOAK_GAMES ?= 100
soak: build
	python3 tests/soak/soak.py --games $(SOAK_GAMES)

# Keldra over UCI against Fairy-Max and a handicapped Fairy-Stockfish under cutechess-cli, gothic and
# capablanca; prints the scores, writes PGNs to build/cutechess/, fails on any fault:
# make cutechess-match CC_GAMES=100
CC_GAMES ?= 20
CC_TC ?= 10+0.1
# cutechess-cli: $CUTECHESS_CLI, else on the PATH, else built once from $CUTECHESS_SOURCE (README).
CUTECHESS_LOOKUP := bash tools/cutechess_cli.sh
cutechess-match: build
	@cutechess=$$($(CUTECHESS_LOOKUP)) && \
	  CUTECHESS_CLI=$$cutechess python3 tools/engine_match.py check --games $(CC_GAMES) --tc $(CC_TC)

# The short cutechess-cli check of CI: four games against Fairy-Max; fails on any fault.
cutechess-check: build
	@cutechess=$$($(CUTECHESS_LOOKUP)) && \
	  CUTECHESS_CLI=$$cutechess python3 tools/engine_match.py check --quick --concurrency 2

# A longer match of gothic against Fairy-Max alone, the same way: make match GAMES=20
GAMES ?= 20
match: build
	@cutechess=$$($(CUTECHESS_LOOKUP)) && \
	  CUTECHESS_CLI=$$cutechess python3 tools/engine_match.py check --opponents fairymax --variants gothic \
	    --games $(GAMES)

# The opening suites openings/gothic.epd and openings/capablanca.epd, balanced by Fairy-Stockfish,
# remade from a seed with 4 engine processes: make openings SEED=1
openings:
	python3 tools/make_openings.py --seed $(SEED) --workers 4

# A match of two engines under cutechess-cli, ARGS as tools/engine_match.py play takes them:
# make strength-match ARGS="build/keldra fairy-stockfish --option-b 'Skill Level=5' --games 100"
ARGS ?= build/keldra fairy-stockfish --option-b "Skill Level=5" --games 20 --concurrency 4
strength-match: build
	@cutechess=$$($(CUTECHESS_LOOKUP)) && \
	  CUTECHESS_CLI=$$cutechess python3 tools/engine_match.py play $(ARGS)

# The summary of a match played in several runs: make strength-merge PGNS="build/matches/a.pgn build/matches/b.pgn"
strength-merge:
	python3 tools/engine_match.py merge $(PGNS)

# The Elo scale of the strength levels (Skill Level, UCI_Elo): matches at 10+0.1 of Fairy-Max (2000),
# Sjaak II and Fairy-Stockfish at Skill Levels, then of a copy of build/keldra at CALIBRATE_LEVELS
# against them, CALIBRATE_CONCURRENCY games at once; writes src/play/skill_calibration.h and adds the table at the
# top of doc/results.md (rebuild afterwards). Takes hours; a rerun plays only the games missing from build/calibration/.
CALIBRATE_GAMES ?= 80
CALIBRATE_REFERENCE_GAMES ?= 60
CALIBRATE_CONCURRENCY ?= 4
CALIBRATE_LEVELS ?= 0 6 9 11 12 13 14 15 16 17
calibrate: build
	mkdir -p $(BUILD_DIR)/calibration
	cp $(BUILD_DIR)/keldra $(BUILD_DIR)/calibration/keldra
	@cutechess=$$($(CUTECHESS_LOOKUP)) && \
	  CUTECHESS_CLI=$$cutechess python3 tools/calibrate_strength.py --engine $(BUILD_DIR)/calibration/keldra --games $(CALIBRATE_GAMES) \
	  --reference-games $(CALIBRATE_REFERENCE_GAMES) --levels $(CALIBRATE_LEVELS) --concurrency $(CALIBRATE_CONCURRENCY) --write \
	  --build "Keldra at commit $$(git rev-parse --short HEAD)$$(git diff --quiet HEAD -- src || echo ' with changes to src')"

# Nodes per second of the playing search on 1, 2 and 4 threads (THREAD_COUNTS), side by side.
THREAD_COUNTS ?= 1 2 4
threads-bench: build
	python3 tools/threads_bench.py --threads $(THREAD_COUNTS)

# How fast the UCI mode answers stop and isready while it searches, on THREADS threads.
THREADS ?= 1
uci-latency: build
	python3 tools/uci_latency.py --threads $(THREADS)

# The playing evaluation's weights learned again (see README, "How the evaluation is learned"), in
# TUNE_ROUNDS rounds: each plays TUNE_SHARDS shards of TUNE_GAMES self-play games at TUNE_NODES nodes
# per move on TUNE_JOBS processes (about 750,000 positions) into build/tune/round-R/, the first with
# the classic evaluation and the later ones with the weights the round before fitted, then fits all
# weights with TUNE_JOBS threads to that round's data (from the fourth round on, with the round
# before's: the two together played better than either), writes src/play/eval_weights.h and rebuilds.
# Round R plays with seed TUNE_SEED + R - 1. TUNE_FIRST_ROUND=R starts at round R from the weights
# compiled in. The teacher's step (tune-teacher) ends it.
TUNE_JOBS ?= $(JOBS)
TUNE_ROUNDS ?= 4
TUNE_FIRST_ROUND ?= 1
TUNE_SHARDS ?= 125
TUNE_GAMES ?= 100
TUNE_NODES ?= 5000
TUNE_SEED ?= 1
TUNE_EPOCHS ?= 1000
TUNE_DIR := $(BUILD_DIR)/tune
TRAIN_WORK ?= $${XDG_CACHE_HOME:-$$HOME/.cache}/keldra/network
TRAIN_FIRST_ROUND ?= 1
TRAIN_ROUNDS ?= 1
TRAIN_JOBS ?= 5
TRAIN_SHARDS ?= 100
TRAIN_GAMES ?= 500
TRAIN_NODES ?= 5000
TRAIN_SEED ?= 1
TRAIN_EPOCHS ?= 8
TRAIN_EXTRA_DATA ?=
TRAIN_MATCH_GAMES ?= 400
tune: build
	set -e; for round in $$(seq $(TUNE_FIRST_ROUND) $(TUNE_ROUNDS)); do \
	  evaluation=learned; [ $$round -eq 1 ] && evaluation=classic; \
	  data=$(TUNE_DIR)/round-$$round/data.txt; rm -rf $(TUNE_DIR)/round-$$round; \
	  python3 tools/tune_data.py --jobs $(TUNE_JOBS) --shards $(TUNE_SHARDS) --games $(TUNE_GAMES) \
	    --nodes $(TUNE_NODES) --seed $$(($(TUNE_SEED) + round - 1)) --eval $$evaluation --out $$data; \
	  fitted=$$data; [ $$round -ge 4 ] && fitted="$(TUNE_DIR)/round-$$((round - 1))/data.txt $$data"; \
	  $(BUILD_DIR)/keldra-tune --threads $(TUNE_JOBS) --epochs $(TUNE_EPOCHS) --out src/play/eval_weights.h $$fitted; \
	  cmake --build $(BUILD_DIR) -j $(JOBS); \
	done
	$(MAKE) tune-teacher

# The recipe's last step (also on its own, after make tune): the last two rounds' data scored again by
# Fairy-Stockfish at TEACHER_DEPTH, then every weight fitted again with the teacher's expected result
# mixed into the label at TEACHER_WEIGHT; writes src/play/eval_weights.h and rebuilds.
TEACHER_DEPTH ?= 5
TEACHER_WEIGHT ?= 0.5
tune-teacher: build
	mkdir -p $(TUNE_DIR)/teacher
	python3 tools/teacher_scores.py --jobs $(TUNE_JOBS) --depth $(TEACHER_DEPTH) --out $(TUNE_DIR)/teacher/data.txt \
	  $(TUNE_DIR)/round-$$(($(TUNE_ROUNDS) - 1))/data.txt $(TUNE_DIR)/round-$(TUNE_ROUNDS)/data.txt
	$(BUILD_DIR)/keldra-tune --threads $(TUNE_JOBS) --epochs $(TUNE_EPOCHS) --score-weight $(TEACHER_WEIGHT) \
	  --out src/play/eval_weights.h $(TUNE_DIR)/teacher/data.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The same recipe, small and into build/tests/tune-smoke/ (src/ untouched): a few thousand positions,
# a short fit, and the written file checked (the CTest test tune_smoke).
tune-smoke:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest -R '^tune_smoke$$' --output-on-failure

# The network's rounds (see README, "The network evaluation"): data, packing, training and the match
# against the network before, into ~/.cache/keldra/network/round-R/ (TRAIN_WORK), resumable; the
# settings are tools/train_network.sh's: make train TRAIN_ROUNDS=2 TRAIN_JOBS=5
train: build
	TRAIN_WORK=$(TRAIN_WORK) TRAIN_FIRST_ROUND=$(TRAIN_FIRST_ROUND) TRAIN_ROUNDS=$(TRAIN_ROUNDS) \
	  TRAIN_JOBS=$(TRAIN_JOBS) TRAIN_SHARDS=$(TRAIN_SHARDS) TRAIN_GAMES=$(TRAIN_GAMES) TRAIN_NODES=$(TRAIN_NODES) \
	  TRAIN_SEED=$(TRAIN_SEED) TRAIN_EPOCHS=$(TRAIN_EPOCHS) TRAIN_EXTRA_DATA="$(TRAIN_EXTRA_DATA)" \
	  TRAIN_MATCH_GAMES=$(TRAIN_MATCH_GAMES) bash tools/train_network.sh

# The network's recipe, small and into build/tests/train-smoke/: data, packing, a short training
# resumed from its checkpoint, and the network loaded by the engine (the CTest test train_smoke).
train-smoke:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest -R '^train_smoke$$' --output-on-failure

# Coverage-guided fuzzing of console, xboard and UCI sessions (libFuzzer, sanitizers): make fuzz FUZZ_SECONDS=1800
FUZZ_SECONDS ?= 300
fuzz:
	bash tests/fuzz/libfuzz.sh --seconds $(FUZZ_SECONDS)

# Every saved fuzz input and seed run once through the fuzz targets.
fuzz-smoke:
	bash tests/fuzz/libfuzz.sh --smoke

# Random scripted console and xboard sessions against the sanitized engine, with move listings
# compared to Fairy-Stockfish's: make fuzz-sessions SEED=7
fuzz-sessions:
	python3 tests/fuzz/session_fuzz.py --seed $(SEED)

# The whole test suite again, built with the address and undefined-behaviour sanitizers.
ASAN_DIR := build-asan
test-sanitize:
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELDRA_SANITIZE=ON -DBUILD_TESTING=ON >/dev/null
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# The tests of the threads (the side-by-side searches, the UCI sessions on several threads) built
# with ThreadSanitizer, which fails them on any data race.
TSAN_DIR := build-tsan
TSAN_TESTS ?= PositionValue|PlaySearch|PlayTable|uci_features|uci_answers|uci_sessions
test-thread-sanitize:
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELDRA_THREAD_SANITIZE=ON -DBUILD_TESTING=ON >/dev/null
	cmake --build $(TSAN_DIR) -j $(JOBS) --target keldra unit_tests
	cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1:exitcode=66 ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'
