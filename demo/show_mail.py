#!/usr/bin/env python3
"""Shows the messages the demo's mail server received (message-<n>.json, written by
tools/smtp_test_server.py): the envelope, the message as it arrived, and for each attachment whether the
decoded bytes are the report file of the handheld's data folder.

usage: show_mail.py MAIL_FOLDER DATA_FOLDER
"""

import json
import os
import sys


def main():
    mail, data = sys.argv[1], sys.argv[2]
    names = sorted((n for n in os.listdir(mail) if n.endswith(".json")), key=lambda n: (len(n), n))
    if not names:
        print("(no message received)")
    for name in names:
        with open(os.path.join(mail, name)) as f:
            m = json.load(f)
        print("## %s: from %s to %s, login %s, %s" % (
            name, m["mail_from"], ", ".join(m["rcpt_tos"]), m["login"] or "none",
            "TLS" if m["tls"] else "no TLS"))
        sys.stdout.write(m["raw"].replace("\r\n", "\n"))
        for a in m["attachments"]:
            data_bytes = bytes.fromhex(a["data_hex"])
            path = os.path.join(data, a["filename"])
            same = os.path.exists(path) and open(path, "rb").read() == data_bytes
            print("## attachment %r, %d bytes decoded (%s): the report file byte for byte: %s" % (
                a["filename"], len(data_bytes), a["encoding"], "yes" if same else "NO"))


if __name__ == "__main__":
    main()
