# Front door: `make test` installs what is missing, builds and runs every test;
# `make run` builds and shows the demo on a bundled model.
MAKEFLAGS += --no-print-directory
SHELL   := /bin/bash
# The configurations are CMake's presets (CMakePresets.json): default in build/, sanitize in
# build-sanitize/, fuzz in build-fuzz/, software in build-software/, aarch64 in build-aarch64/,
# windows in build-windows/.
# This file only runs them.
BUILD   := build
WERROR  ?= OFF
JOBS    ?= $(shell nproc)
MODEL   ?= models/toro.asc
PROGRAM ?= polivista

.PHONY: all deps configure build test test-sanitize fuzz soak run clean format format-check tidy
.PHONY: configure-software build-software test-software test-aarch64 test-extended-long
.PHONY: install uninstall deb test-install test-packager-build configure-web web serve bench-web
.PHONY: windows windows-dist test-windows

# The groups of scripts/install-deps that a command needs: building alone unless the command
# says more (its prerequisites, deps among them, take its value).
DEPS ?= build
TEST_DEPS = build test web

# Debian's build flags, hardening included, for the programs that `make install` and `make deb`
# take from build/ (none where there is no dpkg-buildflags); CFLAGS and the like in the
# environment take their place. CMake reads no CPPFLAGS: they go with the compilers' flags. The
# source's path is not mapped (-ffile-prefix-map): it may hold blanks, which the flags cannot.
BUILD_OPTIONS = hardening=+all reproducible=-fixfilepath,-fixdebugpath
BUILDFLAGS = $(shell DEB_BUILD_MAINT_OPTIONS='$(BUILD_OPTIONS)' dpkg-buildflags --get $(1) 2>/dev/null)
CPPFLAGS ?= $(call BUILDFLAGS,CPPFLAGS)
CFLAGS   ?= $(call BUILDFLAGS,CFLAGS)
CXXFLAGS ?= $(call BUILDFLAGS,CXXFLAGS)
LDFLAGS  ?= $(call BUILDFLAGS,LDFLAGS)
FLAGS_ARGS = -DCMAKE_C_FLAGS="$(CPPFLAGS) $(CFLAGS)" -DCMAKE_CXX_FLAGS="$(CPPFLAGS) $(CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(LDFLAGS)" -DCMAKE_MODULE_LINKER_FLAGS="$(LDFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(LDFLAGS)"

# The first configuration of build/ leaves the tests out, so that building and running need only
# the build group; the commands that test turn them on, and later ones keep what the tree has.
TESTING = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF)

# The steps of one preset, and the three in turn. Configure shows only its summary (the lines
# "polivista: ...") and its warnings and errors.
configure-preset = set -o pipefail; cmake --preset $(1) -DWERROR=$(WERROR) $(2) | \
  sed -n 's/^-- \(polivista: \)/\1/p'
build-preset = cmake --build --preset $(1) -j $(JOBS)
test-preset = ctest --preset $(1) -j $(JOBS)
preset-suite = $(call configure-preset,$(1),-DBUILD_TESTING=ON) && $(call build-preset,$(1)) && \
  $(call test-preset,$(1))

# `make install`, `make uninstall` and `make deb` take build/ as `make` left it, and build
# nothing: a missing or stale tree is an error.
check-built = scripts/check-built "$(BUILD)" "make $(1)"

all: build

deps:
	@scripts/install-deps $(DEPS)

configure: deps
	@$(call configure-preset,default,$(TESTING) $(FLAGS_ARGS))

# The stamp that check-built compares the source with is the time the build began.
build: configure
	@touch $(BUILD)/build-began && $(call build-preset,default) && \
	  mv $(BUILD)/build-began $(BUILD)/built

# The browser tests compare the page (make web) with the programs of this build.
test: DEPS = $(TEST_DEPS)
test: TESTING = -DBUILD_TESTING=ON
test: build web
	@$(call test-preset,default)

# The whole suite again under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer.
test-sanitize: DEPS = build test
test-sanitize: deps
	@$(call preset-suite,sanitize)

