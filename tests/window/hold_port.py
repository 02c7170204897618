#!/usr/bin/python3
"""Holds a TCP port the kernel chose, for a program a window check starts to listen on, until
the check that started it ends: a socket bound to it on every address that never listens, so
that no other socket takes the port, while a listener with SO_REUSEADDR (the built-in modem's,
veskaron-meet's) can listen there beside it. Writes the port to FILE once it holds it.

Usage: hold_port.py FILE
"""

import os
import socket
import sys
import time


def reserve():
    """The holding socket: one IPv6 socket that covers IPv4 too, or IPv4 alone."""
    try:
        held = socket.socket(socket.AF_INET6)
        held.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
        held.bind(("::", 0))
    except OSError:
        held = socket.socket(socket.AF_INET)
        held.bind(("0.0.0.0", 0))
    # Only after the kernel chose a port that no other socket shares.
    held.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    return held


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    parent = os.getppid()
    held = reserve()
    written = sys.argv[1] + ".part"
    with open(written, "w") as out:
        out.write(f"{held.getsockname()[1]}\n")
    os.rename(written, sys.argv[1])
    # Until the check is gone, however it ended.
    while os.getppid() == parent:
        time.sleep(0.2)
    return 0


if __name__ == "__main__":
    sys.exit(main())
