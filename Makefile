# The project's commands. Each does its own set-up on a fresh machine.
BUILD ?= build
JOBS ?= 2

.PHONY: all bootstrap configure build test demo bench package fuzz test-sanitized clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD) -G Ninja -Wno-dev >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	@scripts/demo $(BUILD)

bench: build
	@bench/run $(BUILD)

package: build
	@cmake --build $(BUILD) --target package

# The engine's fuzz targets under AddressSanitizer and UBSan, FUZZ_SECONDS
# each (default ten minutes), side by side; what they find is kept in
# fuzz/regressions/, their grown corpus in $(BUILD)-fuzz/corpus/.
FUZZ_SECONDS ?= 600
fuzz:
	@scripts/bootstrap fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -G Ninja -Wno-dev -DCORVANTA_FUZZ=ON >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target statement_fuzz format_fuzz
	@scripts/fuzz $(BUILD)-fuzz $(FUZZ_SECONDS)

# The engine's tests and the replay of every stored fuzz input under
# AddressSanitizer and UBSan.
test-sanitized: bootstrap
	@cmake -S . -B $(BUILD)-sanitized -G Ninja -Wno-dev -DCORVANTA_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD)-sanitized -j $(JOBS) --target oradb_tests oradb_locale_test fuzz_replay_tests
	@cd $(BUILD)-sanitized/bin && export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 && \
	  ./oradb_tests --gtest_brief=1 && ./oradb_locale_test --gtest_brief=1 && \
	  ORADB_TEST_LOCALE=pt_BR.UTF-8 ./oradb_locale_test --gtest_brief=1 && ./fuzz_replay_tests --gtest_brief=1

clean:
	rm -rf $(BUILD) $(BUILD)-fuzz $(BUILD)-sanitized
