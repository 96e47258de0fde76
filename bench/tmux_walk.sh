#!/bin/bash
# The real binary in tmux at speed 9, highlight off (or on with "on"): the walk of bench_walk.h,
# from the key that starts it at full speed until the main menu's key line is back, read from
# the pane every 5 ms. LAUNCHER, if set, is put before the binary (valgrind --tool=callgrind
# --log-file=... --toggle-collect='runtime::RunControl::compileAndRun*' counts the run's
# machine instructions). bench/tmux_walk.sh [KAREL] [ROUNDS] [on|off]
set -euo pipefail
karel=$(realpath "${1:-build/karel}")
rounds=${2:-6000}
highlight=${3:-off}
launcher=${LAUNCHER:-}
socket=karel-bench-$$
dir=$(mktemp -d)
# Its own server only: never the user's default one, whatever fails before the wrapper exists.
trap 'command tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT
source "$(dirname "$0")/tmux_session.sh"

startKarel
readyRun "$highlight"
read -r wall processor < <(goRun)
awk -v t="$wall" -v p="$processor" -v n="$instructions" -v h="$highlight" 'BEGIN {
  printf "tmux, highlight %s: %d instructions in %.3f s: %.0f instructions/s (processor time %.3f s)\n",
    h, n, t, n / t, p }'
