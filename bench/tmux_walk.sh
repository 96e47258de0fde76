#!/bin/bash
# The real binary in tmux at speed 9, highlight off (or on with "on"): the walk of bench_walk.h,
# from the key that starts it at full speed until the main menu's key line is back, read from
# the pane every 5 ms. bench/tmux_walk.sh [KAREL] [ROUNDS] [on|off]
set -euo pipefail
karel=$(realpath "${1:-build/karel}")
rounds=${2:-6000}
highlight=${3:-off}
socket=karel-bench-$$
dir=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT

printf 'BEGINNING-OF-PROGRAM\r\n  DEFINE-NEW-INSTRUCTION TURNAROUND AS BEGIN TURNLEFT; TURNLEFT END;\r\n  BEGINNING-OF-EXECUTION\r\n    ITERATE %d TIMES ITERATE 1000 TIMES BEGIN\r\n      WHILE FRONT-IS-CLEAR DO MOVE;\r\n      TURNAROUND\r\n    END\r\n  END-OF-EXECUTION\r\nEND-OF-PROGRAM\r\n' \
  "$rounds" >"$dir/WALK.KGB"

tmux() { command tmux -L "$socket" "$@"; }
# Waits until the last line of the pane holds the text.
await() {
  for _ in $(seq 1 4000); do
    tmux capture-pane -p | tail -1 | grep -qF "$1" && return 0
    sleep "${POLL:-0.005}"
  done
  echo "tmux_walk: \"$1\" did not show" >&2
  exit 1
}

tmux new-session -d -x 80 -y 25 "cd '$dir' && exec '$karel'"
await "F3=ajo"
tmux send-keys F2
await "P=palaa"
tmux send-keys F1
sleep 0.3
tmux send-keys WALK.KGB Enter
sleep 0.3
tmux send-keys C-p
await "F3=ajo"
tmux send-keys F3
await "ESC=keskeytys"
[ "$highlight" = on ] || tmux send-keys +
sleep 0.3
start=$(date +%s.%N)
tmux send-keys 9
await "F3=ajo"
end=$(date +%s.%N)
instructions=$((rounds * 22001 + 1))
awk -v s="$start" -v e="$end" -v n="$instructions" -v h="$highlight" \
  'BEGIN { printf "tmux, highlight %s: %d instructions in %.3f s: %.0f instructions/s\n", h, n, e - s, n / (e - s) }'
