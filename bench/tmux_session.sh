# Sourced by tmux_walk.sh and tmux_pair.sh: the real binary in a tmux session of its own, with
# the walk of bench_walk.h (of $rounds rounds) loaded from a file, and a run of it at speed 9.
# Needs karel (the binary), rounds, dir (an empty temporary folder) and socket (the session's
# server); launcher, if set, is put before the binary (taskset -c N).

bench_dir=$(dirname "${BASH_SOURCE[0]}")
grep -q 'ITERATE " + std::to_string(rounds) + " TIMES ITERATE 1000' "$bench_dir/bench_walk.h" || {
  echo "tmux_session.sh: the walk of bench_walk.h has changed; change this one too" >&2
  exit 1
}
instructions=$((rounds * 22001 + 1))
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

# Every tmux command goes to the session's own server, never to the user's default one.
: "${socket:?tmux_session.sh: socket must name a tmux server of this session alone}"
tmux() { command tmux -L "$socket" "$@"; }
# Waits until the last line of the pane holds the text.
await() {
  for _ in $(seq 1 20000); do
    tmux capture-pane -p | tail -1 | grep -qF "$1" && return 0
    sleep 0.005
  done
  echo "tmux: \"$1\" did not show" >&2
  exit 1
}
now() { date +%s.%N; }
# Nanoseconds that Karel's threads have run.
karelNs() { cat /proc/"$karelPid"/task/*/schedstat | awk '{ns += $1} END {print ns}'; }

# Karel started with the walk loaded, at its main menu.
startKarel() {
  tmux new-session -d -x 80 -y 25 "cd '$dir' && exec ${launcher:-} '$karel'"
  karelPid=$(tmux list-panes -F '#{pane_pid}')
  await "F3=ajo"
  tmux send-keys F2
  await "P=palaa"
  tmux send-keys F1
  sleep 0.3
  tmux send-keys WALK.KGB Enter
  sleep 0.3
  tmux send-keys C-p
  await "F3=ajo"
}

# A run made ready with the highlight on or off: it starts in single-step mode with the
# highlight on, and + turns it off.
readyRun() {
  tmux send-keys F3
  await "ESC=keskeytys"
  if [ "$1" = off ]; then
    tmux send-keys +
    await "+=näytä suoritus"
  fi
  sleep 0.3 # the key line's flash, during which no key is read
}

# The ready run let go at full speed by 9, until the main menu's key line is back:
# "wall-seconds processor-seconds".
goRun() {
  local ns0 start end ns1
  ns0=$(karelNs)
  start=$(now)
  tmux send-keys 9
  await "F3=ajo"
  end=$(now)
  ns1=$(karelNs)
  awk -v s="$start" -v e="$end" -v a="$ns0" -v b="$ns1" 'BEGIN {printf "%.6f %.6f\n", e - s, (b - a) / 1e9}'
}
