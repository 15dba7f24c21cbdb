# Tarvex: `make play` and `make test` do the whole set-up on a fresh Debian 12 machine.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
TARVEX_WERROR ?= OFF
# Unity builds (batches of sources; see cmake/Tarvex.cmake): a clean build in about half the
# time. TARVEX_UNITY=OFF when a build directory is first made compiles file by file.
TARVEX_UNITY ?= ON
JOBS ?= $(shell nproc)

.PHONY: all deps configure build play test bench format clean asan test-asan fuzz fuzz-smoke arm64 test-arm64 deps-arm64

all: build

deps:
	@scripts/install-deps.sh

$(BUILD_DIR)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DTARVEX_WERROR=$(TARVEX_WERROR) -DTARVEX_UNITY=$(TARVEX_UNITY) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

play: build
	$(BUILD_DIR)/tarvex play

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks

# The headless runtime, game and tests cross-built for 64-bit ARM; the tests run under qemu-user.
ARM64_BUILD_DIR ?= build-arm64

deps-arm64:
	@scripts/install-deps.sh --arm64

$(ARM64_BUILD_DIR)/build.ninja: CMakeLists.txt cmake/aarch64-linux-gnu.cmake | deps-arm64
	cmake -S . -B $(ARM64_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DTARVEX_CLIENT=OFF \
	    -DTARVEX_WERROR=$(TARVEX_WERROR) -DTARVEX_UNITY=$(TARVEX_UNITY) -DTARVEX_HOST_BUILD=$(abspath $(BUILD_DIR))

arm64: deps-arm64 $(ARM64_BUILD_DIR)/build.ninja
	cmake --build $(ARM64_BUILD_DIR) -j $(JOBS)

# ARM64_TESTS picks a subset by ctest regular expression (the CI smoke run uses it). The host
# build is there too: the dumps of both architectures are compared.
test-arm64: build arm64
	cd $(ARM64_BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 900 \
	    $(if $(ARM64_TESTS),-R '$(ARM64_TESTS)')

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(ARM64_BUILD_DIR) $(ASAN_BUILD_DIR)

# The whole test suite again under AddressSanitizer and UBSan, and the libFuzzer targets: one clang
# build with the sanitizers and the fuzzers' coverage (build-asan). Clang compiles the sanitized
# code in half the time GCC takes, and one build serves both.
ASAN_BUILD_DIR ?= build-asan
FUZZ_BUILD_DIR ?= $(ASAN_BUILD_DIR)

$(ASAN_BUILD_DIR)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTARVEX_SANITIZE=ON \
	    -DTARVEX_FUZZ=ON -DTARVEX_BENCHMARKS=OFF -DTARVEX_WERROR=$(TARVEX_WERROR) -DTARVEX_UNITY=$(TARVEX_UNITY)

asan: deps $(ASAN_BUILD_DIR)/build.ninja
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)

test-asan: asan
	cd $(ASAN_BUILD_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --output-on-failure -j $(JOBS) --timeout 900

# libFuzzer targets; `scripts/fuzz.sh` runs them.
fuzz: asan

# A short run of every target from its seed corpus (CI).
fuzz-smoke: fuzz
	scripts/fuzz.sh smoke $(FUZZ_BUILD_DIR)
