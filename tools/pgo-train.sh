#!/bin/bash
# The training of the profile-guided build (make pgo): runs what a class does most, on the
# programs built to write a profile in BUILD: every world of the lesson pack graded with its
# model solution by karel-check, the compile, run and grading benchmarks (the run headless
# and on a terminal, with the highlight on and off). With clang the raw profiles are merged
# into BUILD/pgo-profile/default.profdata, where the build from the profile reads them.
set -euo pipefail
build=${1:?usage: tools/pgo-train.sh BUILD}
source=$(cd "$(dirname "$0")/.." && pwd)
lessons=$source/examples

for world in "$lessons"/*.KAR; do
  name=$(basename "$world" .KAR)
  solution=$lessons/ratkaisut/$name.KGB
  [ -f "$solution" ] || continue
  "$build/karel-check" --expect-goal --show "$world" "$solution" >/dev/null || true
  "$build/karel-check" --format json -j 1 "$world" "$lessons"/ratkaisut >/dev/null || true
done
"$build/bench/bench_compile" >/dev/null
"$build/bench/bench_run" >/dev/null
"$build/bench/bench_check" >/dev/null

if ls "$build"/pgo-profile/*.profraw >/dev/null 2>&1; then
  profdata=$(command -v llvm-profdata || ls /usr/lib/llvm-*/bin/llvm-profdata 2>/dev/null | tail -1)
  "$profdata" merge -output="$build/pgo-profile/default.profdata" "$build"/pgo-profile/*.profraw
fi
