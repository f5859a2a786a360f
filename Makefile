# The two commands of the README:
#   make play   installs what is missing, builds, and starts the game (headless autoplay when
#               there is no display)
#   make test   installs what is missing, builds, and runs every test
#   make test-asan  the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer, in
#               their own folder (build-asan); leaks inside the GL driver are suppressed by
#               tools/lsan.supp, leaks of our own code fail the test
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
STAMP := $(BUILD)/.setup-done

.PHONY: play test test-asan soak build setup bench clean

$(STAMP): tools/setup.sh
	@./tools/setup.sh
	@mkdir -p $(BUILD) && touch $(STAMP)

setup: $(STAMP)

$(BUILD)/Makefile: $(STAMP) CMakeLists.txt
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

# Long runs of many fields are soak tests (a test suite whose name starts with "Soak"): they stay
# out of `make test` and run with `make soak` (which sets GRASSROAD_SOAK; without it a soak test
# skips itself, so that a run of the whole suite stays short).
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -E '^Soak'

ASAN_BUILD ?= build-asan
# The sanitizers' settings for the test run, given here: a test's ENVIRONMENT from the test
# discovery carries only the first variable of a list.
ASAN_RUN_OPTIONS := detect_leaks=1:abort_on_error=0:strict_string_checks=1
LSAN_RUN_OPTIONS := suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0
UBSAN_RUN_OPTIONS := print_stacktrace=1:halt_on_error=1
test-asan: $(STAMP)
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRASSROAD_SANITIZE=ON -DGRASSROAD_BENCH=OFF
	ASAN_OPTIONS=detect_leaks=0 cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=$(ASAN_RUN_OPTIONS) LSAN_OPTIONS=$(LSAN_RUN_OPTIONS) UBSAN_OPTIONS=$(UBSAN_RUN_OPTIONS) \
	  ctest --output-on-failure -j $(JOBS) -E '^Soak'

soak: build
	cd $(BUILD) && GRASSROAD_SOAK=1 ctest --output-on-failure -j $(JOBS) -R '^Soak'

play: build
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/app/grassroad $(ARGS); \
	else \
	  echo "No display found: playing three fields headless with the autopilot."; \
	  $(BUILD)/app/grassroad --headless --autoplay --fields 3 --frames 200000 $(ARGS); \
	fi

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
