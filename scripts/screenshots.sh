#!/usr/bin/env bash
# Makes the screenshots of the README and the user guide with the program's own screenshot command: the
# window runs under a virtual X server (xvfb-run) on a fresh data folder and is driven over its control
# socket through a two-track walk; each screen is saved at scale 1 into docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target aei-tool aei-reader
tool=build/release/app/aei-tool
reader=build/release/app/reader/aei-reader
out=docs/screenshots
mkdir -p "$out"
work=$(mktemp -d)
cleanup() {
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

QT_QPA_PLATFORM=xcb xvfb-run -a "$reader" --data-dir "$work/data" --scale 1 --control "$work/control" \
    >"$work/transcript.jsonl" 2>"$work/stderr.txt" &
pid=$!
for _ in $(seq 1 200); do [ -S "$work/control" ] && break; sleep 0.1; done
send() { "$reader" --send-control "$work/control" "$@" >/dev/null; }
shot() { send screenshot "$PWD/$out/$1.png"; echo "  $out/$1.png"; }
hex() { "$tool" encode "$@" | sed -n 's/^hex: /hex:/p'; }
railcar() { hex --format Railcar "Equipment Initial=$1" "Car Number=$2" Side=Left "Length=$3" Axles=4 "Bearing Code=1" "Platform Code=0"; }

echo "# Screenshots:"
shot about
send read "TRKN05201       YN  "
shot active_tracks
send read "$(railcar UP 12345 600)"
send read "SPOT201       005   "
shot spot
send read "$(railcar TTX 998877 890)"
shot vehicle_spot_track
send read "TRKW10301           "
send heading 178
send read "$(railcar GATX 20021 540)"
shot vehicle_two_tracks
send tap 120 150
shot tag_fields
send key Space down
shot reading_tag
send key Space up
send wait 0.5
shot no_tag_read
send wait 3
send scan SN-7730141
send scan SN-7730142
send scan "PUMP 44-A"
shot serial_numbers
send wait 3
send quit
wait "$pid" || true
pid=

# The loading-bay edition's entry screen: a car read, its bay and gallons entered by hand.
QT_QPA_PLATFORM=xcb xvfb-run -a "$reader" --data-dir "$work/bay" --customer-code 13 --scale 1 \
    --control "$work/control-bay" >"$work/transcript-bay.jsonl" 2>"$work/stderr-bay.txt" &
pid=$!
for _ in $(seq 1 200); do [ -S "$work/control-bay" ] && break; sleep 0.1; done
sendbay() { "$reader" --send-control "$work/control-bay" "$@" >/dev/null; }
sendbay read "$(railcar GATX 20021 540)"
sendbay tap 120 140
sendbay fill "Loading Bay" "BAY 05"
sendbay answer OK
sendbay tap 120 204
sendbay fill Gallons 1500
sendbay answer OK
sendbay screenshot "$PWD/$out/site_entry_bay.png"
echo "  $out/site_entry_bay.png"
sendbay quit
wait "$pid" || true
pid=
