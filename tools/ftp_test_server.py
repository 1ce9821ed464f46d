#!/usr/bin/python3
"""An FTP server on 127.0.0.1 for the FTP tests and the demo (Debian's python3-pyftpdlib, and python3-openssl
for its TLS handler).

It serves one account whose home is the --root folder, listens on an ephemeral port, prints "PORT <n>" on
its standard output once it listens, and runs until its standard input closes (or until it is terminated,
with --keep-running). What the clients did is written to the --events file as one JSON object a line:
  {"event": "login", "user": ..., "tls": bool}               a login, and whether the control channel was secured
  {"event": "stor", "path": ..., "type": "a"|"i", "tls": bool} an upload started (path below the root; the
                                                              transfer type; whether the data channel is secured)
  {"event": "received", "path": ...}                         an upload that ended complete
  {"event": "incomplete", "path": ...}                       an upload that ended early
Each event is recorded before the reply that confirms it is sent.
  {"event": "rename", "from": ..., "to": ...}                a rename that was done
  {"event": "stalled", "path": ..., "bytes": n}              the data channel stopped reading (--stall-after)
ASCII uploads are stored with this system's line ends, as FTP servers do.

Options let it play the servers a sender meets: one that offers TLS (--tls), one that insists on it
(--tls-required), one whose first upload stops reading part-way and never finishes (--stall-after), one
whose rename does not replace an existing file (--rename-keeps-target), an account with fewer rights
(--perm), one that loses the end of every file yet reports it complete (--truncate-stored).
"""

import argparse
import json
import logging
import os
import random
import select
import socket
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, PassiveDTP
from pyftpdlib.servers import FTPServer


def build_options():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True, help="the account's home folder")
    p.add_argument("--user", default="clerk")
    p.add_argument("--password", default="secret")
    p.add_argument("--events", help="file for the JSON event lines")
    p.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"), help="offer AUTH TLS with this certificate")
    p.add_argument("--tls-required", action="store_true", help="with --tls: refuse login and data without TLS")
    p.add_argument("--stall-after", type=int, metavar="BYTES",
                   help="the first upload stops reading after this many bytes and never ends")
    p.add_argument("--rename-keeps-target", action="store_true",
                   help="refuse RNTO onto an existing file (as some servers do)")
    p.add_argument("--perm", default="elradfmw",
                   help='the account\'s rights, as pyftpdlib spells them ("elw": list and store, no rename or delete)')
    p.add_argument("--truncate-stored", type=int, metavar="BYTES",
                   help="keep only this many bytes of every file stored, and still answer 226")
    p.add_argument("--highest-port", type=int, metavar="PORT",
                   help="listen on a free port from 1024 up to this one instead of an ephemeral one "
                        "(for a client whose setup takes only such ports)")
    p.add_argument("--keep-running", action="store_true",
                   help="ignore the standard input; run until terminated")
    return p.parse_args()


class Events:
    def __init__(self, path):
        self.path = path

    def write(self, **record):
        if not self.path:
            return
        with open(self.path, "a") as f:
            f.write(json.dumps(record) + "\n")


