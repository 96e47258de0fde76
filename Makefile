# Two entry points: `make run` and `make test`. Both install what they need first.
# What building Karel and its class server need, and what the tests need besides (tmux, the
# fuzzer's compiler, the man page and package checks, access lists, the JUnit schema check, and
# PostgreSQL, which the server's tests start a throw-away cluster of).
PACKAGES := g++ cmake make libncurses-dev libgtest-dev dpkg-dev pkg-config \
  libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpq-dev libsodium-dev libssl-dev libzip-dev
# (libclang-rt-dev: the fuzzer's and the sanitizers' runtime, which clang only recommends.)
TEST_PACKAGES := tmux clang libclang-rt-dev groff man-db file lintian acl libxml2-utils postgresql-15 curl
# Without dpkg (another distribution) only these are looked for; cmake reports missing libraries.
TOOLS := cmake c++
# Installs missing packages (waiting for another package manager's lock) or says what to do.
SETUP := tools/setup-packages.sh
SETUP_TARGET = $(if $(MAKECMDGOALS),$(firstword $(MAKECMDGOALS)),run)
# What `make run` builds: Karel and what it links, no test program.
RUN_TARGETS := karel
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
# Warnings stop the build in `make test` (and so in CI); a build by hand keeps its own setting.
WERROR_FLAG = $(if $(KAREL_WERROR),-DKAREL_WERROR=$(KAREL_WERROR))

.PHONY: run test unit build build-run build-asan build-tsan tsan fuzz pgo deps deps-test format clean
.PHONY: install uninstall deb server site-if-possible
.PHONY: web build-web site test-web deps-web

