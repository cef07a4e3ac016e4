# The two commands of the README: `make run` and `make test`. Both install the Debian packages
# they need (when missing), configure and build first.
BUILD      ?= build
JOBS       ?= $(shell nproc)
PACKAGES   := cmake ninja-build g++ clang libclang-rt-14-dev pkg-config qt6-base-dev qt6-tools-dev qt6-tools-dev-tools \
              qt6-l10n-tools libplist-dev libplist-utils libgtest-dev libgmock-dev libbenchmark-dev \
              cron xvfb xauth xdotool imagemagick hyperfine time
SUDO       := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test test-sanitize fuzz bench install clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing:" $$missing; \
	    $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	    $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

$(BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./scripts/run.sh $(BUILD)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600
	@if command -v clang++ >/dev/null 2>&1; then $(MAKE) --no-print-directory fuzz FUZZ_SECONDS=60; \
	else echo "clang++ is not installed: no fuzz run"; fi

# The reader's fuzz target (clang's libFuzzer), seeded with every fixture in both forms.
# Findings go to $(FUZZ_BUILD)/findings; keep each as a fixture in tests/fixtures/fuzz.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 600
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	    -DTIDYBOOK_FUZZ=ON -DTIDYBOOK_WERROR=OFF -DTIDYBOOK_BUILD_TESTS=OFF -DTIDYBOOK_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_reader
	rm -rf $(FUZZ_BUILD)/seeds && mkdir -p $(FUZZ_BUILD)/seeds $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/findings
	n=0; for f in $$(find tests/fixtures examples -type f -name '*.plist' -o -type f -path '*fuzz*'); do \
	    n=$$((n+1)); cp "$$f" $(FUZZ_BUILD)/seeds/$$n.plist; \
	    plistutil -i "$$f" -o $(FUZZ_BUILD)/seeds/$$n.bin -f bin >/dev/null 2>&1 || true; done
	ASAN_OPTIONS=detect_leaks=0 ./$(FUZZ_BUILD)/fuzz_reader -max_total_time=$(FUZZ_SECONDS) -max_len=65536 \
	    -timeout=10 -rss_limit_mb=4096 -artifact_prefix=$(FUZZ_BUILD)/findings/ -print_final_stats=1 \
	    $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/seeds

# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_BUILD ?= build-sanitize
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIDYBOOK_SANITIZE=ON \
	    -DTIDYBOOK_BUILD_BENCH=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen \
	    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	    ctest --output-on-failure -j $(JOBS) --timeout 900

PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: build
	./scripts/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)
