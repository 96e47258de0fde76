# Two entry points: `make run` and `make test`. Both install what they need first.
PACKAGES := g++ cmake make libncurses-dev libgtest-dev tmux clang dpkg-dev groff man-db file acl
# Without dpkg (another distribution) only these are looked for; cmake reports missing libraries.
TOOLS := cmake c++
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
# Warnings stop the build in `make test` (and so in CI); a build by hand keeps its own setting.
WERROR_FLAG = $(if $(KAREL_WERROR),-DKAREL_WERROR=$(KAREL_WERROR))

.PHONY: run test unit build build-asan build-tsan tsan fuzz deps format clean install uninstall deb
.PHONY: web build-web test-web deps-web

# Karel starts in build/tunti, a copy of the lesson pack, so that the file dialog lists its
# worlds; files there that were changed or saved are never overwritten.
run: build
	@mkdir -p build/tunti
	@for f in examples/*.KAR examples/*.TAVOITE examples/*.KGB; do \
	  [ -e "$$f" ] && [ ! -e "build/tunti/$${f#examples/}" ] && cp "$$f" build/tunti/; true; \
	done
	cd build/tunti && ../karel

test: KAREL_WERROR = ON
test: build build-asan
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory tsan fuzz KAREL_WERROR=$(KAREL_WERROR)
	$(MAKE) --no-print-directory test-web KAREL_WERROR=$(KAREL_WERROR)

# The quick tests (no terminal, no install, no soak): seconds, for the edit-compile loop.
unit: build
	cd build && ctest --output-on-failure -j $(JOBS) -LE '^(e2e|soak|install)$$'

# Every scenario test hands the program thread and the test thread the headless console in
# turn; ThreadSanitizer checks that hand-off. Left out: the soak (a minute there) and the tests
# of stack and address-space limits, which its larger frames and shadow memory overrun.
# Without address randomisation where allowed: gcc 12's ThreadSanitizer cannot map its shadow
# memory on kernels that randomise more address bits.
TSAN_SKIP := compiler_small_stack|LargeStack.TakesTheLargest|TooDeepForTheStack
tsan: build-tsan
	cd build-tsan && $$(setarch -R true 2>/dev/null && echo setarch -R) \
	  ctest --output-on-failure -j $(JOBS) -LE '^soak$$' -E '$(TSAN_SKIP)'

# Each fuzz target for a fixed number of runs, starting from its checked-in seeds; what it finds
# on the way is kept in build-fuzz/corpus. FUZZ_RUNS_SCALE=10 runs ten times as long.
FUZZ_RUNS_SCALE ?= 1
FUZZ_TARGETS := compiler:15000 program_file:10000 world_run:6000
fuzz:
	@if ! command -v clang++ >/dev/null 2>&1; then \
	  echo "clang++ not found: fuzz targets skipped"; exit 0; \
	fi; \
	CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz $(WERROR_FLAG) >/dev/null && \
	cmake --build build-fuzz -j $(JOBS) && \
	for entry in $(FUZZ_TARGETS); do \
	  name=$${entry%%:*}; runs=$$(( $${entry##*:} * $(FUZZ_RUNS_SCALE) )); \
	  mkdir -p build-fuzz/corpus/$$name build-fuzz/crashes; \
	  echo "fuzz $$name: $$runs runs"; \
	  ./build-fuzz/$${name}_fuzzer -runs=$$runs -max_len=65536 -dict=fuzz/karel.dict \
	    -artifact_prefix=build-fuzz/crashes/ -print_final_stats=0 \
	    build-fuzz/corpus/$$name fuzz/corpus/$$name 2>build-fuzz/$$name.log \
	    || { tail -50 build-fuzz/$$name.log; exit 1; }; \
	  grep -E '^Done' build-fuzz/$$name.log; \
	done

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(WERROR_FLAG) >/dev/null
	cmake --build build -j $(JOBS)

build-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKAREL_SANITIZE=ON $(WERROR_FLAG) >/dev/null
	cmake --build build-asan -j $(JOBS)

build-tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAREL_TSAN=ON $(WERROR_FLAG) >/dev/null
	cmake --build build-tsan -j $(JOBS)

deps:
	@if ! command -v dpkg-query >/dev/null 2>&1; then \
	  missing=""; for t in $(TOOLS); do command -v $$t >/dev/null 2>&1 || missing="$$missing $$t"; done; \
	  if [ -n "$$missing" ]; then echo "Missing tools:$$missing"; exit 1; fi; \
	  exit 0; \
	fi; \
	missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y$$missing; \
	  else \
	    echo "Missing packages. Install them with:"; \
	    echo "  sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

# PREFIX (default /usr/local) and DESTDIR as usual; uninstall removes exactly what install puts.
install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

uninstall:
	@[ -f build/cmake_install.cmake ] || $(MAKE) --no-print-directory build
	DESTDIR="$(DESTDIR)" cmake -DBUILD="$(CURDIR)/build" -DPREFIX="$(PREFIX)" -P cmake/Uninstall.cmake

deb: build
	cd build && cpack -G DEB
	@ls build/karel_*.deb

# The browser version: build-web/site is the page, plain static files. Emscripten's tools need
# Debian's own JavaScript modules, which the installed Node does not look for by itself.
WEB_PACKAGES := emscripten chromium fonts-dejavu-core
WEB_ENV := NODE_PATH=/usr/share/nodejs

build-web: deps-web
	$(WEB_ENV) emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release $(WERROR_FLAG) >/dev/null
	$(WEB_ENV) cmake --build build-web -j $(JOBS)

web: build-web
	@echo "Karel: http://127.0.0.1:8000/"
	python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web/site

# The page in headless Chromium; skipped where its packages could not be installed.
test-web: deps-web
	@if ! command -v emcc >/dev/null || ! command -v chromium >/dev/null || \
	   [ ! -f /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ] || \
	   [ ! -d web/test/node_modules/puppeteer-core ]; then \
	  echo "emscripten, chromium, fonts-dejavu-core or puppeteer-core missing: browser tests skipped"; \
	  exit 0; \
	fi; \
	$(MAKE) --no-print-directory build-web && \
	cd web/test && KAREL_WEB_BUILD=$(CURDIR)/build-web node --test *.test.mjs

deps-web:
	@missing=""; for p in $(WEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	command -v npm >/dev/null || missing="$$missing npm"; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y$$missing; \
	  else \
	    echo "For the browser version install:"; echo "  sudo apt-get install -y$$missing"; \
	  fi; \
	fi; \
	if command -v npm >/dev/null && [ ! -d web/test/node_modules/puppeteer-core ]; then \
	  cd web/test && npm ci --no-audit --no-fund; \
	fi

format:
	find src tests bench fuzz tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-fuzz build-web
