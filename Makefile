# Two commands for a new user: `make run` plays at the prompt, `make test` runs every test.
BUILD_DIR := build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test perft-check perft-bench search-bench match xboard-match soak fuzz clean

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
	rm -rf $(BUILD_DIR)

# Differential perft against an independent engine over random playouts: make perft-check SEED=7
SEED ?= 1
perft-check: build
	python3 tools/perft-check --seed $(SEED)

# Perft speed beside the independent engine.
perft-bench: build
	python3 tools/perft-bench

# Search speed: nodes per second at fixed depths and the benchmark position's mate search.
search-bench: build
	python3 tools/search-bench

# A longer match against Fairy-Max over the xboard protocol; prints the score.
GAMES ?= 20
match: build
	python3 tools/match --games $(GAMES)

# Two games refereed by the xboard program itself, run headless; writes a PGN.
xboard-match: build
	bash tools/xboard-match

# Many fast-clock games against Fairy-Max over the xboard protocol, counting every kind of failure.
SOAK_GAMES ?= 100
soak: build
	python3 tools/soak --games $(SOAK_GAMES)

# Random console and xboard sessions against a sanitizer build; any crash, hang or report is a finding.
fuzz:
	python3 tools/fuzz --seed $(SEED)
