#!/usr/bin/python3
"""A mail relay on loopback for the tests of the dunning runs (aiosmtpd).

Prints "PORT <n>" once it listens, then keeps every message it accepts as <dir>/<n>.eml with its
envelope in <dir>/<n>.envelope (sender, then one recipient per line) until standard input closes.
--refuse ADDRESS answers 550 for that recipient; --user USER --password-file FILE asks for that
login (AUTH PLAIN or LOGIN, without TLS: the relay is on loopback)."""
import argparse
import asyncio
import os
import socket
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Keeper:
    def __init__(self, folder, refused):
        self.folder = folder
        self.refused = refused
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.refused:
            return "550 5.1.1 <%s>: boite aux lettres inconnue" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        with open(base + ".eml", "wb") as eml:
            eml.write(envelope.original_content)
        with open(base + ".envelope", "w") as env:
            env.write("\n".join([envelope.mail_from] + envelope.rcpt_tos) + "\n")
        return "250 2.0.0 Ok: queued"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--user")
    parser.add_argument("--password-file")
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    options = {}
    if args.user:
        with open(args.password_file) as f:
            password = f.read().rstrip("\n")

        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == args.user \
                and auth_data.password.decode() == password
            return AuthResult(success=ok)

        options = dict(authenticator=authenticator, auth_required=True, auth_require_tls=False)
    port = free_port()
    controller = Controller(Keeper(args.dir, set(args.refuse)), hostname="127.0.0.1", port=port, **options)
    controller.start()
    print("PORT %d" % port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
