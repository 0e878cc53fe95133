# `make`       builds both editions (Linux terminal edition and quorvane.exe)
# `make run`   builds quorvane.exe and runs it under Wine (on $DISPLAY, or a short loopback
#              session under Xvfb with a screenshot when there is no display)
# `make demo`  the terminal edition's demonstration session against loopback
# `make test`  builds everything and runs every test: native, Windows under Wine, sanitizers
# `make bench` builds and prints the speed figures beside their references
# `make screenshots` saves screenshots of quorvane.exe (idle, in a loopback session)
# `make package` builds the Debian package of the terminal edition and checks it with lintian
# Each target first installs what is missing (Debian 12, as root), so a fresh machine needs
# nothing else.
SHELL := /bin/bash
CMAKE_CONFIGURE = cmake --preset $(1) >/dev/null
CMAKE_BUILD = cmake --build --preset $(1)

.PHONY: all setup native windows asan tsan run demo test bench screenshots package clean

all: native windows

setup:
	@./tools/setup.sh

native windows asan tsan: setup
	@$(call CMAKE_CONFIGURE,$@)
	@$(call CMAKE_BUILD,$@)

run: windows
	@./tools/run-gui.sh

demo: native
	@./tools/demo.sh

# The sanitizer presets are built by run-tests.sh, beside the Windows suite.
test: native windows
	@./tools/run-tests.sh

bench: native windows
	@./tools/bench.sh

screenshots: windows
	@./tools/screenshots.sh

package: setup
	@./tools/package.sh

clean:
	@[ ! -d build/windows/wineprefix ] || ./tools/wine-run.sh build/windows/wineprefix --stop
	rm -rf build
