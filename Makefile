# `make`       builds both editions (Linux terminal edition and quorvane.exe)
# `make run`   builds and runs a short demonstration session against loopback
# `make test`  builds everything and runs every test: native, Windows under Wine, sanitizers
# `make bench` prints the figures of quorvane.exe under Wine beside their goals
# `make screenshots` saves screenshots of quorvane.exe (idle, in a loopback session)
# Each target first installs what is missing (Debian 12, as root), so a fresh machine needs
# nothing else.
SHELL := /bin/bash
CMAKE_CONFIGURE = cmake --preset $(1) >/dev/null
CMAKE_BUILD = cmake --build --preset $(1)

.PHONY: all setup native windows asan tsan run test bench screenshots clean

all: native windows

setup:
	@./tools/setup.sh

native windows asan tsan: setup
	@$(call CMAKE_CONFIGURE,$@)
	@$(call CMAKE_BUILD,$@)

run: native
	@./tools/demo.sh

test: native windows asan tsan
	@./tools/run-tests.sh

bench: windows
	@./tools/bench.sh

screenshots: windows
	@./tools/screenshots.sh

clean:
	@[ ! -d build/windows/wineprefix ] || ./tools/wine-run.sh build/windows/wineprefix --stop
	rm -rf build
