#!/usr/bin/python3
"""The office's web page in a real browser: aei-office runs on a fresh state folder, reports arrive by its
host link (the handheld's exchange), its FTP folder and its Maildir, and headless Chromium, driven by
Selenium, loads each page and checks what it shows. One browser session for all pages.

Usage: web_page_browser_test.py AEI_OFFICE FIXTURES_DIR
       web_page_browser_test.py --demo URL     (the pages of the office scripts/demo.sh runs)
"""

import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.support.ui import WebDriverWait

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what, flush=True)


def fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


def send_host_link(port, reader, serial, data):
    """The handheld's exchange: PORTABLE, ACK, the file, FIN with its count, ACK."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(b'PORTABLE,"%s","%s"\r\n' % (reader, serial))
        if not s.recv(100).startswith(b"ACK"):
            return False
        for at in range(0, len(data), 350):
            s.sendall(data[at:at + 350])
        s.sendall(b'FIN,"%05d"\r\n' % len(data))
        return s.recv(100).startswith(b"ACK")


class OfficeProcess:
    def __init__(self, program, state, ftp, maildir):
        self.lines = []
        self.cond = threading.Condition()
        self.process = subprocess.Popen(
            [program, "--state-dir", state, "--host-link", "127.0.0.1:0", "--ftp-dir", ftp, "--maildir", maildir,
             "--web", "127.0.0.1:0", "--quiet-seconds", "1"],
            stdout=subprocess.PIPE, text=True, encoding="utf-8", errors="replace")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            with self.cond:
                self.lines.append(line.rstrip("\n"))
                self.cond.notify_all()

    def wait_for(self, pattern, timeout=30):
        """The first log line that matches, waiting for it to be written."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for line in self.lines:
                    match = re.search(pattern, line)
                    if match:
                        return match
                left = deadline - time.monotonic()
                if left <= 0 or self.process.poll() is not None:
                    raise RuntimeError("aei-office never said %r; it said %r" % (pattern, self.lines))
                self.cond.wait(left)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)


def message_with_attachment(name, data):
    import base64
    encoded = base64.encodebytes(data).replace(b"\n", b"\r\n")
    return (b"From: Reader Nine <reader9@yard.example>\r\nSubject: Halvex Portable Reader Track Inventory\r\n"
            b"MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
            b"Content-Type: text/plain\r\n\r\nsee the file\r\n--b\r\nContent-Type: text/plain; name=\"" + name +
            b"\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + name +
            b"\"\r\n\r\n" + encoded + b"--b--\r\n")


def wait_for_next_page(driver, old_element):
    """After a click or a submit, which return before the next page is loaded: waits until the old page's element
    is gone (chromedriver says so as a stale element or as a node not in the document) and the new page is
    complete."""
    def gone(_):
        try:
            old_element.is_enabled()
            return False
        except WebDriverException:
            return True

    WebDriverWait(driver, 30).until(gone)
    WebDriverWait(driver, 30).until(lambda d: d.execute_script("return document.readyState") == "complete")


def start_browser(work):
    """Headless Chromium under Selenium, its profile in the work folder."""
    options = Options()
    for argument in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--user-data-dir=" + os.path.join(work, "browser")):
        options.add_argument(argument)
    options.binary_location = "/usr/bin/chromium"
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_page_load_timeout(30)
    return driver


def check_demo(web):
    """The pages of the office that scripts/demo.sh ran, after the demo's reports were received: its two tracks
    drawn, a car of each found, the handhelds and the reports listed."""
    work = tempfile.mkdtemp(prefix="aei-office-demo-web-")
    driver = start_browser(work)
    try:
        driver.get(web)
        tracks = {s.get_attribute("id"): s for s in driver.find_elements(By.CSS_SELECTOR, "section.track")}
        check(sorted(tracks) == ["track-201", "track-301"], "the demo's two tracks: %r" % sorted(tracks))
        if len(tracks) == 2:
            cars201 = tracks["track-201"].find_elements(By.CSS_SELECTOR, "svg.track g.car")
            check(len(cars201) == 5, "track 201 drawn with 5 cars, not %d" % len(cars201))
            spots = [t.text for t in tracks["track-201"].find_elements(By.CSS_SELECTOR, "svg.track text.spot")]
            check(spots == ["spot 001", "spot 002", "spot 005", "spot 006", "spot 007"], "201's spots: %r" % spots)
            locos = tracks["track-301"].find_elements(By.CSS_SELECTOR, "svg.track g.car.locomotive")
            check(len(locos) == 1 and "BNSF LOCO" in locos[0].text, "301's locomotive marked")
        for car, track in (("UP 12345", "201"), ("csxt 300150", "301")):
            driver.get(web + "cars?car=" + car.replace(" ", "%20"))
            rows = driver.find_elements(By.CSS_SELECTOR, "table.sightings tr")[1:]
            check(len(rows) == 1 and (" %s " % track) in rows[0].text, "%s found on track %s" % (car, track))
        driver.get(web + "handhelds")
        text = driver.find_element(By.CSS_SELECTOR, "table.handhelds").text
        check("reader7@yard.example" in text, "the e-mail's sender among the handhelds")
        driver.get(web + "reports")
        rows = driver.find_elements(By.CSS_SELECTOR, "table.reports tr")[1:]
        check(len(rows) == 2, "two reports (the T94 file by FTP and e-mail is one): %d" % len(rows))
    finally:
        driver.quit()
        subprocess.run(["rm", "-rf", work])
    print("the office's page in a browser: " + ("all checks passed" if not failures else
                                                "%d checks failed" % len(failures)))
    return 1 if failures else 0


