# The front door. Each target installs the Debian packages that it lacks.

JOBS ?= $(shell nproc)
NEED := scripts/need-packages
CTEST := ctest --parallel $(JOBS) --output-on-failure --no-tests=error --timeout 600
SOURCES = $(shell find include src tests examples bench fuzz -name '*.h' -o -name '*.cpp')

ifneq ($(shell command -v ccache),)
export CMAKE_CXX_COMPILER_LAUNCHER ?= ccache
export CCACHE_SLOPPINESS ?= pch_defines,time_macros
endif

.PHONY: example test check bench docs format clean
.PHONY: configure check-format check-headers check-exports check-sanitize check-windows check-install
.NOTPARALLEL:

example: configure
	cmake --build build/release --parallel $(JOBS) --target ozn_tour
	cd build && release/examples/ozn_tour

test: configure
	cmake --build build/release --parallel $(JOBS)
	$(CTEST) --test-dir build/release

check: check-format check-headers check-exports check-sanitize check-windows check-install

bench: configure
	cmake --build build/release --parallel $(JOBS) --target ozn_bench

# Feeds damaged input to each reader for FUZZ_SECONDS seconds; fails on a finding. Needs clang and its libFuzzer.
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz:
	@$(NEED) clang lld libclang-rt-dev cmake ninja-build
	JOBS=$(JOBS) scripts/fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

docs:
	@$(NEED) doxygen
	mkdir -p build/docs
	doxygen docs/Doxyfile
	@# The pages link to the examples by their places beside the README and the guide.
	mkdir -p build/docs/html/examples build/docs/examples
	cp examples/*.cpp examples/*.h build/docs/html/examples/
	cp examples/*.cpp examples/*.h build/docs/examples/
	@echo "The reference is at build/docs/html/index.html"

format:
	@$(NEED) clang-format
	@clang-format -i $(SOURCES)

clean:
	rm -rf build

configure:
	@$(NEED) g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev
	cmake --preset release

check-format:
	@$(NEED) clang-format
	@clang-format --dry-run --Werror $(SOURCES)

check-headers:
	@$(NEED) g++
	scripts/check-headers $(JOBS)

# What the public headers declare, the library exports.
check-exports: configure
	@$(NEED) clang python3 binutils
	cmake --build build/release --parallel $(JOBS) --target ozn
	scripts/check-exports build/release/src/libozn.so

check-sanitize:
	@$(NEED) clang lld libclang-rt-dev cmake ninja-build libgtest-dev libgmock-dev
	cmake --preset sanitize
	cmake --build build/sanitize --parallel $(JOBS)
	$(CTEST) --test-dir build/sanitize

check-windows:
	@$(NEED) g++-mingw-w64-x86-64-posix wine wine64 googletest cmake ninja-build
	cmake --preset windows
	cmake --build build/windows --parallel $(JOBS)
	scripts/check-headers $(JOBS) x86_64-w64-mingw32-g++-posix
	scripts/check-exports build/windows/bin/ozn.dll
	scripts/run-windows --start
	# Wine's own exit now and then trips the host loader after a test has passed; such a test runs again.
	trap 'scripts/run-windows --stop' EXIT; $(CTEST) --repeat until-pass:3 --test-dir build/windows

# Builds the examples as a caller would: against the installed package alone.
check-install: configure
	cmake --build build/release --parallel $(JOBS) --target ozn
	rm -rf build/install
	cmake --install build/release --prefix build/install/prefix >/dev/null
	cmake -S examples -B build/install/examples -G Ninja -DCMAKE_PREFIX_PATH="$(CURDIR)/build/install/prefix"
	cmake --build build/install/examples
	# The program names the library by its ABI version, not by the bare development name.
	readelf -d build/install/examples/ozn_tour | grep -q 'NEEDED.*\[libozn\.so\.1\]'
	cd build/install && examples/ozn_tour && examples/ozn_own_class
