# Ravinelo: `make run` starts the editor on a working copy of the shipped
# samples, `make test` builds and runs every test. Both install what is
# missing first.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
FUZZ_SECONDS ?= 10

.PHONY: all deps build run test format-check test-fast test-asan fuzz bench format clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B build $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build -j $(JOBS)

run: build
	@bash scripts/run.sh build/ravinelo

# Every test: the source format, the normal build, the unit and screen tests
# again under ASan and UBSan, and a short run of each fuzz target.
test: format-check test-fast test-asan fuzz

format-check: deps
	@git ls-files '*.cc' '*.h' | xargs clang-format --dry-run --Werror

test-fast: build
	@ctest --test-dir build -j $(JOBS) --output-on-failure

test-asan: deps
	@cmake -S . -B build-asan $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DRAVINELO_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS) --target unit_tests screen_tests terminal_tests
	@ctest --test-dir build-asan -j $(JOBS) -L 'unit|screen' --output-on-failure

fuzz: deps
	@CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DRAVINELO_FUZZ=ON -DRAVINELO_TESTS=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@bash scripts/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

bench: build
	@for b in build/tests/*_bench; do echo "== $$b"; "$$b" || exit 1; done

format:
	@git ls-files '*.cc' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan build-fuzz
