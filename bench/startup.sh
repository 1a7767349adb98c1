#!/usr/bin/env bash
# Cold start to a visible login window: orvane-client against a minimal Qt dialog
# (bench/minimal_login.cpp) started the same way, in the same run, on one Xvfb display.
# Prints the median of five starts of each (time and resident memory at the moment the
# "Login" window is mapped) and the two ratios client / baseline (goal: <= 2 for both).
#
#   bench/startup.sh [BUILD_DIR]      (default: build; needs xvfb and xdotool)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-5}
client=$build/bin/orvane-client
baseline=$build/bench/orvane-minimal-login
for p in "$client" "$baseline"; do
  [ -x "$p" ] || { echo "missing $p (build it first)" >&2; exit 2; }
done
command -v xdotool >/dev/null || { echo "needs xdotool (apt-get install xdotool)" >&2; exit 2; }

work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
# The client's working folder: its default database, no remembered server.
cp "$build/bin/LocalData.mdb" "$work/"
export XDG_RUNTIME_DIR=$work/xdg; mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
# A free display number, told by the server itself.
Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 2; }
export DISPLAY=:$(head -1 "$work/display")
until xdotool getdisplaygeometry >/dev/null 2>&1; do sleep 0.05; done

# One start: prints "milliseconds resident_kB" once a visible window named Login exists.
start_once() {
  local program=$1 t0 t1 pid rss
  t0=$(date +%s%N)
  (cd "$work" && exec "$program" >/dev/null 2>>"$work/stderr") &
  pid=$!
  until xdotool search --onlyvisible --name '^Login$' >/dev/null 2>&1; do
    kill -0 $pid 2>/dev/null || { echo "$program ended before its login window showed:" >&2; tail -5 "$work/stderr" >&2; exit 3; }
    sleep 0.005
  done
  t1=$(date +%s%N)
  rss=$(awk '/^VmRSS/ {print $2}' /proc/$pid/status)
  kill $pid; wait $pid 2>/dev/null || true
  echo "$(( (t1 - t0) / 1000000 )) $rss"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Warm the file cache once for each, so both starts are equally "cold" processes.
start_once "$client" >/dev/null; start_once "$baseline" >/dev/null
: >"$work/client"; : >"$work/baseline"
for _ in $(seq "$runs"); do   # interleaved, so a busy moment hits both alike
  start_once "$client" >>"$work/client"
  start_once "$baseline" >>"$work/baseline"
done
ct=$(cut -d' ' -f1 "$work/client" | median);   cm=$(cut -d' ' -f2 "$work/client" | median)
bt=$(cut -d' ' -f1 "$work/baseline" | median); bm=$(cut -d' ' -f2 "$work/baseline" | median)
printf 'client:   start %5d ms   resident %6.1f MB   (median of %d)\n' "$ct" "$(echo "$cm/1024" | bc -l)" "$runs"
printf 'baseline: start %5d ms   resident %6.1f MB   (minimal Qt dialog)\n' "$bt" "$(echo "$bm/1024" | bc -l)"
printf 'ratio time   %.2f (goal <= 2)\n' "$(echo "$ct/$bt" | bc -l)"
printf 'ratio memory %.2f (goal <= 2)\n' "$(echo "$cm/$bm" | bc -l)"
