# Front door: `make test` installs what is missing, builds and runs every test;
# `make run` builds and shows the demo on a bundled model.
MAKEFLAGS += --no-print-directory
BUILD   ?= build
WERROR  ?= OFF
JOBS    ?= $(shell nproc)
MODEL   ?= models/toro.asc
PROGRAM ?= polivista

.PHONY: all deps configure build test run clean format tidy

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=$(WERROR) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@$(BUILD)/$(PROGRAM) $(MODEL)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

tidy: configure
	@git ls-files '*.cpp' | grep -v '^tests/' | xargs clang-tidy -p $(BUILD) --quiet

clean:
	@rm -rf $(BUILD)