def make_handler(args, events):
    root = os.path.realpath(args.root)
    stall = {"left": 1 if args.stall_after is not None else 0}

    def relative(path):
        return os.path.relpath(os.path.realpath(path), root)

    class SmallBufferPassiveDTP(PassiveDTP):
        # A small receive buffer on the data channel, so that a client meets a reader that stops at once
        # instead of filling megabytes of socket buffers first.
        def listen(self, num):
            if args.stall_after is not None:
                self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            return super().listen(num)

    class StallingDTP(DTPHandler):
        # Whether this channel is the one that stalls: taken when the upload starts.
        stalls = False
        next_stalls = False

        def enable_receiving(self, type, cmd):
            self.stalls = StallingDTP.next_stalls
            return super().enable_receiving(type, cmd)

        def handle_read(self):
            if self.stalls and self.tot_bytes_received >= args.stall_after:
                # Stop reading for good; the transfer never ends from the server's side.
                self.modify_ioloop_events(0)
                events.write(event="stalled", path=relative(self.file_obj.name), bytes=self.tot_bytes_received)
                return
            super().handle_read()

        handle_read_event = handle_read

    base = FTPHandler
    dtp = StallingDTP
    if args.tls:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class HandshakingDTP(TLS_DTPHandler):
            # pyftpdlib closes a data channel that has something to read before the transfer command has
            # arrived; a TLS client starts its handshake as soon as it has connected, so that is let through.
            def readable(self):
                return True if self._ssl_accepting else super().readable()

        base = TLS_FTPHandler
        dtp = HandshakingDTP

    class Handler(base):
        passive_dtp = SmallBufferPassiveDTP
        dtp_handler = dtp
        # An event that a reply confirms, written before the reply goes out, so that a client that has its
        # reply finds the event recorded: (reply code, record).
        pending = None
        upload = None  # the path of the upload in progress

        def secured(self):
            return bool(getattr(self, "_ssl_established", False))

        def respond(self, resp, logfun=None):
            if args.truncate_stored is not None and self.upload and resp.startswith("226"):
                with open(os.path.join(root, self.upload), "r+b") as f:
                    f.truncate(args.truncate_stored)
            if self.pending and resp.startswith(self.pending[0]):
                events.write(**self.pending[1])
            self.pending = None
            if self.upload and resp[:3] in ("226", "426"):
                events.write(event="received" if resp.startswith("226") else "incomplete", path=self.upload)
                self.upload = None
            return super().respond(resp) if logfun is None else super().respond(resp, logfun)

        def handle_auth_success(self, home, password, msg_login):
            self.pending = ("230", dict(event="login", user=self.username, tls=self.secured()))
            return super().handle_auth_success(home, password, msg_login)

        def ftp_STOR(self, file, mode="w"):
            secured_data = bool(getattr(self, "_prot", False))
            events.write(event="stor", path=relative(file), type=self._current_type, tls=secured_data)
            self.upload = relative(file)
            StallingDTP.next_stalls = stall["left"] > 0
            if stall["left"] > 0:
                stall["left"] -= 1
            return super().ftp_STOR(file, mode)

        def on_incomplete_file_received(self, file):
            # An upload whose client went away without a reply.
            if self.upload:
                events.write(event="incomplete", path=self.upload)
                self.upload = None

        def ftp_RNTO(self, path):
            if args.rename_keeps_target and os.path.exists(path):
                self._rnfr = None
                self.respond("550 Target exists.")
                return
            if self._rnfr:
                self.pending = ("250", {"event": "rename", "from": relative(self._rnfr), "to": relative(path)})
            return super().ftp_RNTO(path)

    if args.tls:
        Handler.certfile = args.tls[0]
        Handler.keyfile = args.tls[1]
        Handler.tls_control_required = args.tls_required
        Handler.tls_data_required = args.tls_required

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, root, perm=args.perm)
    Handler.authorizer = authorizer
    Handler.banner = "ftp test server ready"
    Handler.auth_failed_timeout = 0  # a wrong password is answered at once
    return Handler


def listen(handler, highest):
    """The server on an ephemeral port, or on a free one from 1024 to highest (tried from a random one on)."""
    if not highest:
        return FTPServer(("127.0.0.1", 0), handler)
    span = highest - 1024 + 1
    start = random.randrange(span)
    for i in range(span):
        try:
            return FTPServer(("127.0.0.1", 1024 + (start + i) % span), handler)
        except OSError:
            continue
    sys.exit("no free port from 1024 to %d" % highest)


def main():
    args = build_options()
    events = Events(args.events)
    # The failures the tests provoke (a client that gives up on a stalled upload) are not the server's.
    quiet = logging.getLogger("pyftpdlib")
    quiet.addHandler(logging.NullHandler())
    quiet.propagate = False
    quiet.setLevel(logging.CRITICAL)
    server = listen(make_handler(args, events), args.highest_port)
    sys.stdout.write("PORT %d\n" % server.socket.getsockname()[1])
    sys.stdout.flush()
    try:
        while True:
            server.ioloop.loop(0.05, blocking=False)
            if args.keep_running:
                continue
            ready, _, _ = select.select([sys.stdin], [], [], 0)
            if ready and not os.read(sys.stdin.fileno(), 4096):
                break
    except KeyboardInterrupt:
        pass
    finally:
        server.close_all()


if __name__ == "__main__":
    main()
