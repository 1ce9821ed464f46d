#!/usr/bin/env bash
# The main job: builds the programs, decodes a few sample AEI tags with aei-tool, then runs the demo script
# (two track inventories in one walk) with the headless aei-reader on a fresh data folder and shows its
# transcript and the resulting state.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target aei-tool aei-reader
tool=build/release/app/aei-tool
reader=build/release/app/reader/aei-reader

echo "# A railcar tag, encoded from its fields and decoded again:"
tag=$("$tool" encode --format Railcar "Equipment Initial=UP" "Car Number=12345" Side=Left Length=600 Axles=4 \
      "Bearing Code=1" "Platform Code=0" | sed -n 's/^sixbit: //p')
echo "  six-bit text: ${tag}"
"$tool" decode "$tag"
echo "# A batch of tags (a locomotive, a track tag and a spot tag):"
loco=$("$tool" encode --format Locomotive "Equipment Initial=BNSF" "Locomotive Number=4721" Side=Right \
       Length=220 Axles=6 "Bearing Code=2" | sed -n 's/^sixbit: //p')
printf '%s\n' "$loco" "TRK201 05           " "SPOTA01             " | "$tool" decode --batch

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
demo/make_demo_script.sh "$tool" >"$work/demo.script"
mkdir -p "$work/data"
cp demo/maker_accounts.conf "$work/data/maker accounts.conf"
echo
echo "# The demo script (its vehicle tags made with aei-tool encode):"
cat "$work/demo.script"
echo
echo "# aei-reader --headless on a fresh data folder; the transcript:"
"$reader" --headless --data-dir "$work/data" --clock "2025-03-21 07:00:00" --script "$work/demo.script" | tee "$work/transcript.jsonl"
echo
echo "# The resulting state:"
python3 demo/show_state.py <"$work/transcript.jsonl"
echo
echo "# The maintenance log and the compass lines of the communication log:"
cat "$work/data/maint log.txt"
grep "(Compass) Compass" "$work/data/comm log.txt" || true
echo
echo "# The report files the inventory left in the data folder for sending:"
for report in "$work"/data/*KVT*.txt; do
    [ -e "$report" ] || continue
    echo "## $(basename "$report")"
    cat "$report"
done
