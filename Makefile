BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: run test sanitize fuzz build deps configure clean

# The program has no exit of its own: Ctrl+C, SIGTERM or closing the terminal is how a run ends,
# not a failure to report.
run: build
	@$(BUILD_DIR)/src/couteau; status=$$?; case $$status in 0|129|130|143) ;; *) exit $$status ;; esac

test: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer. Without
# the window front end: SDL and the libraries it loads keep allocations to the end of the run,
# which the leak checker would take for the program's.
sanitize: deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOUTEAU_SANITIZE=ON \
		-DCOUTEAU_BUILD_BENCH=OFF -DCOUTEAU_WINDOW=OFF > /dev/null
	cmake --build build-sanitize -j $(JOBS)
	ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS on a copy of its seeds; any finding fails.
FUZZ_SECONDS ?= 15
fuzz: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCOUTEAU_FUZZ=ON -DCOUTEAU_BUILD_TESTS=OFF -DCOUTEAU_BUILD_BENCH=OFF \
		-DCOUTEAU_WINDOW=OFF > /dev/null
	cmake --build build-fuzz -j $(JOBS)
	sh scripts/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

build: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target couteau

deps:
	@sh scripts/install-deps.sh

configure:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

clean:
	rm -rf $(BUILD_DIR) build-sanitize build-fuzz