def main():
    global FIXTURES
    if len(sys.argv) == 3 and sys.argv[1] == "--demo":
        return check_demo(sys.argv[2])
    program, FIXTURES = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="aei-office-web-")
    state, ftp, maildir = (os.path.join(work, n) for n in ("state", "ftp", "mail"))
    os.makedirs(ftp)
    office = OfficeProcess(program, state, ftp, maildir)
    driver = None
    try:
        host_port = int(office.wait_for(r"host link: listening on port (\d+)").group(1))
        web = office.wait_for(r"web page: (http://127\.0\.0\.1:\d+/)").group(1)

        # Host link: track 301 (EDI text, with spots) and a report whose texts are markup.
        check(send_host_link(host_port, b"RDR7", b"4146384932", fixture("edi_vehicles.txt")), "host link ACK")
        hostile = fixture("edi_empty.txt").replace(b'"201"', b'"<script>alert(1)</script>"')
        hostile = hostile.replace(b"END,\"3\"", b"RAIL1,\"1\",\"19\",\"<b>X\",\"000001\",\"03/05/2024 14:07:09\","
                                  b"\"None\",\"0\",\"No\",\"\",\"\",\"\",\"\"\r\nRAIL2,\"1\",\"19\",\"<b>X\",\"000001\","
                                  b"\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\nEND,\"5\"")
        check(send_host_link(host_port, b"RDR<i>8", b"77", hostile), "host link ACK of the markup report")
        # The same report again: a repeat.
        check(send_host_link(host_port, b"RDR7", b"4146384932", fixture("edi_vehicles.txt")), "repeat ACK")
        # FTP folder: a T94 file (renamed into place) and a damaged one (written in place).
        with open(os.path.join(ftp, ".KVT T94 T7 0017.txt.part"), "wb") as f:
            f.write(fixture("t94_vehicles.txt"))
        os.rename(os.path.join(ftp, ".KVT T94 T7 0017.txt.part"), os.path.join(ftp, "KVT T94 T7 0017.txt"))
        with open(os.path.join(ftp, "cut.txt"), "wb") as f:
            f.write(fixture("t94_vehicles.txt")[:150])
        # Maildir: the all-tracks spreadsheet by e-mail.
        os.makedirs(os.path.join(maildir, "tmp"), exist_ok=True)
        os.makedirs(os.path.join(maildir, "new"), exist_ok=True)
        with open(os.path.join(maildir, "tmp", "1.mail"), "wb") as f:
            f.write(message_with_attachment(b"KVT TEXT ALL 0001.txt", fixture("sheet_all_tracks.txt")))
        os.rename(os.path.join(maildir, "tmp", "1.mail"), os.path.join(maildir, "new", "1.mail"))
        office.wait_for(r"ftp: \"cut.txt\" .* not read")
        office.wait_for(r"e-mail: \"KVT TEXT ALL 0001.txt\" .* stored")
        office.wait_for(r"ftp: \"KVT T94 T7 0017.txt\" .* stored")

        driver = start_browser(work)
        alerts = []

        def no_alert():
            try:
                alerts.append(driver.switch_to.alert.text)
            except Exception:
                pass

        # Yards and tracks.
        driver.get(web)
        no_alert()
        tracks = {s.get_attribute("id"): s for s in driver.find_elements(By.CSS_SELECTOR, "section.track")}
        for name in ("track-301", "track-T7", "track-A10", "track-A2", "track-B1"):
            check(name in tracks, "the yard page shows " + name + " (it shows " + str(sorted(tracks)) + ")")
        if "track-301" in tracks:
            cars = tracks["track-301"].find_elements(By.CSS_SELECTOR, "svg.track g.car")
            check(len(cars) == 3, "track 301 is drawn with 3 cars, not %d" % len(cars))
            check([c.get_attribute("data-position") for c in cars] == ["1", "2", "3"], "cars drawn in order")
            locos = tracks["track-301"].find_elements(By.CSS_SELECTOR, "svg.track g.car.locomotive")
            check(len(locos) == 1 and "LOCO" in locos[0].text and "4410" in locos[0].text, "the locomotive marked")
            spots = [s.text for s in tracks["track-301"].find_elements(By.CSS_SELECTOR, "svg.track text.spot")]
            check(spots[:2] == ["spot AB", "spot 001"], "spots drawn: %r" % spots)
            check("South end" in tracks["track-301"].text, "the end the clerk started at is named")
            rows = tracks["track-301"].find_elements(By.CSS_SELECTOR, "table.consist tr")
            check(len(rows) == 4 and "ABC 012345" in rows[1].text, "the consist table of track 301")
        yard_names = [h.text for h in driver.find_elements(By.CSS_SELECTOR, "h2.yard")]
        check("Yard Y1" in yard_names, "the T94 report's yard is a heading: %r" % yard_names)
        # The markup is shown as text, never run or rendered.
        check("<script>alert(1)</script>" in driver.find_element(By.TAG_NAME, "body").text,
              "a track named with markup is shown as its text")
        check(len(driver.find_elements(By.CSS_SELECTOR, "body script")) == 0, "no script element from a report")
        check(len(driver.find_elements(By.CSS_SELECTOR, "body b")) == 0, "no element from a car initial")

        # Car search: every report that holds ABC 12345, newest first.
        driver.get(web + "cars")
        box = driver.find_element(By.NAME, "car")
        box.send_keys("abc 12345")
        box.submit()
        wait_for_next_page(driver, box)
        rows = driver.find_elements(By.CSS_SELECTOR, "table.sightings tr")[1:]
        check(len(rows) == 2, "ABC 12345 is in two reports, not %d" % len(rows))
        if len(rows) == 2:
            check(rows[0].text.startswith("2024-03-05 14:07:09"), "the newest first: %r" % rows[0].text)
            check("RDR7" in rows[0].text and "host link" in rows[0].text, "its handheld and channel")
            check("ftp" in rows[1].text, "then the T94 report by FTP")
        driver.get(web + "cars?car=" + "NOPE%209")
        check("No report holds the car NOPE 9" in driver.find_element(By.TAG_NAME, "body").text, "a car not found")

        # Handhelds: RDR7 with one repeat, the markup reader as text, the FTP and e-mail senders.
        driver.get(web + "handhelds")
        text = driver.find_element(By.CSS_SELECTOR, "table.handhelds").text
        rdr7 = [r.text for r in driver.find_elements(By.CSS_SELECTOR, "table.handhelds tr") if "RDR7" in r.text]
        check(len(rdr7) == 1 and re.search(r"RDR7 / 4146384932 2 1 ", rdr7[0]) is not None,
              "RDR7: two arrivals, one repeat: %r" % rdr7)
        check("RDR<i>8 / 77" in text, "a reader id with markup is shown as text")
        check("reader9@yard.example" in text, "the e-mail's sender is its handheld")
        check(len(driver.find_elements(By.CSS_SELECTOR, "table.handhelds i")) == 0, "no element from a reader id")

        # Reports: the damaged one marked with its reason; a report page with its original file.
        driver.get(web + "reports")
        unparsed = driver.find_elements(By.CSS_SELECTOR, "table.reports tr.unparsed")
        check(len(unparsed) == 1 and "cut.txt" in unparsed[0].text and "not read" in unparsed[0].text,
              "the damaged report is listed with its reason")
        link = driver.find_element(By.XPATH, "//table[@class='reports']//tr[contains(., 'KVT T94 T7 0017.txt')]//a")
        link.click()
        wait_for_next_page(driver, link)
        original = driver.find_element(By.CSS_SELECTOR, "pre.original").text
        check(original.splitlines()[0].startswith("AEM99999AB") and "EOC0000000256" in original,
              "the report page shows the original file")
        download = driver.find_element(By.LINK_TEXT, "download the file as received").get_attribute("href")
        with urllib.request.urlopen(download) as reply:
            check(reply.read() == fixture("t94_vehicles.txt"), "the download is the file as received")
            check(reply.headers["Content-Disposition"].startswith("attachment"), "the download is an attachment")
        # Read-only: nothing but GET.
        try:
            urllib.request.urlopen(urllib.request.Request(web + "reports", data=b"x", method="POST"))
            check(False, "a POST is refused")
        except urllib.error.HTTPError as error:
            check(error.code >= 400, "a POST is refused")
        driver.get(web + "reports/999999")
        check("There is no such page" in driver.find_element(By.TAG_NAME, "body").text, "an unknown report")
        no_alert()
        check(not alerts, "no alert was opened: %r" % alerts)
    finally:
        if driver is not None:
            driver.quit()
        office.stop()
        subprocess.run(["rm", "-rf", work])
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