# Fuzzes the loader and the drawing of either edition, FUZZ_SECONDS each, from the bundled models,
# the tests' fixtures and the real models, then ascconv's tagging of the text formats' vertices
# from Debian's assimp test models. Findings land in build-fuzz/findings-EDITION (-text).
FUZZ_SECONDS ?= 60
fuzz: DEPS = build test
fuzz: deps
	@$(call configure-preset,fuzz,-DBUILD_TESTING=ON) && $(call build-preset,fuzz)
	@for ed in sorted unsorted; do \
	  mkdir -p build-fuzz/corpus-$$ed build-fuzz/findings-$$ed && \
	  build-fuzz/tests/fuzz/load_and_draw_fuzzer_$$ed -max_total_time=$(FUZZ_SECONDS) -timeout=20 \
	    -print_final_stats=1 -artifact_prefix=build-fuzz/findings-$$ed/ \
	    build-fuzz/corpus-$$ed models tests/data $(wildcard ../shared/asc-corpus) || exit 1; \
	done
	@mkdir -p build-fuzz/corpus-text build-fuzz/findings-text && \
	  build-fuzz/tests/fuzz/text_vertices_fuzzer -max_total_time=$(FUZZ_SECONDS) -timeout=20 -max_len=65536 \
	    -print_final_stats=1 -artifact_prefix=build-fuzz/findings-text/ build-fuzz/corpus-text \
	    $(wildcard $(addprefix /usr/share/assimp/models/,OBJ STL PLY OFF))

# The whole suite again with the software extended type instead of the x87's, in
# build-software/: but for ascconv's, which computes nothing in the extended type.
configure-software: DEPS = build test
configure-software: deps
	@$(call configure-preset,software,-DBUILD_TESTING=ON)

build-software: configure-software
	@$(call build-preset,software)

test-software: build-software
	@$(call test-preset,software)

# The cross build for 64-bit ARM in build-aarch64/, its unit and end-to-end tests run under
# qemu-user (the window's tests need an X server for the target's programs, and are left out).
test-aarch64: DEPS = build test cross
test-aarch64: deps
	@$(call preset-suite,aarch64)

# The Windows cross build in build-windows/ (cmake/x86_64-w64-mingw32.cmake, Debian's
# mingw-w64): polivista.exe and dudidaz.exe, with SDL2, libpng, giflib and GoogleTest built
# once from Debian's source packages into build-windows/deps (scripts/cross-deps), and the
# window module pc_window.dll beside them with SDL2.dll, its icons made by the Windows build's
# thumbnailer under Wine (in the prefix build-windows/wine), as the programs' icon files are. The
# prefix is made before the build, whose thumbnailers run side by side: Wine processes that all
# find no prefix race to make it, and some fail. Its first configuration leaves the tests out, as
# build/'s does.
WINDOWS_TESTING = $(if $(wildcard build-windows/CMakeCache.txt),,-DBUILD_TESTING=OFF)
windows: DEPS = build windows
windows: deps
	@JOBS=$(JOBS) scripts/cross-deps windows build-windows/deps
	@export $(WINE_ENV); wineboot -i > /dev/null 2>&1 && \
	  $(call configure-preset,windows,$(WINDOWS_TESTING)) && $(call build-preset,windows)

# build-windows/polivista-VERSION-win64.zip: the programs, the window's DLLs, the models, the
# README, the manual as text and the licences of all it ships; and its 64-bit installer,
# polivista-VERSION-win64-setup.exe (NSIS, desktop/windows/installer.nsi), per user. The same
# commit packs to the same bytes.
windows-dist: DEPS = build test windows
windows-dist: windows
	@SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) scripts/windows-dist build-windows

