# make run    installs what is missing, builds, starts the development service and the app
# make test   installs what is missing, builds and runs every test
# make build  builds only;  make bench  builds and runs the benchmarks
# make gallery  renders every control in both themes and languages to PNGs

BUILD_DIR ?= build
BUILD_TYPE ?= Debug
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=


.PHONY: all deps configure build test test-sanitized run bench gallery clean

all: build

deps:
	@KESTRIN_BUILD_DIR=$(BUILD_DIR) scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@scripts/install-test-node.sh $(BUILD_DIR)
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The tests again under AddressSanitizer and UndefinedBehaviorSanitizer, in a build of their own.
SANITIZE_DIR ?= build-sanitize

test-sanitized: deps
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRIN_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cd $(SANITIZE_DIR) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

run: build
	@scripts/install-test-node.sh $(BUILD_DIR)
	@scripts/run-dev.sh $(BUILD_DIR)

# Figures from a debug build mean little, so benchmarks get an optimised build of their own.
BENCH_DIR ?= build-bench

bench: deps
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target bench
	@for b in $(BENCH_DIR)/bin/bench_*; do echo "== $$b"; $$b; done

# Pictures of every control, offscreen at device pixel ratio 2; the folder is printed.
GALLERY_DIR ?= $(BUILD_DIR)/gallery

gallery: build
	@QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bin/gallery $(GALLERY_DIR)

clean:
	@rm -rf $(BUILD_DIR) $(BENCH_DIR) $(SANITIZE_DIR)
