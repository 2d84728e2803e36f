# The two commands a newcomer needs: `make play` and `make test`.
JOBS ?= $(shell nproc)
DEBUG_DIR := build/debug
RELEASE_DIR := build/release
CMAKE_COMMON := -DWOODLINE_WERROR=ON

FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60

.PHONY: deps configure-release build build-debug play test bench fuzz clean

deps:
	@bash scripts/install-deps

build: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# The Debug tree also writes compile_commands.json, which scripts/check-tidy reads.
build-debug: deps
	cmake -S . -B $(DEBUG_DIR) -DCMAKE_BUILD_TYPE=Debug -DWOODLINE_SANITIZE=ON -DWOODLINE_BENCH=OFF \
	  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON $(CMAKE_COMMON)
	cmake --build $(DEBUG_DIR) -j $(JOBS)

# The Release tree always holds the benchmark programs, so `make build` (and CI) links every one.
configure-release: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DWOODLINE_BENCH=ON $(CMAKE_COMMON)

# A window where there is a display; otherwise the built-in player plays four levels headless.
play: configure-release
	cmake --build $(RELEASE_DIR) --target woodline -j $(JOBS)
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(RELEASE_DIR)/apps/woodline/woodline; \
	else \
	  $(RELEASE_DIR)/apps/woodline/woodline --autoplay --headless --levels 4; \
	fi

test: build-debug
	cd $(DEBUG_DIR) && ctest --output-on-failure -j $(JOBS)

# Runs every benchmark program, then prints one table of their figures and goals, also written
# to build/release/bench-report.md.
bench: build
	cmake --build $(RELEASE_DIR) --target bench

# The fuzz targets, built with clang, libFuzzer, ASan and UBSan in their own tree; each runs
# FUZZ_SECONDS (default 60) from the vectors and authored files; crashes land in build/fuzz/artifacts.
fuzz:
	@bash scripts/install-deps --fuzz
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DWOODLINE_FUZZ=ON -DWOODLINE_TESTS=OFF -DWOODLINE_BENCH=OFF
	cmake --build $(FUZZ_DIR) --target fuzz_targets -j $(JOBS)
	bash scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf build

# The game in a browser: Debian's emscripten builds it, with its libraries built from Debian's
# sources (scripts/build-web-deps.sh) once per set of source versions into a cache folder outside the
# checkout (scripts/web-deps-dir.sh), into build/web; `make serve-web` serves that folder (on another
# address with WEB_HOST=0.0.0.0), `make dist-web` copies the page's files alone to build/dist-web.
WEB_DIR := build/web
DIST_WEB_DIR := build/dist-web
WEB_PORT ?= 8080
WEB_HOST ?= 127.0.0.1
.PHONY: web-toolchain web serve-web dist-web test-web

web-toolchain:
	@bash scripts/install-web-toolchain.sh

# The lock lets two checkouts (or CI runs) share the cache: the second waits, then finds it built.
web: web-toolchain
	@deps="$$(bash scripts/web-deps-dir.sh)" && mkdir -p "$$deps" && \
	  JOBS=$(JOBS) flock "$$deps.lock" bash scripts/build-web-deps.sh "$$deps" && \
	  NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_DIR)/tree -DCMAKE_BUILD_TYPE=Release \
	    -DWOODLINE_WEB_DEPS="$$deps/prefix" $(CMAKE_COMMON)
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_DIR)/tree --target woodline -j $(JOBS)

serve-web: web
	@echo "Woodline in a browser: http://$(WEB_HOST):$(WEB_PORT)/"
	cd $(WEB_DIR) && python3 -m http.server $(WEB_PORT) --bind $(WEB_HOST)

# One folder for any static host: the page, its script, module, data, manifest, icons and worker.
dist-web: web
	rm -rf $(DIST_WEB_DIR)
	mkdir -p $(DIST_WEB_DIR)
	find $(WEB_DIR) -maxdepth 1 -type f -exec cp {} $(DIST_WEB_DIR)/ \;
	@echo "dist-web: $(DIST_WEB_DIR) ($$(ls $(DIST_WEB_DIR) | wc -l) files) is ready for a static host"

test-web: web
	bash tests/web/run.sh $(WEB_DIR)