# Its unit tests under Wine as CTest's emulator, then the cross table and the end-to-end tests
# of its programs, driven under Wine from build/ (tests/e2e), then the installer installed and
# uninstalled silently (tests/windows/installer_test): in a Wine prefix of its own,
# build-windows/wine, with a wineserver kept running meanwhile, so that each run does not start
# one. The end-to-end tests left out need what only Linux has: a pseudo-terminal, signals sent to
# the program, another user, /proc, names with bytes a Windows command line cannot carry (control
# characters, bytes that are no UTF-8), a publication that SIGKILL cannot leave behind.
WINE_ENV = WINEPREFIX="$(CURDIR)/build-windows/wine" WINEDEBUG=-all
WINDOWS_E2E_LINUX_ONLY = *OnATerminal*:*ClearingATerminal*:*CtrlCOnTheTerminal*:\
  *TerminatedWhileRaw*:*StoppedAndContinuedOnATerminal*:*ATerminalThatHangsUp*:\
  *InterruptWhileWaitingForTheStartKey*:*CtrlCDuringALoadOfAHugeFile*:*AFileThatCannotBeOpened*:\
  *AFileInADirectoryThatCannotBeSearched*:*AWritableFileInAReadOnlyDirectory*:\
  *AFailingReadIsARunTimeError*:*TheArgumentIsEchoedAsTyped*:*EveryPathEndsWithItsOutcome*:\
  *AProgramKilledAtAnyMoment*
# The window's tests under Wine in Xvfb: those of a program started without a terminal (the
# text screen, the demo's frame, its keys, the close button, the kept last words). The first
# window's size on a small screen is Wine's own (it reads the usable area otherwise). They start a
# Wine session of their own, as Wine's desktop keeps the display, none, of the session it began
# in.
WINDOWS_WINDOW_TESTS = *WithoutATerminal*
test-windows: DEPS = build test windows
test-windows: TESTING = -DBUILD_TESTING=ON
test-windows: WINDOWS_TESTING = -DBUILD_TESTING=ON
test-windows: windows-dist configure
	@cmake --build --preset default --target windows_runner -j $(JOBS)
	@export $(WINE_ENV); { wineboot -i && wineserver -p 60; } > /dev/null 2>&1; \
	  $(call test-preset,windows) && $(BUILD)/tests/e2e/windows_cross_table_tests && \
	  $(BUILD)/tests/e2e/windows_e2e_tests --gtest_filter='-$(subst : ,:,$(WINDOWS_E2E_LINUX_ONLY))' && \
	  { wineserver -k; $(BUILD)/tests/e2e/windows_window_tests --gtest_filter='$(WINDOWS_WINDOW_TESTS)'; } && \
	  tests/windows/installer_test build-windows

# The software extended type against the x87 at length: EXTENDED_DIFF_OPERATIONS operations of
# each kind (make test runs 200000).
EXTENDED_DIFF_OPERATIONS ?= 100000000
test-extended-long: DEPS = build test
test-extended-long: TESTING = -DBUILD_TESTING=ON
test-extended-long: build
	@EXTENDED_DIFF_OPERATIONS=$(EXTENDED_DIFF_OPERATIONS) $(BUILD)/tests/extended/extended_diff_tests

# The browser edition in build-web/site/, built by Debian's Emscripten. Its JavaScript tools load
# Debian's node modules, which a node not Debian's own does not look in. The captures' libraries
# (zlib, libpng, giflib) are built once from Debian's source packages into build-web/deps
# (scripts/cross-deps). The page's icons are
# made by the native polivista-thumbnailer of build/ (the desktop's icon), built first and named
# to the configuration.
WEB_ENV := NODE_PATH=/usr/share/nodejs
configure-web: DEPS += web
configure-web: deps
	@command -v emcmake > /dev/null || { echo "make web: emcmake not found; scripts/install-deps installs emscripten" >&2; exit 1; }
	@$(WEB_ENV) JOBS=$(JOBS) scripts/cross-deps web build-web/deps
	@$(WEB_ENV) emcmake cmake --preset web -DWERROR=$(WERROR) \
	  -DWEB_ICON_MAKER="$(CURDIR)/$(BUILD)/polivista-thumbnailer" 2>&1 > /dev/null | { grep -v '^configure: ' || true; } >&2

