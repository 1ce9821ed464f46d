#!/usr/bin/python3
"""A mail server on 127.0.0.1 for the e-mail tests and the demo (Debian's python3-aiosmtpd).

It listens on an ephemeral port, prints "PORT <n>" on its standard output once it listens, and runs until
it is terminated or (unless --keep-running) its standard input closes. Every message it accepts is parsed with Python's email
package and written as message-<n>.json into the output folder: the envelope, the login, what was
received, the headers, the body text and each attachment decoded to its bytes (hex).
Options let it play the servers a sender meets: one that wants a login, one that refuses AUTH, refuses a
recipient or DATA, drops the first connection in the middle of DATA, hangs up on QUIT, offers STARTTLS or speaks TLS from
the start.
"""

import argparse
import asyncio
import email
import json
import logging
import os
import ssl
import sys
import time

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword



def build_options():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True, help="folder for the received messages")
    p.add_argument("--maildir", help="deliver every message into this Maildir as well, as a mail server does")
    p.add_argument("--keep-running", action="store_true", help="run until terminated, whatever stdin does")
    p.add_argument("--user", help="with --password: AUTH LOGIN accepts only this account")
    p.add_argument("--password")
    p.add_argument("--refuse-auth", action="store_true", help='answer AUTH with "502"')
    p.add_argument("--reject-rcpt", action="append", default=[], help='answer RCPT TO for it with "550"')
    p.add_argument("--reject-data", action="store_true", help='answer DATA with "554"')
    p.add_argument("--cut-first-data", action="store_true",
                   help="close the first connection that sends DATA after part of the message")
    p.add_argument("--drop-quit", action="store_true", help="close the connection instead of answering QUIT")
    p.add_argument("--refuse-greeting", action="store_true", help='greet with "554" instead of "220"')
    p.add_argument("--junk-ehlo", action="store_true", help='answer EHLO with a line of junk beginning with "5"')
    p.add_argument("--refuse-mail-from", action="store_true", help='answer MAIL FROM with "550"')
    p.add_argument("--drop-after-message", action="store_true",
                   help='take each message, then close the connection instead of answering its final "."')
    p.add_argument("--starttls", nargs=2, metavar=("CERT", "KEY"), help="offer STARTTLS with this certificate")
    p.add_argument("--implicit-tls", nargs=2, metavar=("CERT", "KEY"), help="speak TLS from the start")
    return p.parse_args()


def tls_context(pair):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(pair[0], pair[1])
    return context


class State:
    def __init__(self, args):
        self.args = args
        self.count = 0
        self.cuts_left = 1 if args.cut_first_data else 0


def login(session):
    data = session.auth_data
    return data.login.decode("latin-1") if isinstance(data, LoginPassword) and session.authenticated else None


class Handler:
    def __init__(self, state):
        self.state = state

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.state.args.reject_rcpt:
            return "550 5.1.1 Recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.state.count += 1
        raw = envelope.content
        message = email.message_from_bytes(raw)
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "login": login(session),
            "ehlo": session.host_name,
            "tls": server.transport.get_extra_info("ssl_object") is not None,
            "raw": raw.decode("latin-1"),
            "headers": [[k, str(v)] for k, v in message.items()],
            "multipart": message.is_multipart(),
            "defects": [type(d).__name__ for d in message.defects],
            "body": "",
            "attachments": [],
        }
        parts = message.get_payload() if message.is_multipart() else [message]
        for part in parts:
            data = part.get_payload(decode=True) or b""
            if part.get_filename():
                record["attachments"].append({
                    "filename": part.get_filename(),
                    "content_type": part.get_content_type(),
                    "encoding": part.get("Content-Transfer-Encoding", ""),
                    "data_hex": data.hex(),
                })
            elif not record["body"]:
                record["body"] = data.decode("latin-1")
        path = os.path.join(self.state.args.out, "message-%d.json" % self.state.count)
        with open(path + ".tmp", "w") as f:
            json.dump(record, f)
        os.replace(path + ".tmp", path)
        if self.state.args.maildir:
            deliver_to_maildir(self.state.args.maildir, raw, self.state.count)
        if self.state.args.drop_after_message:
            server.transport.close()
            return "250 never sent: the connection is closed"
        return "250 OK message accepted"


def deliver_to_maildir(root, raw, count):
    """Writes the message whole into tmp/, then renames it into new/, as a Maildir delivery does."""
    for part in ("tmp", "new", "cur"):
        os.makedirs(os.path.join(root, part), exist_ok=True)
    name = "%d.M%dP%d.mail.test" % (int(time.time()), count, os.getpid())
    temporary = os.path.join(root, "tmp", name)
    with open(temporary, "wb") as f:
        f.write(raw)
        f.flush()
        os.fsync(f.fileno())
    os.rename(temporary, os.path.join(root, "new", name))


class TestSmtp(SMTP):
    """The server with the test's refusals."""

    def __init__(self, state, **kwargs):
        super().__init__(Handler(state), **kwargs)
        self.state = state

    async def smtp_AUTH(self, arg):
        if self.state.args.refuse_auth:
            return await self.push("502 5.5.1 AUTH not supported")
        return await super().smtp_AUTH(arg)

    async def push(self, status):
        if self.state.args.refuse_greeting and not getattr(self, "greeted", False):
            self.greeted = True
            if status.startswith("220"):
                status = "554 5.3.2 No service for this client"
        return await super().push(status)

    async def smtp_EHLO(self, arg):
        if self.state.args.junk_ehlo:
            return await self.push("5#junk\x01 not a reply")
        return await super().smtp_EHLO(arg)

    async def smtp_MAIL(self, arg):
        if self.state.args.refuse_mail_from:
            return await self.push("550 5.7.1 Sender refused")
        return await super().smtp_MAIL(arg)

    async def smtp_QUIT(self, arg):
        if self.state.args.drop_quit:
            self.transport.close()
            return
        return await super().smtp_QUIT(arg)

    async def smtp_DATA(self, arg):
        if self.state.args.reject_data:
            return await self.push("554 5.6.0 Message refused")
        if self.state.cuts_left > 0 and self.envelope.rcpt_tos:
            self.state.cuts_left -= 1
            await self.push("354 End data with <CR><LF>.<CR><LF>")
            await self._reader.read(100)
            self.transport.close()
            return
        return await super().smtp_DATA(arg)


def main():
    args = build_options()
    # The refusals the tests provoke (a client that rejects the certificate) are not the server's faults.
    logging.getLogger("mail.log").disabled = True
    state = State(args)
    accounts = {}
    if args.user is not None and args.password is not None:
        accounts[args.user.encode("latin-1")] = args.password.encode("latin-1")

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and accounts.get(auth_data.login) == auth_data.password
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    def factory():
        kwargs = dict(hostname="mail.test", authenticator=authenticator, auth_require_tls=False)
        if args.starttls:
            kwargs["tls_context"] = tls_context(args.starttls)
        return TestSmtp(state, **kwargs)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server_ssl = tls_context(args.implicit_tls) if args.implicit_tls else None
    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0, ssl=server_ssl))
    port = server.sockets[0].getsockname()[1]
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()
    if not args.keep_running:
        loop.add_reader(sys.stdin.fileno(), lambda: loop.stop() if not os.read(sys.stdin.fileno(), 4096) else None)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()
