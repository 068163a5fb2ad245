# Two commands do everything on a fresh Debian 12 machine:
#   make        installs what is missing, builds Linux and Windows, renders into out/
#   make check  installs what is missing, checks format and lint, runs every test (native,
#               sanitizers, Wine, fuzzing) and checks the editor's screenshots (out/screenshots/)
SHELL := /bin/bash
.ONESHELL:
.SHELLFLAGS := -eu -o pipefail -c

PACKAGES := cmake ninja-build pkg-config g++ clang libclang-rt-14-dev \
    googletest libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libsndfile1-dev \
    zlib1g-dev libz-mingw-w64-dev g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth \
    fonts-wine fonts-dejavu-core juce-modules-source-data clang-format clang-tidy python3 \
    libxcb1-dev libxcb-xtest0-dev libxcb-randr0-dev libcairo2-dev libpango1.0-dev libdbus-1-dev \
    dbus-daemon libxsimd-dev nsis lintian imagemagick dpkg-dev zip unzip man-db \
    lv2-dev liblilv-dev lilv-utils sordi jalv jackd2 xdotool ardour \
    libebur128-dev nlohmann-json3-dev valgrind chromium poppler-utils desktop-file-utils sox \
    qtractor jack-capture libasound2-dev dpf-source
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
FUZZ_SECONDS ?= 30
MODULE_FUZZ_SECONDS ?= 60
WINE_PREFIX := $(CURDIR)/build/wine

