#!/bin/sh
# Two builds side by side on the speed 9 walk of bench_walk.h, in alternating rounds so that
# the machine's load falls on both alike: karel-check (no screen) and the headless run with the
# screen's observer, highlight off. Prints each round's figures and then the median and the
# best of each, and the ratios of the medians.
#   bench/side_by_side.sh BASE_BUILD [NEW_BUILD] [ROUNDS]
# BASE_BUILD may be any Release build with karel-check and bench/bench_run; its bench_run may
# lack --headless, and then runs whole (its headless line is taken).
set -eu
base=$1
new=${2:-build}
rounds=${3:-5}
driver=$new/bench/bench_check  # times any karel-check binary on the walk
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

checkRate() { "$driver" --walk "$1/karel-check" | awk '/^karel-check on the walk/ {print $(NF-1)}'; }
headlessRate() {
  if "$1/bench/bench_run" --headless >"$out/run" 2>/dev/null && [ "$(wc -l <"$out/run")" -eq 1 ]; then :; else
    "$1/bench/bench_run" >"$out/run"
  fi
  awk '/^headless, highlight off/ {print $(NF-1)}' "$out/run"
}

i=1
while [ "$i" -le "$rounds" ]; do
  # The order alternates too.
  if [ $((i % 2)) -eq 1 ]; then order="base new"; else order="new base"; fi
  for which in $order; do
    dir=$base; [ "$which" = new ] && dir=$new
    c=$(checkRate "$dir"); h=$(headlessRate "$dir")
    echo "$which $c $h" >>"$out/figures"
    awk -v i="$i" -v w="$which" -v c="$c" -v h="$h" \
      'BEGIN {printf "round %d %-4s karel-check %6.1f M/s  headless %6.1f M/s\n", i, w, c / 1e6, h / 1e6}'
  done
  i=$((i + 1))
done

stat() {  # which column -> "median best"
  awk -v w="$1" -v c="$2" '$1 == w {print $c}' "$out/figures" | sort -g |
    awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
          printf "%.1f %.1f", m / 1e6, v[NR] / 1e6}'
}
set -- $(stat base 2) $(stat base 3) $(stat new 2) $(stat new 3)
echo "median / best, million instructions/s over $rounds rounds:"
echo "  base: karel-check $1 / $2, headless $3 / $4"
echo "  new:  karel-check $5 / $6, headless $7 / $8"
awk -v a="$5" -v b="$1" 'BEGIN {printf "  new / base karel-check (medians): %.2f\n", a / b}'
awk -v a="$7" -v b="$5" 'BEGIN {printf "  new headless / new karel-check (medians): %.2f\n", a / b}'
awk -v a="$7" -v b="$3" 'BEGIN {printf "  new / base headless (medians): %.2f\n", a / b}'
