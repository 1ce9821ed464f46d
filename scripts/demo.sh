#!/usr/bin/env bash
# The main job: builds the programs, decodes a few sample AEI tags with aei-tool, then runs the demo script
# (two track inventories in one walk) with the headless aei-reader on a fresh data folder and shows its
# transcript and the resulting state. The yard office's program (aei-office) runs on 127.0.0.1: one finished
# track goes to it over the host link, and its e-mail and FTP reports reach it too (the mail server delivers
# into the office's Maildir, the FTP server writes into the folder the office watches); the demo ends with the
# office's view of the two tracks and the address of its page. A vehicle-mounted AEI
# reader (aei-tool reader-sim on a pseudo-terminal, the handheld's "COM2:") reports one more car. The other
# finished track is e-mailed to a mail server the demo starts on 127.0.0.1 (tools/smtp_test_server.py), which
# shows the message it received, and the maker's FTP server, which the demo starts on 127.0.0.1 too
# (tools/ftp_test_server.py), receives its T94 report: the demo lists what arrived. With a display
# it then opens the program's window on that data folder (the demo's tracks and cars already read, the simulated
# RF reader and compass on); AEI_DEMO_WINDOW=0 leaves the window out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The build's output goes to a log; the terminal gets one line, and the log's path when the build fails.
buildLog=build/logs/demo-build.log
mkdir -p build/logs
printf 'Building aei-tool, aei-reader and aei-office ... '
if cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >"${buildLog}" 2>&1 &&
    cmake --build build/release -j "$(nproc)" --target aei-tool aei-reader aei-office >>"${buildLog}" 2>&1; then
    echo "done"
else
    echo "failed"
    echo "demo: the build failed; its output is in ${buildLog}" >&2
    exit 1
fi
tool=build/release/app/aei-tool
reader=build/release/app/reader/aei-reader
office=build/release/office/aei-office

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
receiver=
stop_receiver() {
    if [ -n "$receiver" ]; then
        kill -TERM "$receiver" 2>/dev/null || true
        wait "$receiver" 2>/dev/null || true
        receiver=
    fi
}
vehicle_reader=
stop_vehicle_reader() {
    if [ -n "$vehicle_reader" ]; then
        kill -TERM "$vehicle_reader" 2>/dev/null || true
        wait "$vehicle_reader" 2>/dev/null || true
        vehicle_reader=
    fi
}
mailer=
stop_mailer() {
    if [ -n "$mailer" ]; then
        kill -TERM "$mailer" 2>/dev/null || true
        wait "$mailer" 2>/dev/null || true
        mailer=
    fi
}
ftp_server=
stop_ftp_server() {
    if [ -n "$ftp_server" ]; then
        kill -TERM "$ftp_server" 2>/dev/null || true
        wait "$ftp_server" 2>/dev/null || true
        ftp_server=
    fi
}
trap 'stop_receiver; stop_vehicle_reader; stop_mailer; stop_ftp_server; rm -rf "$work"' EXIT
demo/make_demo_script.sh "$tool" >"$work/demo.script"
mkdir -p "$work/data" "$work/office" "$work/mail" "$work/maildir" "$work/ftp/inventory"
cp demo/maker_accounts.conf "$work/data/maker accounts.conf"

echo
echo "# The yard office: aei-office on 127.0.0.1, its host link on a free port up to 5000 (the highest the"
echo "# handheld's host setup takes), its page on a free port, watching the FTP folder and the Maildir:"
port=
for candidate in $(shuf -i 4000-5000 -n 20); do
    "$office" --state-dir "$work/office" --host-link "127.0.0.1:$candidate" --web 127.0.0.1:0 \
        --ftp-dir "$work/ftp/inventory" --maildir "$work/maildir" --quiet-seconds 1 >"$work/office.txt" 2>&1 &
    receiver=$!
    for _ in $(seq 1 100); do
        port=$(sed -n 's/^host link: listening on port \([0-9]*\)$/\1/p' "$work/office.txt")
        [ -n "$port" ] && break
        kill -0 "$receiver" 2>/dev/null || break  # the port is taken: the next one
        sleep 0.1
    done
    [ -n "$port" ] && break
    wait "$receiver" 2>/dev/null || true
    receiver=
done
[ -n "$port" ] || { echo "aei-office did not start" >&2; exit 1; }
for _ in $(seq 1 100); do
    grep -q "^web page: " "$work/office.txt" && break
    sleep 0.1
done
cat "$work/office.txt"
echo "# The yard office's mail server on 127.0.0.1 (a free port; it wants the handheld's login; it delivers"
echo "# into the office's Maildir):"
/usr/bin/python3 tools/smtp_test_server.py --out "$work/mail" --maildir "$work/maildir" --keep-running \
    --user reader7 --password "yard pw" \
    >"$work/smtp.txt" &
mailer=$!
smtp_port=
for _ in $(seq 1 100); do
    smtp_port=$(sed -n 's/^PORT \([0-9]*\)$/\1/p' "$work/smtp.txt")
    [ -n "$smtp_port" ] && break
    sleep 0.1
done
[ -n "$smtp_port" ] || { echo "the mail server did not start" >&2; exit 1; }
echo "listening on 127.0.0.1:$smtp_port"
echo "# The maker's FTP server on 127.0.0.1 (a free port; the account of the demo's \"maker accounts.conf\"):"
/usr/bin/python3 tools/ftp_test_server.py --root "$work/ftp" --user demo --password demo --keep-running \
    >"$work/ftp.txt" &
