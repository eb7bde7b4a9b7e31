# The two set-up commands: `make run` and `make test`. Both install what is
# missing from Debian first, then configure and build with CMake.
BUILD      ?= build
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 300
CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Where `make install` puts the program (DESTDIR stages it elsewhere), and
# the build tree that `make install` and `make package` use.
PREFIX     ?= /usr/local
DESTDIR    ?=
INSTALL_BUILD ?= build-install

.PHONY: run test bench fuzz build clean install uninstall package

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

# Installing needs no test tools; the tree is configured for PREFIX each time
# and keeps the manifest that `make uninstall` reads.
install:
	@scripts/install-deps.sh run
	@cmake -S . -B $(INSTALL_BUILD) $(CMAKE_FLAGS) -DFERNLARK_TESTS=OFF -DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null
	@cmake --build $(INSTALL_BUILD) -j $(JOBS)
	@DESTDIR="$(DESTDIR)" cmake --install $(INSTALL_BUILD) --prefix "$(PREFIX)" --strip

uninstall:
	@cmake -DMANIFEST="$(CURDIR)/$(INSTALL_BUILD)/install_manifest.txt" -P cmake/uninstall.cmake

package:
	@scripts/install-deps.sh package
	@cmake -S . -B $(INSTALL_BUILD) $(CMAKE_FLAGS) -DFERNLARK_TESTS=OFF >/dev/null
	@cmake --build $(INSTALL_BUILD) -j $(JOBS)
	@cd $(INSTALL_BUILD) && cpack -G DEB
	@ls $(INSTALL_BUILD)/*.deb

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(INSTALL_BUILD)
