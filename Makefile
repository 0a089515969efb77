# Ravinelo: `make run` starts the editor on a working copy of the shipped
# samples, `make test` builds and runs every test. Both install what is
# missing first: `make run` only what building and running the editor needs.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Every build folder uses Ninja (the install script installs it). A folder
# that is configured already keeps the generator it was made with, so a
# folder made by one target serves every other. This is expanded when a
# recipe runs, after the dependencies are in place, not when make reads
# this file.
configure = cmake -S . -B $(1) $(if $(wildcard $(1)/CMakeCache.txt),,-G Ninja)
FUZZ_SECONDS ?= 10
# The project's own builds treat warnings as errors; a user's build does not.
CHECKS := -DRAVINELO_TESTS=ON -DRAVINELO_WERROR=ON

.PHONY: all deps test-deps windows-deps build build-all run test format-check \
        test-fast test-asan fuzz windows test-windows picture-tool release-clang \
        bench deb format clean

all: build

deps:
	@bash scripts/install-deps.sh

test-deps:
	@bash scripts/install-deps.sh --test

windows-deps:
	@bash scripts/install-deps.sh --windows

# The editor alone, in build/ as a user builds it; everything else in
# build-all/. Each folder has its own cache, and build/ is given its options
# outright, so that a cache of another make target's options is not used.
build: deps
	@$(call configure,build) -DCMAKE_BUILD_TYPE=Release -DRAVINELO_TESTS=OFF \
	  -DRAVINELO_WERROR=OFF >/dev/null
	@cmake --build build -j $(JOBS) --target ravinelo

run: build
	@bash scripts/run.sh build/ravinelo

# Everything: the editor, the picture tools, the tests and benchmarks.
build-all: test-deps
	@$(call configure,build-all) -DCMAKE_BUILD_TYPE=Release $(CHECKS) >/dev/null
	@cmake --build build-all -j $(JOBS)

# Every test: the source format, the normal build, the unit and screen tests
# again under ASan and UBSan, a short run of each fuzz target, and the
# Windows build's tests under wine.
test: format-check test-fast test-asan fuzz test-windows

format-check: test-deps
	@git ls-files '*.cc' '*.h' | xargs clang-format --dry-run --Werror

test-fast: build-all
	@RAVINELO_JOBS=$(JOBS) ctest --test-dir build-all -j $(JOBS) --output-on-failure

test-asan: test-deps
	@$(call configure,build-asan) -DCMAKE_BUILD_TYPE=Debug -DRAVINELO_SANITIZE=ON \
	  $(CHECKS) >/dev/null
	@cmake --build build-asan -j $(JOBS) --target unit_tests screen_tests terminal_tests window_tests
	@ctest --test-dir build-asan -j $(JOBS) -L 'unit|screen' --output-on-failure

fuzz: test-deps
	@CC=clang-16 CXX=clang++-16 $(call configure,build-fuzz) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DRAVINELO_FUZZ=ON -DRAVINELO_TESTS=OFF -DRAVINELO_WERROR=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@bash scripts/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

# The Windows build, cross-built by mingw-w64 in its own folder. `make
# windows` makes the zip to unpack into the game's folder and the installer:
# build-windows/ravinelo-VERSION-windows-x64.zip and
# build-windows/ravinelo-VERSION-windows-x64-setup.exe. A folder that
# `make test` configured keeps its options. The program's icon is drawn by
# the picture converter of a native build: the plain build's here, the full
# build's for the tests.
WINDOWS_TOOLCHAIN := -DCMAKE_TOOLCHAIN_FILE=windows/toolchain-mingw-w64.cmake
picture-tool: deps
	@$(call configure,build) -DCMAKE_BUILD_TYPE=Release -DRAVINELO_TESTS=OFF \
	  -DRAVINELO_WERROR=OFF >/dev/null
	@cmake --build build -j $(JOBS) --target ravinelo-picture

windows: windows-deps picture-tool
	@$(call configure,build-windows) $(WINDOWS_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release \
	  -DRAVINELO_PICTURE_TOOL=$(CURDIR)/build/tools/ravinelo-picture >/dev/null
	@cmake --build build-windows -j $(JOBS) --target windows_package
	@ls -1d build-windows/ravinelo-*-windows-x64.zip \
	  build-windows/ravinelo-*-windows-x64-setup.exe

# The Windows build's tests, run under wine; the wine server they share is
# ended afterwards. The window program's are compared with the Linux
# program's window, of the full build.
test-windows: build-all
	@$(call configure,build-windows) $(WINDOWS_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release \
	  -DRAVINELO_PICTURE_TOOL=$(CURDIR)/build-all/tools/ravinelo-picture $(CHECKS) >/dev/null
	@cmake --build build-windows -j $(JOBS)
	@status=0; ctest --test-dir build-windows -j $(JOBS) --output-on-failure || status=$$?; \
	  bash windows/wine-run.sh --stop build-windows; exit $$status

# Everything built by clang 16 as well (run by CI beside `make test`).
release-clang: test-deps
	@CC=clang-16 CXX=clang++-16 $(call configure,build-clang) -DCMAKE_BUILD_TYPE=Release \
	  $(CHECKS) >/dev/null
	@cmake --build build-clang -j $(JOBS)

# Every benchmark runs, whatever the others did; those that failed are named
# at the end, and make fails.
bench: build-all
	@failed=""; \
	for b in build-all/tests/*_bench; do \
	  echo "== $$b"; "$$b" || failed="$$failed $$(basename $$b)"; \
	done; \
	if [ -n "$$failed" ]; then echo "benchmarks that failed:$$failed"; exit 1; fi

# The Debian packages, built by dpkg-buildpackage from a copy of the tree:
# build-deb/ravinelo_VERSION_ARCH.deb and its -dbgsym package.
deb: test-deps
	@bash scripts/build-deb.sh . build-deb

format:
	@git ls-files '*.cc' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-all build-asan build-fuzz build-clang build-deb build-windows
