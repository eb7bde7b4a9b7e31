# The two set-up commands: `make run` and `make test`. Both install what is
# missing from Debian first, then configure and build with CMake.
BUILD      ?= build
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 300
CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test bench fuzz build clean

run:
	@scripts/install-deps.sh run
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DFERNLARK_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target fernlark
	@scripts/run.sh $(BUILD)/fernlark

test:
	@scripts/install-deps.sh test
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DFERNLARK_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench:
	@scripts/install-deps.sh bench
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DFERNLARK_TESTS=OFF -DFERNLARK_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@scripts/bench.sh $(BENCH_BUILD)

fuzz:
	@scripts/install-deps.sh fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERNLARK_TESTS=OFF -DFERNLARK_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target store_fuzz
	@scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