web: DEPS += web
web: configure configure-web
	@cmake --build --preset default --target polivista-thumbnailer -j $(JOBS)
	@$(WEB_ENV) $(call build-preset,web)

# Serves the page on 127.0.0.1 (PORT=8000 unless given), compressed as a static host sends it,
# and prints its address.
PORT ?= 8000
serve: web
	@python3 scripts/serve-site build-web/site $(PORT)

# A million frames of the shaded torus: memory, allocations and the mesh's fit after a long run.
soak: DEPS = build test
soak: TESTING = -DBUILD_TESTING=ON
soak: build
	@scripts/soak $(BUILD)

run: build
	@$(BUILD)/$(PROGRAM) $(MODEL)

# The long forms of the window's loops that make test runs short: the X server killed at a
# random moment of the start in LOSS_RUNS runs (the exit codes seen are printed), Alt+Enter
# pressed STORM_PRESSES times before Esc, and SIGFPE sent by another program at a random moment
# of the start or the demo in FPE_RUNS runs.
LOSS_RUNS     ?= 100
STORM_PRESSES ?= 300
FPE_RUNS      ?= 100
.PHONY: test-window-long
test-window-long: DEPS = build test
test-window-long: TESTING = -DBUILD_TESTING=ON
test-window-long: build
	@POLIVISTA_LOSS_RUNS=$(LOSS_RUNS) POLIVISTA_STORM_PRESSES=$(STORM_PRESSES) \
	  POLIVISTA_FPE_RUNS=$(FPE_RUNS) $(BUILD)/tests/e2e/window_tests \
	  --gtest_filter='WindowServerKilled.*:*AltEnterStorm*:*SigfpeStorm*'

# `make install` puts the programs, the models, the manual pages and the documents under PREFIX
# (DESTDIR= stages them elsewhere, as a packager does); `make uninstall`, with the same DESTDIR,
# removes them. `make deb` builds $(BUILD)/polivista_VERSION_ARCH.deb.
PREFIX ?= /usr/local
install:
	@$(call check-built,install)
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@$(call check-built,uninstall)
	@DESTDIR="$(DESTDIR)" cmake -DBUILD_DIR=$(BUILD) -P cmake/uninstall.cmake

