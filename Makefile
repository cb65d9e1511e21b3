# Front door: `make run` and `make test`; CMake does the building.
BUILD     ?= build
ASAN      ?= build-asan
GENERATOR := $(if $(shell command -v ninja 2>/dev/null),Ninja,Unix Makefiles)
JOBS      := $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
PREFIX    ?= /usr/local
FUZZ_JOBS    ?= $(JOBS)

CONFIGURE = cmake -S . -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release

.PHONY: all run test test-release test-asan bench fuzz fuzz-build fuzz-long install deb clean FORCE

all: $(BUILD)/qrbview

$(BUILD)/qrbview: FORCE
	@tools/deps.sh run
	@$(CONFIGURE) -B $(BUILD) >/dev/null
	@cmake --build $(BUILD) --target qrbview -j $(JOBS)

run: $(BUILD)/qrbview
	cd art && ../$(BUILD)/qrbview

# The program, its manual page and the sample art under PREFIX (DESTDIR
# in front, for staging).
install: $(BUILD)/qrbview
	@cmake --build $(BUILD) --target manpage
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package of the same: $(BUILD)/qrbview_VERSION_ARCH.deb
deb: $(BUILD)/qrbview
	@tools/deps.sh deb
	@cmake --build $(BUILD) --target manpage
	cd $(BUILD) && cpack -G DEB

# The whole suite twice: as shipped, and under AddressSanitizer with
# UndefinedBehaviorSanitizer.
test: test-release test-asan

test-release:
	@tools/deps.sh test
	$(CONFIGURE) -B $(BUILD) -DQRB_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan:
	@tools/deps.sh test
	$(CONFIGURE) -B $(ASAN) -DQRB_TESTS=ON -DQRB_SANITIZE=address,undefined
	cmake --build $(ASAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

bench:
	@tools/deps.sh bench
	$(CONFIGURE) -B build-bench -DQRB_TESTS=OFF -DQRB_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	build-bench/bench/qrbbench

# Each target in turn for FUZZ_SECONDS; fuzz-long runs them all side by side
# for FUZZ_SECONDS, FUZZ_JOBS processes at a time, shared out again after
# each round so that every target reaches FUZZ_GOAL executions (fuzz/run.sh).
# FUZZ_ART may name a folder of art files to seed the viewer.
fuzz: fuzz-build
	fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

fuzz-long: fuzz-build
	fuzz/run.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

fuzz-build:
	@tools/deps.sh fuzz
	CXX=clang++ cmake -S . -B build-fuzz -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQRB_TESTS=OFF -DQRB_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN) build-bench build-fuzz
