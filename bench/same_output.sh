#!/bin/sh
# Whether two builds' karel-check say the same, byte for byte, on the lesson pack: every world
# of examples/ with its goal, every model solution, three step limits, every output format (the
# text with the final worlds drawn). JUnit's times and timestamp are the clock's, so they are
# left out of the comparison. Prints the runs that differ and the number of runs; the exit
# status is 1 when any differs.
#   bench/same_output.sh BASE_BUILD [NEW_BUILD]
set -u
base=$1
new=${2:-build}
examples=$(dirname "$0")/../examples
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
runs=0
differ=0
for world in "$examples"/*.KAR; do
  for limit in 25 400 10000000; do
    for format in text csv json tap junit; do
      show=; [ "$format" = text ] && show=--show
      for build in base new; do
        dir=$base; [ "$build" = new ] && dir=$new
        "$dir/karel-check" --expect-goal --max-steps "$limit" --format "$format" $show \
          "$world" "$examples/ratkaisut" >"$out/$build" 2>&1
        echo "exit $?" >>"$out/$build"
        if [ "$format" = junit ]; then
          sed -e 's/ time="[^"]*"/ time=""/g' -e 's/ timestamp="[^"]*"/ timestamp=""/g' \
            "$out/$build" >"$out/$build.masked" && mv "$out/$build.masked" "$out/$build"
        fi
      done
      runs=$((runs + 1))
      if ! cmp -s "$out/base" "$out/new"; then
        differ=$((differ + 1))
        echo "differs: $(basename "$world") --max-steps $limit --format $format"
        diff "$out/base" "$out/new" | head -5
      fi
    done
  done
done
echo "$runs runs, $differ differ"
[ "$differ" -eq 0 ]