# Karel starts in build/tunti, a copy of the lesson pack, so that the file dialog lists its
# worlds; files there that were changed or saved are never overwritten.
run: build-run
	@mkdir -p build/tunti
	@for f in examples/*.KAR examples/*.TAVOITE examples/*.KGB; do \
	  [ -e "$$f" ] && [ ! -e "build/tunti/$${f#examples/}" ] && cp "$$f" build/tunti/; true; \
	done
	cd build/tunti && ../karel

test: KAREL_WERROR = ON
test: deps-test build build-asan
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
	  ./build-fuzz/$${name}_fuzzer -runs=$$runs -max_len=65536 -dict=build-fuzz/karel.dict \
	    -artifact_prefix=build-fuzz/crashes/ -print_final_stats=0 \
	    build-fuzz/corpus/$$name fuzz/corpus/$$name 2>build-fuzz/$$name.log \
	    || { tail -50 build-fuzz/$$name.log; exit 1; }; \
	  grep -E '^Done' build-fuzz/$$name.log; \
	done

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(WERROR_FLAG) >/dev/null
	cmake --build build -j $(JOBS)

build-run: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(WERROR_FLAG) >/dev/null
	cmake --build build -j $(JOBS) --target $(RUN_TARGETS)

build-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKAREL_SANITIZE=ON $(WERROR_FLAG) >/dev/null
	cmake --build build-asan -j $(JOBS)

# A profile-guided build in build-pgo: built once to write a profile, trained on the lesson pack
# and the benchmarks (tools/pgo-train.sh), then built again from that profile; build-pgo/karel
# and build-pgo/karel-check are then the fastest builds (the figures are in the README).
# CXX=clang++ make pgo makes the same with clang.
PGO_TRAINED := karel karel-check bench_compile bench_run bench_check
pgo: deps
	cmake -S . -B build-pgo -DCMAKE_BUILD_TYPE=Release -DKAREL_PGO=generate $(WERROR_FLAG) >/dev/null
	rm -rf build-pgo/pgo-profile
	cmake --build build-pgo -j $(JOBS) --target $(PGO_TRAINED)
	tools/pgo-train.sh build-pgo
	cmake -S . -B build-pgo -DKAREL_PGO=use >/dev/null
	cmake --build build-pgo -j $(JOBS)

build-tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAREL_TSAN=ON $(WERROR_FLAG) >/dev/null
	cmake --build build-tsan -j $(JOBS)

deps:
	@$(SETUP) $(SETUP_TARGET) "$(PACKAGES)" "$(TOOLS)"

deps-test:
	@$(SETUP) $(SETUP_TARGET) "$(TEST_PACKAGES)"

# PREFIX (default /usr/local) and DESTDIR as usual; uninstall removes exactly what install puts.
install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

uninstall:
	@[ -f build/cmake_install.cmake ] || $(MAKE) --no-print-directory build
	DESTDIR="$(DESTDIR)" cmake -DBUILD="$(CURDIR)/build" -DPREFIX="$(PREFIX)" -P cmake/Uninstall.cmake

# Two packages: karel, and karel-server with the page's site when emscripten is installed
# (without it the server's package has no page and says so).
deb: build
	@$(MAKE) --no-print-directory site-if-possible
	cd build && cpack -G DEB
	@ls build/karel_*.deb build/karel-server_*.deb

# The class server on this machine, with a demo class: SQLite in build/server-data (kept from one
# start to the next), the page when emscripten is installed, the teacher's sign-in printed at
# start. SERVER_LISTEN=127.0.0.1:8081 make server for another port; Ctrl-C stops it.
SERVER_LISTEN ?= 127.0.0.1:8080
server: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(WERROR_FLAG) >/dev/null
	cmake --build build -j $(JOBS) --target karel-server
	@$(MAKE) --no-print-directory site-if-possible
	@command -v emcc >/dev/null 2>&1 || \
	  echo "make server: emscripten is not installed: the server answers the API without the page"
	build/karel-server --listen $(SERVER_LISTEN) --data build/server-data --site build-web/site \
	  --lessons examples --demo

# The page's site, built when emscripten is there; quietly nothing otherwise.
site-if-possible:
	@if command -v emcc >/dev/null 2>&1; then \
	  $(WEB_ENV) emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release $(WERROR_FLAG) \
	    -DKAREL_LESSONS="$(LESSONS_DIR)" >/dev/null && \
	  $(WEB_ENV) cmake --build build-web -j $(JOBS) --target karel_page >/dev/null && \
	  echo "the page: build-web/site"; \
	fi

# The browser version: build-web/site is the page, plain static files. Emscripten's tools need
# Debian's own JavaScript modules, which the installed Node does not look for by itself.
WEB_PACKAGES := emscripten chromium firefox-esr fonts-dejavu-core
WEB_ENV := NODE_PATH=/usr/share/nodejs

# A new folder in the page starts with the lesson: the .KAR, .TAVOITE and .KGB files at the top of
# examples/, or of a school's own directory given as LESSONS=DIR (make web LESSONS=~/tunnit).
LESSONS ?=
# The accessibility statement's feedback address, an e-mail or a web address
# (make site FEEDBACK=saavutettavuus@koulu.fi), and the date of the school's own last
# assessment when it has made one (ASSESSED=2027-08-15).
FEEDBACK ?=
ASSESSED ?=
LESSONS_DIR = $(if $(LESSONS),$(abspath $(LESSONS)),$(CURDIR)/examples)

build-web: deps-web
	$(WEB_ENV) emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release $(WERROR_FLAG) \
	  -DKAREL_LESSONS="$(LESSONS_DIR)" -DKAREL_FEEDBACK="$(FEEDBACK)" \
	  -DKAREL_ASSESSED="$(ASSESSED)" >/dev/null
	$(WEB_ENV) cmake --build build-web -j $(JOBS)

web: build-web
	@echo "Karel: http://127.0.0.1:8000/"
	python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web/site

# The site for a web server: the folder build-web/site and the same as one tarball.
site: build-web
	$(WEB_ENV) cmake --build build-web --target karel_site_archive >/dev/null
	@echo "Karel's site: build-web/site/ and build-web/karel-site.tar.gz (lesson from $(LESSONS_DIR))"

# The page's tests once in each browser engine (KAREL_BROWSER of web/test/harness.mjs), an
# engine that is not installed skipped; WEB_ENGINES=firefox runs one. The frame timing file
# runs alone after the others, so that no other browser shares the machine while it measures.
# Skipped where the packages could not be installed (without root), while as root a set-up
# that fails stops the tests.
WEB_ENGINES ?= chromium firefox
WEB_TIMED := timing.test.mjs
test-web:
	@$(MAKE) --no-print-directory deps-web SETUP_TARGET=$(SETUP_TARGET) || [ "$$(id -u)" != 0 ]
	@if ! command -v emcc >/dev/null || [ ! -f /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ] || \
	   [ ! -d web/test/node_modules/puppeteer-core ]; then \
	  echo "emscripten, fonts-dejavu-core or puppeteer-core missing: browser tests skipped"; \
	  exit 0; \
	fi; \
	$(MAKE) --no-print-directory build-web || exit 1; \
	cd web/test && failed=""; \
	for engine in $(WEB_ENGINES); do \
	  KAREL_BROWSER=$$engine node -e "import('./harness.mjs').then( \
	    (h) => process.exit(h.enginePath() ? 0 : 1), (e) => { console.error(e.message); process.exit(2); })"; \
	  case $$? in \
	    0) ;; \
	    1) echo "$$engine is not installed: browser tests in $$engine skipped"; continue ;; \
	    *) exit 1 ;; \
	  esac; \
	  echo "browser tests in $$engine"; \
	  export KAREL_BROWSER=$$engine KAREL_WEB_BUILD=$(CURDIR)/build-web; \
	  node --test $$(ls *.test.mjs | grep -vx '$(WEB_TIMED)') || failed="$$failed $$engine"; \
	  node --test $(WEB_TIMED) || failed="$$failed $$engine"; \
	done; \
	if [ -n "$$failed" ]; then echo "browser tests failed in:$$failed"; exit 1; fi

deps-web:
	@$(SETUP) $(SETUP_TARGET) "$(WEB_PACKAGES) $(if $(shell command -v npm),,npm)"
	@if [ ! -d web/test/node_modules/puppeteer-core ]; then \
	  (cd web/test && npm ci --no-audit --no-fund) || { \
	    echo "make $(SETUP_TARGET): the set-up stopped: 'npm ci' in web/test failed (its" \
	         "message is above); check the network, then run make $(SETUP_TARGET) again." >&2; \
	    exit 1; }; \
	fi

format:
	find src tests bench fuzz tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-fuzz build-web build-pgo
