# Two commands do everything on a fresh Debian 12 machine:
#   make        installs what is missing, builds Linux and Windows, renders into out/
#   make check  installs what is missing, runs every test (native, sanitizers, Wine, fuzzing)
SHELL := /bin/bash
.ONESHELL:
.SHELLFLAGS := -eu -o pipefail -c

PACKAGES := cmake ninja-build pkg-config g++ clang libclang-rt-14-dev \
    googletest libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libsndfile1-dev \
    zlib1g-dev libz-mingw-w64-dev g++-mingw-w64-x86-64-posix wine wine64 \
    juce-modules-source-data libxsimd-dev
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
FUZZ_SECONDS ?= 30
WINE_PREFIX := $(CURDIR)/build/wine

.PHONY: all deps build-linux build-windows stage check test-linux test-asan test-tsan test-windows \
        fuzz-check fuzz render install bench clean

all: deps build-linux build-windows stage

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done)
	if [ -n "$$missing" ]; then
	    echo "Installing: $$missing"
	    $(SUDO) apt-get update -q
	    $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing
	fi

build/%/build.ninja: | deps
	cmake --preset $* >/dev/null

build-linux: build/linux-release/build.ninja
	cmake --build build/linux-release -j $(JOBS)

build-windows: build/windows/build.ninja
	cmake --build build/windows -j $(JOBS)

# What a user wants, out of the build trees: tools, both plug-in bundles, renders.
stage: build-linux build-windows
	@rm -rf out/bin out/linux out/windows out/kit
	mkdir -p out/bin out/linux out/windows/Tarrabel.vst3/Contents/x86_64-win
	cp -a build/linux-release/Tarrabel.vst3 out/linux/
	cp build/windows/Tarrabel.vst3/Contents/x86_64-win/Tarrabel.vst3 out/windows/Tarrabel.vst3/Contents/x86_64-win/
	for tool in build/linux-release/tools/*/tarrabel-*; do [ -x "$$tool" ] && cp "$$tool" out/bin/; done
	$(MAKE) --no-print-directory render

render:
	@out/bin/tarrabel-render --module out/linux/Tarrabel.vst3 -o out/default-kick.wav
	echo "Rendered out/default-kick.wav"
	out/bin/tarrabel-render --module out/linux/Tarrabel.vst3 --all-presets out/kit
	echo "Rendered the factory kit into out/kit/"

check: deps test-linux test-asan test-tsan test-windows fuzz-check

test-linux: build-linux
	ctest --preset linux-release -j $(JOBS)

test-asan: build/linux-asan/build.ninja
	cmake --build build/linux-asan -j $(JOBS)
	ctest --preset linux-asan -j $(JOBS)

test-tsan: build/linux-tsan/build.ninja
	cmake --build build/linux-tsan -j $(JOBS)
	ctest --preset linux-tsan -j $(JOBS)

test-windows: build-windows
	@trap 'WINEPREFIX=$(WINE_PREFIX) wineserver -k 2>/dev/null || true' EXIT
	ctest --preset windows -j $(JOBS)

fuzz-check: build/fuzz/build.ninja
	cmake --build build/fuzz -j $(JOBS)
	tools/run-fuzzers build/fuzz $(FUZZ_SECONDS)

fuzz: build/fuzz/build.ninja
	cmake --build build/fuzz -j $(JOBS)
	tools/run-fuzzers build/fuzz 600

bench: build-linux
	@for b in build/linux-release/bench/*/tarrabel-bench-*; do "$$b"; done

install: build-linux
	@mkdir -p $(HOME)/.vst3
	rm -rf $(HOME)/.vst3/Tarrabel.vst3
	cp -a build/linux-release/Tarrabel.vst3 $(HOME)/.vst3/
	echo "Installed $(HOME)/.vst3/Tarrabel.vst3"

clean:
	rm -rf build out
