#!/usr/bin/env bash
# Counts what an idle window costs: the window program runs under a virtual X server (xvfb-run) on a data
# folder holding a full vehicle table (a headless run reads the vehicles in first), nobody touches it, and
# over SECONDS (default 60) the script counts the screen's paints (the control socket's `state` before and
# after: its "paints") and the wake-ups of each of the program's threads (their voluntary context switches in
# /proc: one each time a thread that slept is woken). Prints one line per thread, the totals, and the
# figures a second / a minute.
#
#   bench/idle_window.sh [--reader PATH] [--seconds N] [--vehicles N] [--scale N]
#
# The reader defaults to the Release build's (built here when missing). Needs xvfb-run (package xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
reader=build/release/app/reader/aei-reader
tool=build/release/app/aei-tool
seconds=60
vehicles=2000
scale=2
while [ $# -gt 0 ]; do
    case "$1" in
        --reader) reader=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --vehicles) vehicles=$2; shift 2 ;;
        --scale) scale=$2; shift 2 ;;
        *) echo "usage: $0 [--reader PATH] [--seconds N] [--vehicles N] [--scale N]" >&2; exit 2 ;;
    esac
done
command -v xvfb-run >/dev/null || { echo "$0: xvfb-run is missing (apt-get install xvfb)" >&2; exit 2; }
if [ ! -x "$reader" ] || [ ! -x "$tool" ]; then
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build/release -j "${AEI_JOBS:-4}" --target aei-tool aei-reader
fi

work=$(mktemp -d)
pid=""
program=""
cleanup() {
    # The window first: xvfb-run then ends its X server itself.
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    [ -n "$pid" ] && { wait "$pid" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT

# The full table: one track inventory and that many vehicles, read by a headless run.
{
    echo 'read "TRKN05201       YN  "'
    for ((n = 1; n <= vehicles; n++)); do
        echo "read hex:$("$tool" encode --format Railcar "Equipment Initial=UP" "Car Number=$n" Side=Left \
            Length=600 Axles=4 "Bearing Code=1" "Platform Code=0" | sed -n 's/^hex: //p')"
    done
} >"$work/fill.txt"
mkdir -p "$work/data"
"$reader" --headless --data-dir "$work/data" --script "$work/fill.txt" >/dev/null

QT_QPA_PLATFORM=xcb xvfb-run -a "$reader" --data-dir "$work/data" --scale "$scale" --control "$work/control" \
    >"$work/transcript.jsonl" 2>"$work/stderr.txt" &
pid=$!
for _ in $(seq 1 300); do [ -S "$work/control" ] && break; sleep 0.1; done
[ -S "$work/control" ] || { echo "$0: the window did not open its control socket" >&2; cat "$work/stderr.txt" >&2; exit 1; }
# xvfb-run's child: the program itself.
for _ in $(seq 1 50); do
    for candidate in $(pgrep -x aei-reader || true); do
        tr '\0' ' ' <"/proc/$candidate/cmdline" 2>/dev/null | grep -qF -- "--control $work/control" && program=$candidate
    done
    [ -n "$program" ] && break
    sleep 0.1
done
[ -n "$program" ] || { echo "$0: cannot find the window's process" >&2; exit 1; }

paints() {
    "$reader" --send-control "$work/control" state | python3 -c \
        'import json,sys; print(json.loads(sys.stdin.readline())["state"].get("paints", "n/a"))'
}
wakeups() {
    for task in /proc/"$program"/task/*; do
        printf '%s %s %s\n' "$(basename "$task")" "$(tr ' ' '_' <"$task/comm")" \
            "$(sed -n 's/^voluntary_ctxt_switches:[[:space:]]*//p' "$task/status")"
    done 2>/dev/null | sort
}

sleep 5  # the start-up ticks and the first paints
paintsBefore=$(paints)
sleep 1  # the state command's own wake-up passes
wakeups >"$work/before.txt"
sleep "$seconds"
wakeups >"$work/after.txt"
paintsAfter=$(paints)

echo "# Idle window, $vehicles vehicles, scale $scale, $seconds s (pid $program)"
python3 - "$work/before.txt" "$work/after.txt" "$seconds" "$paintsBefore" "$paintsAfter" <<'PY'
import sys
def read(path):
    rows = {}
    for line in open(path):
        tid, name, count = line.split()
        rows[tid] = (name, int(count))
    return rows
before, after = read(sys.argv[1]), read(sys.argv[2])
seconds = float(sys.argv[3])
total = 0
for tid, (name, count) in sorted(after.items(), key=lambda r: int(r[0])):
    woken = count - before.get(tid, (name, 0))[1]
    total += woken
    print(f"thread {tid:>8} {name:<18} wake-ups {woken:>6}  {woken / seconds:6.2f}/s")
print(f"all threads: {total} wake-ups, {total / seconds:.2f} a second")
p0, p1 = sys.argv[4], sys.argv[5]
if p0.isdigit() and p1.isdigit():
    n = int(p1) - int(p0)
    print(f"paints: {n}, {n * 60 / seconds:.1f} a minute")
else:
    print("paints: not counted by this program")
PY
