# Two commands set up and use TOMARIO on a fresh Debian machine:
#   make run    installs what is missing, builds, installs into dist/ and starts the program
#   make test   installs what is missing, builds and runs every test
# to install it as a desktop program:
#   make install    installs into PREFIX (/usr/local unless given), with its
#                   menu entry, icon, metadata and file types
#   make deb        builds the Debian package build-deb/tomario_<version>_amd64.deb
# and a few more check the code:
#   make build-clang   builds everything with clang as well (in build-clang/)
#   make test-asan     builds and runs every test under AddressSanitizer and
#                      UndefinedBehaviorSanitizer, stopping at the first report
#   make fuzz          runs each fuzz target for FUZZ_SECONDS
#   make lint          checks the formatting and runs clang-tidy
BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
DIST_DIR   ?= dist
PREFIX     ?= /usr/local
DEB_DIR    ?= build-deb
CLANG_DIR  ?= build-clang
ASAN_DIR   ?= build-asan
FUZZ_DIR   ?= build-fuzz
FUZZ_SECONDS ?= 300
# Debian 12's clang; the formatting and the findings differ between versions.
CLANG_CXX  ?= clang++-14

configure = cmake -S . -B $(1) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(2)
fuzz_targets = fuzz_data_file fuzz_filter_file fuzz_page_store_file fuzz_journal_file \
    fuzz_open_library_books fuzz_open_library_edition fuzz_google_books fuzz_csv_file

.PHONY: run test bench fuzz build build-clang test-asan lint format clean install deb

build:
	$(call configure,$(BUILD_DIR))
	cmake --build $(BUILD_DIR)

run:
	scripts/install-deps.sh run
	$(MAKE) build
	cmake --install $(BUILD_DIR) --prefix $(DIST_DIR) --component portable
	$(DIST_DIR)/Tomario

# The program knows the folder it is installed in from the build, so the
# build is configured for PREFIX. DESTDIR stages the files elsewhere. The
# caches of the menu, the icons and the file types are brought up to date
# when the files go to their real place.
install:
	scripts/install-deps.sh build
	$(call configure,$(BUILD_DIR),-DCMAKE_INSTALL_PREFIX=$(PREFIX))
	cmake --build $(BUILD_DIR)
	cmake --install $(BUILD_DIR) --component desktop
	if [ -z "$(DESTDIR)" ]; then \
	    update-desktop-database -q $(PREFIX)/share/applications 2>/dev/null || true; \
	    gtk-update-icon-cache -q -t $(PREFIX)/share/icons/hicolor 2>/dev/null || true; \
	    update-mime-database $(PREFIX)/share/mime 2>/dev/null || true; \
	fi

# Built in a tree of its own, for the prefix /usr and without tests or
# benchmarks; then checked: its files and lintian.
deb:
	scripts/install-deps.sh deb
	$(call configure,$(DEB_DIR),-DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF -DTOMARIO_BENCH=OFF)
	cmake --build $(DEB_DIR)
	cd $(DEB_DIR) && cpack -G DEB
	scripts/check-deb.sh $(DEB_DIR)/tomario_*_amd64.deb

test:
	scripts/install-deps.sh test
	$(MAKE) build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j2

build-clang:
	scripts/install-deps.sh clang
	$(call configure,$(CLANG_DIR),-DCMAKE_CXX_COMPILER=$(CLANG_CXX))
	cmake --build $(CLANG_DIR)

test-asan:
	scripts/install-deps.sh asan
	$(call configure,$(ASAN_DIR),-DCMAKE_CXX_COMPILER=$(CLANG_CXX) -DTOMARIO_SANITIZE=ON -DTOMARIO_BENCH=OFF)
	cmake --build $(ASAN_DIR)
	ctest --test-dir $(ASAN_DIR) --output-on-failure -j2 --stop-on-failure

bench:
	scripts/install-deps.sh bench
	$(call configure,build-bench,-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF)
	cmake --build build-bench
	bench/run-benchmarks.sh build-bench

fuzz:
	scripts/install-deps.sh fuzz
	$(call configure,$(FUZZ_DIR),-DCMAKE_CXX_COMPILER=$(CLANG_CXX) -DTOMARIO_FUZZ=ON)
	cmake --build $(FUZZ_DIR) --target $(fuzz_targets)
	tests/fuzz/run-fuzzer.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(fuzz_targets)

# Reads the compile commands of the gcc build, which make test has built.
lint:
	scripts/install-deps.sh lint
	$(MAKE) build
	scripts/lint.sh $(BUILD_DIR)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i

clean:
	rm -rf $(BUILD_DIR) $(CLANG_DIR) $(ASAN_DIR) build-bench $(FUZZ_DIR) $(DEB_DIR)
