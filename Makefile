# Front door: `make run` and `make test`; CMake does the building.
BUILD     ?= build
ASAN      ?= build-asan
GENERATOR := $(if $(shell command -v ninja 2>/dev/null),Ninja,Unix Makefiles)
JOBS      := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all run test test-core test-asan bench fuzz deps clean

all: $(BUILD)/qrbview

$(BUILD)/qrbview: FORCE
	@cmake -S . -B $(BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DQRB_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) --target qrbview -j $(JOBS)

run: $(BUILD)/qrbview
	cd art && ../$(BUILD)/qrbview

deps:
	@tools/deps.sh test

test: deps
	cmake -S . -B $(BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DQRB_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN) build-bench build-fuzz

FORCE:
