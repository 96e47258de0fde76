# Two entry points: `make run` and `make test`. Both install what they need first.
PACKAGES := g++ cmake make libncurses-dev libgtest-dev tmux clang dpkg-dev groff man-db file
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

.PHONY: run test build build-asan fuzz deps format clean install uninstall deb

# Karel starts in build/tunti, a copy of the lesson pack, so that the file dialog lists its
# worlds; files there that were changed or saved are never overwritten.
run: build
	@mkdir -p build/tunti
	@for f in examples/*.KAR examples/*.KGB; do \
	  [ -e "$$f" ] && [ ! -e "build/tunti/$${f#examples/}" ] && cp "$$f" build/tunti/; true; \
	done
	cd build/tunti && ../karel

test: build build-asan
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz

# Each fuzz target for a fixed number of runs, starting from its checked-in seeds; what it finds
# on the way is kept in build-fuzz/corpus. FUZZ_RUNS_SCALE=10 runs ten times as long.
FUZZ_RUNS_SCALE ?= 1
FUZZ_TARGETS := compiler:15000 program_file:10000 world_run:6000
fuzz:
	@if ! command -v clang++ >/dev/null 2>&1; then \
	  echo "clang++ not found: fuzz targets skipped"; exit 0; \
	fi; \
	CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz >/dev/null && \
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
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build -j $(JOBS)

build-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKAREL_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS)

deps:
	@missing=""; for p in $(PACKAGES); do \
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

format:
	find src tests bench fuzz tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan build-fuzz