# The same tree packs to the same bytes: the package's times are SOURCE_DATE_EPOCH, the last
# commit's, or without git the date of the first release, and the modes of the archive's members
# do not follow the user's umask.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null || echo 1798113600)
# CPack works in a directory of its own outside the tree, and the packages are copied into the
# tree with its owner's name on them: `sudo make deb` leaves nothing of root's there.
deb:
	@$(call check-built,deb)
	@set -o pipefail && work=$$(mktemp -d --tmpdir polivista-deb.XXXXXXXX) && \
	  trap 'rm -rf "$$work"' EXIT && umask 022 && SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) \
	    cpack --config "$(BUILD)/CPackConfig.cmake" -B "$$work" | { grep -v '^CPack: - package: ' || true; } && \
	  for package in "$$work"/*.deb; do \
	    cp "$$package" "$(BUILD)/" && echo "make deb: $(BUILD)/$${package##*/}" && \
	    if [ "$$(id -u)" -eq 0 ]; then chown --reference="$(BUILD)" "$(BUILD)/$${package##*/}"; fi; \
	  done

# Installs, runs, uninstalls and packages in scratch directories, and checks each step, then
# builds as a packager would (scripts/test-packager-build).
test-install: DEPS = build test
test-install: build
	@BUILD=$(BUILD) scripts/test-install

# The programs alone, as a packager builds them: no tests, no ascconv, installed into a scratch
# directory, in the layout of GNUInstallDirs' own defaults.
test-packager-build: deps
	@WERROR=$(WERROR) JOBS=$(JOBS) scripts/test-packager-build

format: DEPS = test
format: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails, naming the files, where a source is not formatted as the root .clang-format says.
format-check: DEPS = test
format-check: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# clang-tidy's checks (.clang-tidy) on the sources outside the tests; any finding fails. The
# counts of the warnings it leaves out are not shown. The Windows build's own files (*_windows.cpp)
# are left out: clang-tidy does not find mingw-w64's C++ headers from its compile commands.
# The files only the software build compiles are checked with its flags, and those only the
# browser edition compiles with its own, for Emscripten's target and headers (which the compile
# commands of em++ leave to em++). There clang-tidy 14 takes text_picture.h's extern declaration
# of TextColours for a dynamically initialised static, which it is not.
SOFTWARE_ONLY = shell/float_faults.cpp pc/host/float_traps_none.cpp
WEB_ONLY = pc/web/web.cpp pc/web/web_time.cpp pc/web/web_capture.cpp pc/web/web_publish.cpp \
  shell/web_key_actions.cpp
EM_SYSROOT = /usr/share/emscripten/cache/sysroot
WEB_TIDY_ARGS = --extra-arg=--target=wasm32-unknown-emscripten --extra-arg=--sysroot=$(EM_SYSROOT) \
  --extra-arg=-isystem$(EM_SYSROOT)/include/SDL --extra-arg=-isystem$(EM_SYSROOT)/include/compat \
  --extra-arg=-D__EMSCRIPTEN__ --checks=-bugprone-dynamic-static-initializers
TIDY = clang-tidy --quiet --warnings-as-errors='*'
tidy: DEPS = $(TEST_DEPS)
tidy: TESTING = -DBUILD_TESTING=ON
tidy: configure configure-software configure-web
	@set -o pipefail; git ls-files '*.cpp' | grep -v '^tests/' | grep -v '_windows\.cpp$$' | \
	  grep -v -x -F $(SOFTWARE_ONLY:%=-e %) $(WEB_ONLY:%=-e %) | \
	  xargs -P $(JOBS) -n 4 $(TIDY) -p $(BUILD) 2>&1 | \
	  { grep -v '^[0-9]* warnings generated\.$$' || true; }
	@set -o pipefail; $(TIDY) -p build-software $(SOFTWARE_ONLY) 2>&1 | \
	  { grep -v '^[0-9]* warnings generated\.$$' || true; }
	@set -o pipefail; $(TIDY) -p build-web $(WEB_TIDY_ARGS) $(WEB_ONLY) 2>&1 | \
	  { grep -v '^[0-9]* warnings generated\.$$' || true; }

# Every build tree that the Makefile makes.
clean:
	@rm -rf $(BUILD) build-sanitize build-fuzz build-software build-aarch64 build-web build-windows

# Benchmarks: `make bench` prints a table per edition and the software build's shaded frame
# beside the x87 build's (BENCH_FORMAT=json for JSON, BENCH_ARGS for Google Benchmark's
# options); `make bench-window` measures the demo's CPU use in a window.
BENCH_FORMAT ?= table
BENCH_ARGS   ?=
.PHONY: bench bench-window

bench: DEPS = build test
bench: TESTING = -DBUILD_TESTING=ON
bench: build build-software
	@BENCH_FORMAT=$(BENCH_FORMAT) bench/run-bench $(BUILD) build-software $(BENCH_ARGS)

bench-window: DEPS = build test
bench-window: build
	@bench/window-cpu $(BUILD)

# The browser edition: each edition's compressed transfer; the page's processor time against a
# bare canvas with the same changes, by turns in one headless Chromium, at the prompt and in the
# shaded demo; its WebAssembly's time a frame beside the native polivista's, of the software
# extended type and of the x87, on the same run. WEB_BENCH_ARGS for bench/web-bench's options
# (--rounds N, --seconds S, --quick).
WEB_BENCH_ARGS ?=
bench-web: DEPS = $(TEST_DEPS)
bench-web: web configure-software
	@cmake --build --preset default --target polivista -j $(JOBS)
	@cmake --build --preset software --target polivista -j $(JOBS)
	@/usr/bin/python3 bench/web-bench build-web/site --native build-software --native $(BUILD) \
	  $(WEB_BENCH_ARGS)
