# The two commands of a fresh machine: `make run` and `make test`. Each installs what is missing,
# configures and builds first.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test run bench dist clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f "$(BUILD_DIR)/CMakeCache.txt" ]; then \
		cmake -S . -B "$(BUILD_DIR)" -G Ninja $(CMAKE_FLAGS); \
	fi

build: configure
	@cmake --build "$(BUILD_DIR)" -j $(JOBS)

test: build
	scripts/test-session ctest --test-dir "$(BUILD_DIR)" --output-on-failure -j $(JOBS) $(CTEST_FLAGS)

# Only the programs it starts: the tests and tools wait for `make test`.
run: configure
	@cmake --build "$(BUILD_DIR)" -j $(JOBS) --target quelvox quelvox-app
	"$(BUILD_DIR)/src/app/quelvox"

bench: build
	@scripts/test-session cmake --build "$(BUILD_DIR)" --target run_benchmarks

dist: configure
	@cmake --build "$(BUILD_DIR)" -j $(JOBS) --target dist

clean:
	rm -rf "$(BUILD_DIR)"
