# Two commands for a new user: `make run` plays at the prompt, `make test` runs every test.
BUILD_DIR := build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test perft-check perft-bench search-bench match xboard-match clean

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
