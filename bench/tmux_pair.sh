#!/bin/bash
# The real binary in tmux beside the headless run, pair by pair, on the same walk of
# bench_walk.h at speed 9 with the highlight off. In each pair the two runs go at the same time
# (on two of the machine's cores, so that a slow moment of a shared machine falls on both), or
# with ORDER=alternate one after the other, the first of them alternating. Each side is timed
# by the wall clock (tmux: from the key that starts the run at full speed until the main
# menu's key line is back, read from the pane every 5 ms) and by the processor time its run
# took (tmux: Karel's threads, from /proc). With CORE=n both runs are held to that one core
# (run together, they then share it, and their processor times are the figures to compare).
# Prints each pair, then the medians and the spread.
#   [ORDER=together|alternate] [CORE=n] bench/tmux_pair.sh [KAREL] [BENCH_RUN] [PAIRS] [ROUNDS]
set -euo pipefail
karel=$(realpath "${1:-build/karel}")
benchRun=$(realpath "${2:-build/bench/bench_run}")
pairs=${3:-15}
rounds=${4:-3000}
order=${ORDER:-together}
pin=()
[ -z "${CORE:-}" ] || pin=(taskset -c "$CORE")
socket=karel-pair-$$
dir=$(mktemp -d)
trap 'tmux kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT
tmux() { command tmux -L "$socket" "$@"; }

bench_dir=$(dirname "$0")
printf '%s\r\n' \
  'BEGINNING-OF-PROGRAM' \
  '  DEFINE-NEW-INSTRUCTION TURNAROUND AS BEGIN TURNLEFT; TURNLEFT END;' \
  '  BEGINNING-OF-EXECUTION' \
  "    ITERATE $rounds TIMES ITERATE 1000 TIMES BEGIN" \
  '      WHILE FRONT-IS-CLEAR DO MOVE;' \
  '      TURNAROUND' \
  '    END' \
  '  END-OF-EXECUTION' \
  'END-OF-PROGRAM' >"$dir/WALK.KGB"
grep -q 'ITERATE " + std::to_string(rounds) + " TIMES ITERATE 1000' "$bench_dir/bench_walk.h" || {
  echo "tmux_pair: the walk of bench_walk.h has changed; change this one too" >&2
  exit 1
}
instructions=$((rounds * 22001 + 1))

# Waits until the last line of the pane holds the text.
await() {
  for _ in $(seq 1 20000); do
    tmux capture-pane -p | tail -1 | grep -qF "$1" && return 0
    sleep 0.005
  done
  echo "tmux_pair: \"$1\" did not show" >&2
  exit 1
}
now() { date +%s.%N; }
# Nanoseconds that Karel's threads have run.
karelNs() { cat /proc/"$pid"/task/*/schedstat | awk '{ns += $1} END {print ns}'; }

tmux new-session -d -x 80 -y 25 "cd '$dir' && exec ${pin[*]} '$karel'"
pid=$(tmux list-panes -F '#{pane_pid}')
await "F3=ajo"
tmux send-keys F2
await "P=palaa"
tmux send-keys F1
sleep 0.3
tmux send-keys WALK.KGB Enter
sleep 0.3
tmux send-keys C-p
await "F3=ajo"

# A run in tmux made ready: it starts in single-step mode with the highlight on, and + turns
# the highlight off.
tmuxReady() {
  tmux send-keys F3
  await "ESC=keskeytys"
  tmux send-keys +
  await "+=näytä suoritus"
  sleep 0.3 # the key line's flash, during which no key is read
}
# The ready run let go at full speed by 9: "wall-seconds processor-seconds".
tmuxGo() {
  local ns0 start end ns1
  ns0=$(karelNs)
  start=$(now)
  tmux send-keys 9
  await "F3=ajo"
  end=$(now)
  ns1=$(karelNs)
  awk -v s="$start" -v e="$end" -v a="$ns0" -v b="$ns1" 'BEGIN {printf "%.6f %.6f\n", e - s, (b - a) / 1e9}'
}
# One headless run: "wall-seconds processor-seconds".
headlessRun() {
  "${pin[@]}" "$benchRun" --headless "$rounds" | awk '/^headless/ {w = $(NF-3)} /^processor time/ {p = $3}
    END {printf "%.6f %.6f\n", w, p}'
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $order${CORE:+ on core $CORE}, $pairs pairs of $instructions instructions"
for i in $(seq 1 "$pairs"); do
  tmuxReady
  if [ "$order" = together ]; then
    headlessRun >"$dir/headless" &
    t=$(tmuxGo)
    wait $!
    h=$(cat "$dir/headless")
  elif [ $((i % 2)) -eq 1 ]; then
    t=$(tmuxGo); h=$(headlessRun)
  else
    h=$(headlessRun); t=$(tmuxGo)
  fi
  echo "$i $t $h" >>"$dir/pairs"
  # pair, tmux wall and processor, headless wall and processor: as rates and as ratios
  echo "$i $t $h" | awk -v n="$instructions" '{printf "pair %2d  tmux %6.1f M/s (processor %6.1f)  headless %6.1f M/s (processor %6.1f)  ratio %.2f (processor %.2f)\n",
    $1, n / $2 / 1e6, n / $3 / 1e6, n / $4 / 1e6, n / $5 / 1e6, $4 / $2, $5 / $3}'
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

# median, lowest and highest of a column computed by an awk expression of each pair
spread() {
  awk "{print $1}" "$dir/pairs" | sort -g | awk '{v[NR] = $1} END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %.2f (%.2f to %.2f)", m, v[1], v[NR]}'
}
n=$instructions
echo "tmux, million instructions/s:            $(spread "$n / \$2 / 1e6"), processor $(spread "$n / \$3 / 1e6")"
echo "headless, million instructions/s:        $(spread "$n / \$4 / 1e6"), processor $(spread "$n / \$5 / 1e6")"
echo "tmux / headless in the same pair:        $(spread "\$4 / \$2")"
echo "tmux / headless, processor time:         $(spread "\$5 / \$3")"
