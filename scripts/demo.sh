#!/usr/bin/env bash
# The main job: builds the programs and decodes a few sample AEI tags with aei-tool.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target aei-tool
tool=build/release/app/aei-tool
echo "# A railcar tag, encoded from its fields and decoded again:"
tag=$("$tool" encode --format Railcar "Equipment Initial=UP" "Car Number=12345" Side=Left Length=600 Axles=4 \
      "Bearing Code=1" "Platform Code=0" | sed -n 's/^sixbit: //p')
echo "  six-bit text: ${tag}"
"$tool" decode "$tag"
echo "# A batch of tags (a locomotive, a track tag and a spot tag):"
loco=$("$tool" encode --format Locomotive "Equipment Initial=BNSF" "Locomotive Number=4721" Side=Right \
       Length=220 Axles=6 "Bearing Code=2" | sed -n 's/^sixbit: //p')
printf '%s\n' "$loco" "TRK201 05           " "SPOTA01             " | "$tool" decode --batch
