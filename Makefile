# The two commands of the README:
#   make run   - set up, build and start the tutor on the bundled course
#   make test  - set up, build and pass every test (normal and sanitizer builds)
JOBS ?= $(shell nproc)
# Under CI warnings are errors (the ci preset builds into the same build/).
PRESET ?= $(if $(CI),ci,dev)
.PHONY: all deps build build-asan run test test-dev test-asan soak install package clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

build-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

run: build
	cd build/course && ../bin/tutor

test-dev: build
	ctest --preset dev -j $(JOBS)

test-asan: build-asan
	ctest --preset asan -j $(JOBS)

test: test-dev test-asan

soak: build-asan
	GRAFOLIN_SOAK_KEYS=200000 ctest --preset asan -R soak --timeout 7200

install: build
	cmake --install build $(if $(PREFIX),--prefix $(PREFIX))

package: build
	cd build && cpack -G DEB

clean:
	rm -rf build build-asan
