#!/bin/bash
# The real binary in tmux beside the headless run, pair by pair, on the same walk of
# bench_walk.h at speed 9 with the highlight off. In each pair the two runs go at the same time
# (so that a slow moment of a shared machine falls on both), or with ORDER=alternate one after
# the other, the first of them alternating. Each side is timed by the wall clock (tmux: from the
# key that starts the run at full speed until the main menu's key line is back, read from the
# pane every 5 ms) and by the processor time its run took (tmux: Karel's threads, from /proc).
# With CORE=n both runs are held to that one core: run together, they then share it, and their
# processor times are the figures to compare. Prints each pair, then the medians and the spread.
# Given a karel-check instead of bench_run, the other side is karel-check's run of the same walk
# on the world that karel starts with: its whole process, start-up included, by the wall clock
# and by its processor time (it needs bench/bench_check of its build for the world file).
#   [ORDER=together|alternate] [CORE=n] bench/tmux_pair.sh [KAREL] [BENCH_RUN|KAREL-CHECK] [PAIRS] [ROUNDS]
set -euo pipefail
karel=$(realpath "${1:-build/karel}")
benchRun=$(realpath "${2:-build/bench/bench_run}")
pairs=${3:-15}
rounds=${4:-3000}
order=${ORDER:-together}
pin=()
[ -z "${CORE:-}" ] || pin=(taskset -c "$CORE")
launcher=${pin[*]}
socket=karel-pair-$$
dir=$(mktemp -d)
# Its own server only: never the user's default one, whatever fails before the wrapper exists.
trap 'command tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT
source "$(dirname "$0")/tmux_session.sh"

# One headless run: "wall-seconds processor-seconds".
headlessRun() {
  "${pin[@]}" "$benchRun" --headless "$rounds" | awk '/^headless/ {w = $(NF-3)} /^processor time/ {p = $3}
    END {printf "%.6f %.6f\n", w, p}'
}

# One run of the walk in karel-check, the same: "wall-seconds processor-seconds".
checkRun() {
  local TIMEFORMAT='%R %U %S' times
  times=$( { time "${pin[@]}" "$benchRun" --max-steps 1000000000000 --format csv "$dir/EMPTY.KAR" \
    "$dir/WALK.KGB" >"$dir/check.csv"; } 2>&1)
  grep -q ",$instructions," "$dir/check.csv" || { echo "karel-check: not the walk's $instructions instructions" >&2; exit 1; }
  echo "$times" | awk '{printf "%.6f %.6f\n", $1, $2 + $3}'
}

side=headless
if [ "$(basename "$benchRun")" = karel-check ]; then
  side=karel-check
  "$(dirname "$benchRun")/bench/bench_check" --empty-world "$dir/EMPTY.KAR"
  headlessRun() { checkRun; }
fi

startKarel
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $order${CORE:+ on core $CORE}, $pairs pairs of $instructions instructions"
for i in $(seq 1 "$pairs"); do
  readyRun off
  if [ "$order" = together ]; then
    headlessRun >"$dir/headless" &
    t=$(goRun)
    wait $!
    h=$(cat "$dir/headless")
  elif [ $((i % 2)) -eq 1 ]; then
    t=$(goRun); h=$(headlessRun)
  else
    h=$(headlessRun); t=$(goRun)
  fi
  echo "$i $t $h" >>"$dir/pairs"
  echo "$i $t $h" | awk -v n="$instructions" -v side="$side" '{printf "pair %2d  tmux %6.1f M/s (processor %6.1f)  %s %6.1f M/s (processor %6.1f)  ratio %.2f (processor %.2f)\n",
    $1, n / $2 / 1e6, n / $3 / 1e6, side, n / $4 / 1e6, n / $5 / 1e6, $4 / $2, $5 / $3}'
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

# The median, lowest and highest of an awk expression of each pair's figures.
spread() {
  awk "{print $1}" "$dir/pairs" | sort -g | awk '{v[NR] = $1} END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %.2f (%.2f to %.2f)", m, v[1], v[NR]}'
}
n=$instructions
printf '%-38s%s\n' "tmux, million instructions/s:" "$(spread "$n / \$2 / 1e6"), processor $(spread "$n / \$3 / 1e6")"
printf '%-38s%s\n' "$side, million instructions/s:" "$(spread "$n / \$4 / 1e6"), processor $(spread "$n / \$5 / 1e6")"
printf '%-38s%s\n' "tmux / $side in the same pair:" "$(spread "\$4 / \$2")"
printf '%-38s%s\n' "the same by processor time:" "$(spread "\$5 / \$3")"
