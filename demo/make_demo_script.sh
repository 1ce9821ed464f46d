#!/usr/bin/env bash
# Writes the demo script for aei-reader to standard output. Its vehicle tags are built by aei-tool's encode
# command (the path of aei-tool is the first argument); track and spot tags are plain six-bit texts.
#
# The story: a clerk inventories tracks 201 (with spots) and 301 of a small yard. The vehicle-mounted reader
# linked to the handheld reports the first car of 201 while the clerk walks to the next. On 201 a car stands
# at a spot marked by a spot tag. With both tracks open the compass tells which track a vehicle is on. A
# locomotive and an end-of-train device are read, a car is read again (twice) after 301 is done, and both
# tracks are ended by their second track tags; 301's T94 report is e-mailed to the yard office and uploaded
# to the maker's FTP server, 201's EDI text goes to the yard's host software over the host link (the data
# folder's setup names the host and the mail server).
#
# With --walk after AEI_TOOL it writes the rest of the walk instead: the tags for the window's simulated
# reader (aei-reader --tags FILE), one trigger pull a line.
set -euo pipefail
tool=${1:?usage: make_demo_script.sh AEI_TOOL [--walk]}

hex() { "$tool" encode "$@" | sed -n 's/^hex: /hex:/p'; }
railcar() {
    hex --format Railcar "Equipment Initial=$1" "Car Number=$2" Side=Left "Length=$3" Axles=4 "Bearing Code=1" \
        "Platform Code=0"
}
locomotive() {
    hex --format Locomotive "Equipment Initial=$1" "Locomotive Number=$2" Side=Right Length=220 Axles=6 \
        "Bearing Code=2"
}
eot() { hex --format "EOT Device" "Equipment Initial=$1" "EOT Number=$2"; }

if [ "${2:-}" = --walk ]; then
    cat <<WALK
# The rest of the demo's walk (made by demo/make_demo_script.sh --walk): each pull of the window's trigger
# (the space bar) reads the next line's tags. Track 401 opens (tag number 15), four cars and a locomotive
# are read (two cars in one pull), and its second tag (number 65) ends it: East - West.
"TRKE15401           "
$(railcar CN 401122 600)
$(railcar CP 240517 580) $(railcar KCS 88210 610)
$(locomotive CSXT 3198)
$(railcar BNSF 501233 640)
"TRKE65401           "
WALK
    exit 0
fi

cat <<SCRIPT
# aei-reader demo: two track inventories in one walk (made by demo/make_demo_script.sh).
# Run it with: aei-reader --headless --data-dir DIR --clock "2025-03-21 07:00:00" --script FILE

# Track 201 uses spots numbered from its north end; its first track tag (number 05) opens the inventory.
# Meanwhile the vehicle-mounted reader (when one is linked) reports the first car, which takes spot 001.
read "TRKN05201       YN  "
wait 10
read $(railcar UP 12345 600)
wait 6
# A spot tag: the next car stands at spot 005.
read "SPOT201       005   "
wait 3
read $(railcar TTX 998877 890)

# Track 301 opens too (tag number 10): from now on the compass decides which track a vehicle is on.
wait 20
read "TRKW10301           "
# One more car on 201, walking south: 201 learns the heading 178.
heading 178
wait 8
read $(railcar GATX 20021 540)
# The clerk turns to 301 and walks west.
heading 272
wait 12
read $(locomotive BNSF 4721)
heading 268
wait 7
read $(railcar CSXT 300150 600)
wait 5
read $(eot UP 4411)

# 301 ends with its second tag (number 60, after 10): West - East. Its T94 report goes by e-mail to the
# yard office (the data folder's setup names the mail server) and is uploaded to the maker's FTP server (the
# account comes from the data folder's "maker accounts.conf").
answer Yes
fill "Send as a T94 File" 1
fill "Send via an Email" 1
fill "Send to Vantrel's FTP Server" 1
answer Send
answer OK
wait 15
read "TRKW60301           "

# Back on 201 a car is read three times: stored, stored again at the end of the track, then only shown.
heading 180
wait 10
read $(railcar NS 77001 600)
wait 3
read $(railcar NS 77001 600)
wait 3
read $(railcar NS 77001 600)

# 201 ends with its tag number 55 (after 05): North - South. Its EDI text goes to the host software.
answer Yes
fill "Send to Corvane" 1
answer Send
answer OK
wait 30
read "TRKN55201       YN  "
# The host link sends it within a second or two: settle waits (at real speed) until it, 301's e-mail and
# 301's upload have gone.
settle 20
state
quit
SCRIPT
