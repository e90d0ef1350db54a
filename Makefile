BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build deps configure clean

# The program has no exit of its own: Ctrl+C, SIGTERM or closing the terminal is how a run ends,
# not a failure to report.
run: build
	@$(BUILD_DIR)/src/couteau; status=$$?; case $$status in 0|129|130|143) ;; *) exit $$status ;; esac

test: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

build: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target couteau

deps:
	@sh scripts/install-deps.sh

configure:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

clean:
	rm -rf $(BUILD_DIR)