ftp_server=$!
ftp_port=
for _ in $(seq 1 100); do
    ftp_port=$(sed -n 's/^PORT \([0-9]*\)$/\1/p' "$work/ftp.txt")
    [ -n "$ftp_port" ] && break
    sleep 0.1
done
[ -n "$ftp_port" ] || { echo "the FTP server did not start" >&2; exit 1; }
echo "listening on 127.0.0.1:$ftp_port"
echo "maker_ftp_port=$ftp_port" >>"$work/data/maker accounts.conf"
echo "# The vehicle-mounted reader: aei-tool reader-sim on a pseudo-terminal, one car in its buffer:"
"$tool" encode --format Railcar "Equipment Initial=SOO" "Car Number=60123" Side=Right Length=620 Axles=4 \
    "Bearing Code=1" "Platform Code=0" | sed -n 's/^sixbit: //p' >"$work/vehicle-reader-tags.txt"
"$tool" reader-sim --pty --tags "$work/vehicle-reader-tags.txt" >"$work/reader-sim.txt" &
vehicle_reader=$!
pty=
for _ in $(seq 1 100); do
    pty=$(head -1 "$work/reader-sim.txt")
    [ -n "$pty" ] && break
    sleep 0.1
done
[ -n "$pty" ] || { echo "the vehicle reader simulator did not start" >&2; exit 1; }
echo "  the handheld's COM2: is $pty"
echo "com2_device=$pty" >>"$work/data/maker accounts.conf"
echo "# The handheld's first start writes its settings for the PC (importsetup.ads); the office points it at"
echo "# the host and the mail server and switches the vehicle reader on with aei-tool setup, and the handheld"
echo "# loads the result (exportsetup.ads) at its next start:"
echo "quit" | "$reader" --headless --data-dir "$work/data" --clock "2025-03-21 06:55:00" --script - >/dev/null
"$tool" setup --from "$work/data" --out "$work/data" hostSetup.serverIpAddress=127.0.0.1 "hostSetup.serverPort=$port" \
    setup.VehicleReaderEnabled=1 \
    emailSetup.smtpServer=127.0.0.1 "emailSetup.port=$smtp_port" emailSetup.domainName=yard.example \
    emailSetup.replyAddress=reader7@yard.example emailSetup.userName=reader7 "emailSetup.password=yard pw" \
    emailSetup.sendTo.0=office@yard.example "contactInformation.company=North Yard Rail" \
    "contactInformation.location=North Yard" "contactInformation.contact=Pat Clerk" \
    contactInformation.telephone=555-0100 contactInformation.email=office@yard.example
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
echo "# The vehicle-mounted reader: its first exchanges with the handheld, the tag it reported (the handheld's"
echo "# RAIL line of it) and what the simulator received:"
stop_vehicle_reader
grep "(Bexlor)" "$work/data/comm log.txt" | head -24 || true
grep -A1 "R (Bexlor) #" "$work/data/comm log.txt" | grep "RAIL" || true
tail -n +2 "$work/reader-sim.txt" | cut -c1-400
echo
echo "# The report files the inventory left in the data folder for sending:"
for report in "$work"/data/*KVT*.txt; do
    [ -e "$report" ] || continue
    echo "## $(basename "$report")"
    cat "$report"
done
echo
echo "# What the office got over the host link:"
grep "^host link: " "$work/office.txt" || true
grep "(TCP/IP)" "$work/data/comm log.txt" || true
echo
echo "# What the mail server got by e-mail (the attachment travels quoted-printable):"
stop_mailer
python3 demo/show_mail.py "$work/mail" "$work/data"
grep "(Email)" "$work/data/comm log.txt" || true
echo
echo "# What arrived on the maker's FTP server (an ASCII upload: the server keeps its own line ends), taken"
echo "# by the office from the server's folder:"
stop_ftp_server
for _ in $(seq 1 50); do
    grep -q "^ftp: " "$work/office.txt" && grep -q "^e-mail: " "$work/office.txt" && break
    sleep 0.1
done
(cd "$work/office/ftp taken" && find . -type f | sort | while read -r file; do
    echo "## ${file#./} ($(wc -c <"$file") bytes)"
    cat "$file"
done)
grep "(FTP)" "$work/data/comm log.txt" || true
echo "# What the office did with the e-mail and the FTP upload:"
grep -E "^(e-mail|ftp): " "$work/office.txt" || true

if [ "${AEI_DEMO_WINDOW:-1}" != 0 ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
    echo
    echo "# The window, on the demo's data folder, with the rest of the walk in its simulated reader's field"
    echo "# ($work/walk.txt): each pull of the trigger, the space bar (or F13), reads the next car. Enter is"
    echo "# the scanner key; a tap on the screen moves to the next screen, the Menu button opens the screen's"
    echo "# menu. File > Quit ends the program. More tags come over the control socket:"
    echo "# $reader --send-control $work/control read TAG"
    demo/make_demo_script.sh "$tool" --walk >"$work/walk.txt"
    "$reader" --data-dir "$work/data" --control "$work/control" --tags "$work/walk.txt"
fi

echo
echo "# The yard office's view of the two tracks (aei-office tracks), and its page:"
"$office" tracks --state-dir "$work/office"
page=$(sed -n 's/^web page: //p' "$work/office.txt")
if [ -x /usr/bin/chromium ] && [ -x /usr/bin/chromedriver ]; then
    echo "# The page in a headless browser (Chromium driven by Selenium), after the demo's reports arrived:"
    /usr/bin/python3 tests/office/web_page_browser_test.py --demo "$page" || true
fi
echo "The office's page: $page"
if [ -t 0 ]; then
    read -r -p "The office keeps running until Enter is pressed. " _ || true
fi
