# Top-level entry points. `make demo` and `make test` install what is missing.
SANITIZE ?=
ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-san
CMAKE_FLAGS += -DBV_SANITIZE=ON
# The leak checker does not finish under user-mode emulation.
export ASAN_OPTIONS = detect_leaks=0
else
BUILD_DIR ?= build
endif
JOBS ?= $(shell nproc)

.PHONY: all build test demo bench deps configure clean

all: build

deps:
	@sh scripts/install-deps

configure:
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS); \
	fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: deps
	@$(MAKE) --no-print-directory build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

demo: deps
	@$(MAKE) --no-print-directory build
	sh scripts/demo $(BUILD_DIR)

bench:
	@BV_EXTRA_PKGS=ghdl sh scripts/install-deps
	@$(MAKE) --no-print-directory build
	sh bench/run $(BUILD_DIR)

clean:
	rm -rf build build-san
