# The two commands of the README:
#   make run   - set up, build and start the tutor on the bundled course
#   make test  - set up, build and pass every test (normal and sanitizer builds)
JOBS ?= $(shell nproc)
# Under CI warnings are errors (the ci preset builds into the same build/).
PRESET ?= $(if $(CI),ci,dev)
.PHONY: all deps format format-check tidy build build-asan run run-window test test-dev test-asan soak install package clean web serve-web test-web web-test-deps

all: build

# The package groups (scripts/packages/*.txt) the goals on the command line
# need: playing needs only "run"; the tests, the web page and the package
# bring their own. They are installed at once, in one apt transaction, before
# anything is built.
GOALS = $(or $(MAKECMDGOALS),all)
DEPS_GROUPS = run $(strip \
  $(if $(filter test test-dev test-asan soak format-check tidy,$(GOALS)),test package server) \
  $(if $(filter test web serve-web test-web package,$(GOALS)),web) \
  $(if $(filter package,$(GOALS)),package server))
deps:
	@scripts/install-deps.sh $(DEPS_GROUPS)

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

build-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

run: build
	cd build/course && ../bin/tutor

run-window: build
	cd build/course && ../bin/tutor --display=window

test-dev: build
	ctest --preset dev -j $(JOBS)

test-asan: build-asan
	ctest --preset asan -j $(JOBS)

test: format-check tidy test-dev test-asan test-web

# The tutor as a web page in build/web (WebAssembly, Debian's emscripten; its
# JavaScript optimiser needs Debian's acorn, found through NODE_PATH). The
# course comes from the native build.
WEB_ENV = NODE_PATH=/usr/share/nodejs
WEB_PORT ?= 8000
web: build
	$(WEB_ENV) emcmake cmake --preset web >/dev/null
	$(WEB_ENV) cmake --build --preset web -j $(JOBS)

serve-web: web
	@echo "Grafolin on http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops it)"
	python3 -m http.server --bind 127.0.0.1 --directory build/web $(WEB_PORT)

# puppeteer-core and what it needs, from the lock file.
web-test-deps:
	@[ tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ] || \
	  npm ci --prefix tests/web --no-audit --no-fund

test-web: web web-test-deps
	ctest --test-dir build/web --output-on-failure

soak: build-asan
	GRAFOLIN_SOAK_KEYS=200000 ctest --preset asan -R soak --timeout 7200

# Into /usr/local (or PREFIX, under DESTDIR): built as the user; only the
# copying is done through sudo, and only where the user cannot write there.
INSTALL_INTO = $(DESTDIR)$(or $(PREFIX),/usr/local)
install: build
	@d='$(INSTALL_INTO)'; while [ ! -e "$$d" ]; do d=$$(dirname "$$d"); done; \
	if [ -w "$$d" ]; then \
	  cmake --install build $(if $(PREFIX),--prefix $(PREFIX)); \
	else \
	  echo "Installing into $(INSTALL_INTO) needs root: through sudo"; \
	  sudo env DESTDIR='$(DESTDIR)' cmake --install build $(if $(PREFIX),--prefix $(PREFIX)) && \
	  sudo chown "$$(id -u):$$(id -g)" build/install_manifest.txt; \
	fi

package: web
	cd build && cpack -G DEB

# Layout as .clang-format says: `make format` applies it, `make format-check`
# (part of `make test`) fails on any file that does not follow it.
FORMAT_FILES = git ls-files -z '*.cpp' '*.h' '*.c'
format:
	$(FORMAT_FILES) | xargs -0 clang-format -i

format-check: deps
	$(FORMAT_FILES) | xargs -0 clang-format --dry-run --Werror

# clang-tidy's checks of .clang-tidy over the programs' sources (part of
# `make test`).
tidy: build
	scripts/tidy.sh $(JOBS)

clean:
	rm -rf build build-asan
