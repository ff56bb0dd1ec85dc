# Front door: `make test` installs what is missing, builds and runs every test;
# `make run` builds and shows the demo on a bundled model.
MAKEFLAGS += --no-print-directory
BUILD   ?= build
WERROR  ?= OFF
JOBS    ?= $(shell nproc)
MODEL   ?= models/toro.asc
PROGRAM ?= polivista

.PHONY: all deps configure build test test-sanitize configure-software software-build test-software \
        test-aarch64 test-extended-long fuzz soak run clean format tidy

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=$(WERROR) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite again under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer.
test-sanitize: deps
	@cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=$(WERROR) -DSANITIZE=ON > /dev/null
	@cmake --build $(BUILD)-sanitize -j $(JOBS)
	@cd $(BUILD)-sanitize && ASAN_OPTIONS=handle_sigfpe=0 ctest --output-on-failure -j $(JOBS)

# Fuzzes the loader and the drawing of either edition, FUZZ_SECONDS each, from the bundled and
# the real models. Findings land in $(BUILD)-fuzz/findings-EDITION.
FUZZ_SECONDS ?= 60
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=$(WERROR) -DFUZZ=ON > /dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target load_and_draw_fuzzer_sorted load_and_draw_fuzzer_unsorted
	@for ed in sorted unsorted; do \
	  mkdir -p $(BUILD)-fuzz/corpus-$$ed $(BUILD)-fuzz/findings-$$ed && \
	  $(BUILD)-fuzz/tests/fuzz/load_and_draw_fuzzer_$$ed -max_total_time=$(FUZZ_SECONDS) -timeout=20 \
	    -print_final_stats=1 -artifact_prefix=$(BUILD)-fuzz/findings-$$ed/ \
	    $(BUILD)-fuzz/corpus-$$ed models $(wildcard ../shared/asc-corpus) || exit 1; \
	done

# The whole suite again with the software extended type instead of the x87's.
configure-software: deps
	@cmake -S . -B $(BUILD)-software -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=$(WERROR) -DEXTENDED=software > /dev/null

software-build: configure-software
	@cmake --build $(BUILD)-software -j $(JOBS)

test-software: software-build
	@cd $(BUILD)-software && ctest --output-on-failure -j $(JOBS)

# The cross build for 64-bit ARM in build-aarch64/, its unit and end-to-end tests run under
# qemu-user (the window's test needs an X server for the target's programs, and is left out).
AARCH64_BUILD ?= build-aarch64
test-aarch64: deps
	@cmake -S . -B $(AARCH64_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=$(WERROR) > /dev/null
	@cmake --build $(AARCH64_BUILD) -j $(JOBS)
	@cd $(AARCH64_BUILD) && ctest --output-on-failure -j $(JOBS) -E '^window$$'

# The software extended type against the x87 at length: EXTENDED_DIFF_OPERATIONS operations of
# each kind (make test runs 200000).
EXTENDED_DIFF_OPERATIONS ?= 100000000
test-extended-long: build
	@EXTENDED_DIFF_OPERATIONS=$(EXTENDED_DIFF_OPERATIONS) $(BUILD)/tests/extended/extended_diff_tests

# A million frames of the shaded torus: memory, allocations and the mesh's fit after a long run.
soak: build
	@scripts/soak $(BUILD)

run: build
	@$(BUILD)/$(PROGRAM) $(MODEL)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# The files only the software build compiles are checked with its flags.
SOFTWARE_ONLY = shell/float_faults.cpp pc/float_checks.cpp
tidy: configure configure-software
	@git ls-files '*.cpp' | grep -v '^tests/' | grep -v -x -F $(SOFTWARE_ONLY:%=-e %) | \
	  xargs clang-tidy -p $(BUILD) --quiet
	@clang-tidy -p $(BUILD)-software --quiet $(SOFTWARE_ONLY)

clean:
	@rm -rf $(BUILD)

# Benchmarks: `make bench` prints a table per edition and the software build's shaded frame
# beside the x87 build's (BENCH_FORMAT=json for JSON, BENCH_ARGS for Google Benchmark's
# options); `make bench-window` measures the demo's CPU use in a window.
BENCH_FORMAT ?= table
BENCH_ARGS   ?=
.PHONY: bench bench-window

bench: build software-build
	@BENCH_FORMAT=$(BENCH_FORMAT) bench/run-bench $(BUILD) $(BUILD)-software $(BENCH_ARGS)

bench-window: build
	@bench/window-cpu $(BUILD)
