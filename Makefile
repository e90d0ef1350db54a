BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# CI builds with WERROR=ON: every warning fails the build.
WERROR ?= OFF

PREFIX ?= /usr/local

.PHONY: run test install clang release sanitize fuzz format-check tidy catalogues build deps \
	test-deps configure clean

# The program has no exit of its own: Ctrl+C, SIGTERM or closing the terminal is how a run ends,
# not a failure to report. ARGS are the program's options: make run ARGS="--window".
run: build
	@$(BUILD_DIR)/src/couteau $(ARGS); status=$$?; case $$status in 0|129|130|143) ;; *) exit $$status ;; esac

test: test-deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_DIR) --output-on-failure --no-tests=error -j $(JOBS)

# The program and its manual page under PREFIX (bin/couteau, share/man/man1/couteau.1, in
# French share/man/fr/man1/couteau.1), the modules it loads (the window, the PDF pages, the
# drawings) in lib/couteau, the catalogues of its languages in share/locale.
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The test suite and the benchmarks built with clang 14, which warns of more than GCC
# (build-clang).
clang: test-deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCOUTEAU_WERROR=$(WERROR) > /dev/null
	cmake --build build-clang -j $(JOBS)
	ctest --test-dir build-clang --output-on-failure --no-tests=error -j $(JOBS)

# The test suite built as Release (-O3, no assertions), whose deeper inlining warns where the
# other builds do not (build-release).
release: test-deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DCOUTEAU_WERROR=$(WERROR) > /dev/null
	cmake --build build-release -j $(JOBS)
	ctest --test-dir build-release --output-on-failure --no-tests=error -j $(JOBS)

# Every tracked source formatted as .clang-format says.
format-check: test-deps
	sh scripts/check-format.sh

# The texts marked in the sources extracted into po/couteau.pot and merged into every
# po/LANGUAGE.po; the manual page's paragraphs into po/man/couteau.1.pot and every
# po/man/LANGUAGE.po.
catalogues:
	sh scripts/update-catalogues.sh

# clang-tidy with the checks of .clang-tidy over every source of the build, from its
# compile_commands.json.
tidy: test-deps configure
	sh scripts/run-tidy.sh $(BUILD_DIR)

# The test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer. Without
# the window front end: its test bounds the window's memory, which the sanitizers' own shadow
# memory takes past the bound.
sanitize: test-deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOUTEAU_SANITIZE=ON \
		-DCOUTEAU_BUILD_BENCH=OFF -DCOUTEAU_WINDOW=OFF -DCOUTEAU_WERROR=$(WERROR) > /dev/null
	cmake --build build-sanitize -j $(JOBS)
	ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS on a copy of its seeds; any finding fails.
FUZZ_SECONDS ?= 15
fuzz: test-deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCOUTEAU_FUZZ=ON -DCOUTEAU_BUILD_TESTS=OFF -DCOUTEAU_BUILD_BENCH=OFF \
		-DCOUTEAU_WINDOW=OFF -DCOUTEAU_WERROR=$(WERROR) > /dev/null
	cmake --build build-fuzz -j $(JOBS)
	sh scripts/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

build: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target couteau

deps:
	@sh scripts/install-deps.sh run

test-deps:
	@sh scripts/install-deps.sh test

configure:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOUTEAU_WERROR=$(WERROR) > /dev/null

clean:
	rm -rf $(BUILD_DIR) build-clang build-release build-sanitize build-fuzz
