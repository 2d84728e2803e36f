# The two commands a newcomer needs: `make play` and `make test`.
JOBS ?= $(shell nproc)
DEBUG_DIR := build/debug
RELEASE_DIR := build/release
CMAKE_COMMON := -DWOODLINE_WERROR=ON

.PHONY: deps build build-debug play test bench clean

deps:
	@bash scripts/install-deps

build: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_COMMON)
	cmake --build $(RELEASE_DIR) -j $(JOBS)

build-debug: deps
	cmake -S . -B $(DEBUG_DIR) -DCMAKE_BUILD_TYPE=Debug -DWOODLINE_SANITIZE=ON -DWOODLINE_BENCH=OFF $(CMAKE_COMMON)
	cmake --build $(DEBUG_DIR) -j $(JOBS)

# Headless until the window arrives; a window follows where a display exists.
play: build
	$(RELEASE_DIR)/apps/woodline/woodline --headless --frames 600

test: build-debug
	cd $(DEBUG_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(RELEASE_DIR) --target bench

clean:
	rm -rf build