.PHONY: all deps build-linux build-windows stage check lint test-linux test-asan test-tsan \
        test-windows screenshots fuzz-check fuzz soak render install bench clean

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
	@rm -rf out/bin out/linux out/windows out/kit out/manual
	mkdir -p out/bin out/linux out/windows/Tarrabel.vst3/Contents/x86_64-win out/manual
	cp -a build/linux-release/Tarrabel.vst3 out/linux/
	cp -a build/linux-release/lv2/Tarrabel.lv2 out/linux/
	cp build/linux-release/clap/Tarrabel.clap out/linux/
	cp build/windows/clap/Tarrabel.clap out/windows/
	cp build/windows/Tarrabel.vst3/Contents/x86_64-win/Tarrabel.vst3 out/windows/Tarrabel.vst3/Contents/x86_64-win/
	# Both bundles carry the snapshots the Linux build painted through cairo.
	cp -a build/linux-release/Tarrabel.vst3/Contents/Resources out/windows/Tarrabel.vst3/Contents/
	classId=$$(build/linux-release/tools/vstpresets/tarrabel-vstpresets --module out/linux/Tarrabel.vst3 --class-id)
	packaging/check-snapshots out/linux/Tarrabel.vst3 "$$classId" >/dev/null
	packaging/check-snapshots out/windows/Tarrabel.vst3 "$$classId" >/dev/null
	for tool in build/linux-release/tools/*/tarrabel-*; do [ -x "$$tool" ] && cp "$$tool" out/bin/; done
	cp build/linux-release/manual/Tarrabel-Manual.html build/linux-release/manual/Tarrabel-Manual.pdf out/manual/
	$(MAKE) --no-print-directory render

render:
	@out/bin/tarrabel-render --module out/linux/Tarrabel.vst3 -o out/default-kick.wav
	echo "Rendered out/default-kick.wav"
	out/bin/tarrabel-render --module out/linux/Tarrabel.vst3 --all-presets out/kit --length auto
	echo "Rendered the factory kit into out/kit/"

check: deps lint test-linux test-asan test-tsan test-windows fuzz-check test-dist

# clang-format and clang-tidy over the project's files; needs a configured tree, not a build.
lint: build/linux-release/build.ninja
	@[ -f build/linux-release/compile_commands.json ] || cmake --preset linux-release >/dev/null
	tools/dev/lint build/linux-release -j $(JOBS)

test-linux: build-linux
	ctest --preset linux-release -j $(JOBS)

test-asan: build/linux-asan/build.ninja
	cmake --build build/linux-asan -j $(JOBS)
	ctest --preset linux-asan -j $(JOBS)

test-tsan: build/linux-tsan/build.ninja
	cmake --build build/linux-tsan -j $(JOBS)
	ctest --preset linux-tsan -j $(JOBS)

# The Windows tests run on one private Xvfb screen, started and stopped with the run (never
# the desktop's); the editor's window tests (gui-tests) write out/screenshots/ and check
# pixels in them.
test-windows: build-windows
	@trap 'WINEPREFIX=$(WINE_PREFIX) wineserver -k 2>/dev/null || true' EXIT
	DISPLAY= cmake/with-display ctest --preset windows -j $(JOBS)

screenshots: build-windows
	@trap 'WINEPREFIX=$(WINE_PREFIX) wineserver -k 2>/dev/null || true' EXIT
	DISPLAY= cmake/with-display ctest --preset windows -R '^gui-tests$$'
	echo "Screenshots in out/screenshots/:" $$(cd out/screenshots && ls *.png)

fuzz-check: build/fuzz/build.ninja
	cmake --build build/fuzz -j $(JOBS)
	ctest --test-dir build/fuzz --output-on-failure --no-tests=error
	tools/dev/run-fuzzers build/fuzz $(FUZZ_SECONDS) fuzz-module=$(MODULE_FUZZ_SECONDS)

fuzz: build/fuzz/build.ninja
	cmake --build build/fuzz -j $(JOBS)
	ctest --test-dir build/fuzz --output-on-failure --no-tests=error
	tools/dev/run-fuzzers build/fuzz 600

# One instance for 10 minutes of audio (make check runs the same soak for 60 s of audio).
soak: build-linux
	TARRABEL_SOAK_SECONDS=600 build/linux-release/tests/stress/stress-soak-tests

# Every benchmark, its figures printed as one table with the goals beside them; the GDI+
# player's frames under Wine for comparison. Logs and JSON in build/linux-release/bench/results/.
bench: build-linux build-windows
	@trap 'WINEPREFIX=$(WINE_PREFIX) wineserver -k 2>/dev/null || true' EXIT
	bench/run-all --linux build/linux-release --windows build/windows

# make install copies the three plug-ins (VST 3, LV2, CLAP) into the user's own folders; the
# factory presets come with the plug-in (its VST 3 program list, its LV2 bundle's presets), so
# no .vstpreset files are installed beside it.
install: build-linux
	@mkdir -p $(HOME)/.vst3
	rm -rf $(HOME)/.vst3/Tarrabel.vst3
	cp -a build/linux-release/Tarrabel.vst3 $(HOME)/.vst3/
	echo "Installed $(HOME)/.vst3/Tarrabel.vst3"
	mkdir -p $(HOME)/.lv2
	rm -rf $(HOME)/.lv2/Tarrabel.lv2
	cp -a build/linux-release/lv2/Tarrabel.lv2 $(HOME)/.lv2/
	echo "Installed $(HOME)/.lv2/Tarrabel.lv2"
	mkdir -p $(HOME)/.clap
	cp build/linux-release/clap/Tarrabel.clap $(HOME)/.clap/
	echo "Installed $(HOME)/.clap/Tarrabel.clap"
	# An earlier make install copied the factory preset files here, which hosts list beside
	# the plug-in's programs: those still identical to this build's go (never other files).
	old=$(HOME)/.vst3/presets/Hollowfen/Tarrabel
	if [ -d "$$old" ]; then
	    for file in build/linux-release/vstpresets/*.vstpreset; do
	        if cmp -s "$$file" "$$old/$${file##*/}"; then rm "$$old/$${file##*/}"; removed=1; fi
	    done
	    rmdir --ignore-fail-on-non-empty "$$old" "$${old%/*}"
	    [ -z "$${removed:-}" ] || echo "Removed the factory preset files an earlier install left in $$old"
	fi

clean:
	rm -rf build out

# --- Releases: factory presets as VST 3 preset files, installer, package, archives ----------
# make dist writes out/dist/ from both builds, every name carrying the version that
# project(VERSION ...) sets. Both bundles carry the editor's snapshots for hosts' plug-in
# browsers, painted by the Linux build (tools/snapshots); make-dist fails without them.
# make test-dist checks the .deb (unpacked, and lintian) and the archive, and runs the
# installer and its uninstaller under Wine.
DIST := out/dist

.PHONY: vstpresets dist test-dist

# The Linux build makes its presets with every build; the Windows one makes its own under Wine.
vstpresets: build-linux build-windows
	@trap 'WINEPREFIX=$(WINE_PREFIX) wineserver -k 2>/dev/null || true' EXIT
	cmake --build build/windows --target vstpresets

dist: deps vstpresets
	packaging/make-dist --linux build/linux-release --windows build/windows --out $(DIST)

test-dist: dist
	packaging/check-linux-dist $(DIST) build/linux-release
	packaging/check-windows-installer $(DIST) build/windows
