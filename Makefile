# The commands of the README:
#   make demo          the demo measurement on simulated modules, with a plot
#   make test          every test: the Linux build, the Windows build, the Wine
#                      checks; prints the time of each phase
#   make win32         the Windows build (Telvio.dll, Inilink.exe)
#   make linux         the Linux build
# and of docs/development.md:
#   make screenshots   pictures of the dialogs under Wine (not part of the tests)
#   make sanitize      every Linux test under the address and undefined-behaviour sanitizers,
#                      the clang build and its tests, each fuzz target briefly
#   make fuzz          every fuzz target for FUZZ_SECONDS (default 60) on every core
#   make coverage      line and branch coverage of the product code by the Linux tests
#   make bench         the poll rate of the shipped plug-in against its limit, on Linux and under Wine
#   make simulate      the seeded simulation of whole experiments, searched on every core
#                      (SEEDS=N, FROM=S, JOBS=J; MUTANTS=1 the mutants, TESTS=1 with them their
#                      failing tests, SANITIZE=1 the sanitizer build)
#   make fresh         the README's two commands in a clean Debian root, as on a
#                      fresh machine (RELEASE=bookworm for Debian 12)
.PHONY: deps linux win32 demo test screenshots bench sanitize fuzz coverage simulate fresh clean

DEMO_TARGETS = Telvio hostsim_cli modsim

deps:
	@bash scripts/install-deps.sh

linux: deps
	cmake --preset linux
	cmake --build --preset linux

win32: deps
	cmake --preset win32
	cmake --build --preset win32

# The demo builds what it runs, no test: the plug-in, the stand-in host and
# the module simulator (with the Win32 layer they link).
demo:
	@bash scripts/install-deps.sh demo
	cmake --preset linux
	cmake --build --preset linux --target $(DEMO_TARGETS)
	@bash scripts/demo.sh

test:
	@bash scripts/test.sh

screenshots: linux win32
	@bash scripts/install-deps.sh screenshots
	@bash scripts/screenshots.sh

bench: linux win32
	@bash scripts/bench.sh

# The Linux build and its tests under the address and undefined-behaviour
# sanitizers (build/sanitize); the clang build and its tests (build/clang);
# every fuzz target on its seeds and findings and a few seconds more
# (build/fuzz).
sanitize:
	@bash scripts/install-deps.sh sanitize
	@bash scripts/sanitize.sh

# Every fuzz target for FUZZ_SECONDS seconds (default 60) on every core
# (FUZZ_JOBS), one after another (FUZZ_TARGETS names some); fails on a
# finding, kept in fuzz/findings/TARGET/.
fuzz:
	@bash scripts/install-deps.sh fuzz
	@bash scripts/fuzz.sh

# Line and branch coverage of the product code by the Linux tests: the
# report in build/coverage/report/.
coverage:
	@bash scripts/install-deps.sh coverage
	@bash scripts/coverage.sh

# The seeded simulation (tests/sim): SEEDS seeds from FROM on JOBS processes,
# or with MUTANTS=1 each mutant of tests/sim/mutants until its first finding.
simulate: deps
	@bash scripts/simulate.sh

# `make demo`, then `make test`, in a clean root of Debian 13 (or RELEASE)
# made by mmdebstrap: what CI runs (scripts/fresh.sh).
RELEASE ?= trixie
fresh:
	@bash scripts/fresh.sh --release $(RELEASE)

clean:
	rm -rf build
