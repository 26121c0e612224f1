# Atelier — build, run and test. Each target installs what it lacks on first use.
SHELL := /bin/bash
.DEFAULT_GOAL := build

BUILD_DIR ?= build
APT_PACKAGES := build-essential cmake pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev \
  webkit2gtk-driver libbrotli-dev brotli nlohmann-json3-dev libgtest-dev googletest \
  xvfb xauth chromium clang libclang-rt-14-dev clang-format fonts-dejavu-core dbus-x11 \
  libsimdjson-dev zlib1g-dev qpdf poppler-utils lld libreoffice-calc-nogui zbar-tools \
  python3-cryptography

# The host core cross-compiled for Windows and tested under Wine (make test-windows).
# GoogleTest is built from Debian's source package with the MinGW toolchain.
WINDOWS_BUILD_DIR ?= build-windows
APT_PACKAGES_WINDOWS := g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 googletest cmake
WINE_ENV = WINEPREFIX=$(abspath $(WINDOWS_BUILD_DIR))/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE_DIR := /usr/lib/wine

.PHONY: deps build page host run test test-host test-page test-e2e test-windows lint-host clean

# System packages (Debian 12). Root installs them; anyone else is told what is missing.
INSTALLER_APT = missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" != 0 ]; then \
	    echo "Paquets système manquants :$$missing" >&2; \
	    echo "Installez-les en root : apt-get install$$missing" >&2; exit 1; \
	  fi; \
	  echo "Installation des paquets système :$$missing"; \
	  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi

.deps/apt.stamp: Makefile
	@$(call INSTALLER_APT,$(APT_PACKAGES))
	@mkdir -p .deps && touch $@

.deps/apt-windows.stamp: Makefile
	@$(call INSTALLER_APT,$(APT_PACKAGES_WINDOWS))
	@mkdir -p .deps && touch $@

node_modules/.package-lock.json: package.json package-lock.json
	npm ci --no-audit --no-fund
	@touch $@

# PBKDF2 for pages without WebCrypto, compiled from our own C source; bulk
# memory turns the compiler's copies into instructions, so no libc is needed.
# The vector build is the fast one; the scalar one serves engines without
# WebAssembly SIMD.
PBKDF2_WASM := app/records/pbkdf2/pbkdf2.wasm app/records/pbkdf2/pbkdf2-simd.wasm
PBKDF2_CLANG := clang --target=wasm32 -O3 -mbulk-memory -nostdlib -Wl,--no-entry \
  -Wl,--export=adresse_tampon -Wl,--export=preparer -Wl,--export=commencer_bloc \
  -Wl,--export=iterer -Wl,--export=finir_bloc -Wl,--export=oublier \
  -Wl,--export=empreintes_lot -Wl,--export=__heap_base
app/records/pbkdf2/pbkdf2.wasm: app/records/pbkdf2/pbkdf2.c .deps/apt.stamp
	$(PBKDF2_CLANG) -o $@ $<
app/records/pbkdf2/pbkdf2-simd.wasm: app/records/pbkdf2/pbkdf2.c .deps/apt.stamp
	$(PBKDF2_CLANG) -msimd128 -o $@ $<

deps: .deps/apt.stamp node_modules/.package-lock.json $(PBKDF2_WASM)

page: deps
	npm run build

host: page
	@if [ ! -f $(BUILD_DIR)/CMakeCache.txt ]; then cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release; fi
	cmake --build $(BUILD_DIR) -j$$(nproc)

build: host
	@echo "Exécutable : $(BUILD_DIR)/talven-atelier"

# Without a display the window cannot open: say so, or run under Xvfb when asked (make run XVFB=1).
run: build
	@if [ -n "$(XVFB)" ]; then \
	  exec xvfb-run -a -s "-screen 0 1280x900x24" $(BUILD_DIR)/talven-atelier; \
	elif [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "Aucun écran graphique n'est disponible (DISPLAY et WAYLAND_DISPLAY sont vides)." >&2; \
	  echo "Lancez l'application depuis une session de bureau, ou sans écran avec : make run XVFB=1" >&2; \
	  exit 2; \
	else \
	  exec $(BUILD_DIR)/talven-atelier; \
	fi

# Host C++ sources against .clang-format; reports, never rewrites (clang-format -i does that).
HOST_SOURCES = $(shell find src tests/host bench -name '*.cpp' -o -name '*.h')
lint-host: .deps/apt.stamp
	clang-format --dry-run -Werror $(HOST_SOURCES)

test-host: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure

test-page: deps
	npm run typecheck
	npm run lint
	npx vitest run

test-e2e: build
	npx playwright test

# A private Wine prefix in the build folder (made once, about 20 s, and finished before
# anything else runs in it: a first test started while the new prefix was still being
# written failed at once), its server kept up for the whole run so each test binary
# starts fast, and stopped at the end. Wine's own
# services are started before the tests: started by a test, they would inherit its output
# and ctest would wait on them forever.
test-windows: .deps/apt-windows.stamp
	@if [ ! -f $(WINDOWS_BUILD_DIR)/CMakeCache.txt ]; then \
	  cmake -S . -B $(WINDOWS_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release; \
	fi
	cmake --build $(WINDOWS_BUILD_DIR) -j$$(nproc)
	@if [ ! -f $(WINDOWS_BUILD_DIR)/wine/system.reg ]; then \
	  mkdir -p $(WINDOWS_BUILD_DIR)/wine && $(WINE_ENV) $(WINE_DIR)/wine64 wineboot -i && $(WINE_ENV) $(WINE_DIR)/wineserver -w; \
	fi
	@$(WINE_ENV) $(WINE_DIR)/wineserver -p >/dev/null 2>&1 </dev/null; \
	$(WINE_ENV) $(WINE_DIR)/wine64 wineboot >/dev/null 2>&1 </dev/null; \
	status=0; $(WINE_ENV) ctest --test-dir $(WINDOWS_BUILD_DIR) --output-on-failure || status=$$?; \
	$(WINE_ENV) $(WINE_DIR)/wineserver -k; exit $$status

test: build
	$(MAKE) --no-print-directory lint-host
	$(MAKE) --no-print-directory test-host
	$(MAKE) --no-print-directory test-page
	$(MAKE) --no-print-directory test-e2e
	$(MAKE) --no-print-directory test-windows

clean:
	rm -rf $(BUILD_DIR) $(WINDOWS_BUILD_DIR) dist .deps test-results playwright-report
