#!/usr/bin/env python3
"""A TCP proxy on loopback that spoils connections on purpose, from a fixed seed.

It stands between the patcher and a real server (nginx or vsftpd) and, per connection,
either forwards faithfully or injects one fault into what the server sends:

  drop   the connection is closed at a random byte offset
  cut    (FTP data) the patcher's side is closed at a random offset while the server's
         side is drained to its end, so the server still reports a complete transfer
  stall  forwarding stops at a random offset and the connection is held open, silent,
         for --stall-seconds (past the time-out of a server line), then closed
  size   the announced size is wrong: HTTP Content-Length, or "(N bytes)" in FTP's 150
  flip   one byte of a gzip body is inverted (only for names ending in ".gz": a plain
         file carries no check the patcher could apply)

FTP: the control connection is proxied. Data connections run in active mode from the
server to the patcher, so the proxy rewrites each PORT command to a listener of its own
(on the address it connects to the server from, which is what vsftpd insists on) and
forwards the data connection itself, faulting it like any other.

Every decision comes from random.Random(f"{seed}:{connection}"), connections numbered in
the order they begin, so a trial replays from its seed as long as the patcher behaves the
same. Each decision is written to the log file, one line per connection.

Usage: fault_proxy.py --listen HOST:PORT --upstream HOST:PORT --proto http|ftp
                      --seed N [--rate P] [--faults drop,stall,...] [--ready FILE]
                      [--log FILE] [--stall-seconds S] [--spare NAME,...]
"""

import argparse
import asyncio
import random
import re
import sys

STALL_SECONDS = 120  # default silence of a stall before the proxy closes the connection
CHUNK = 16384


class Plan:
    """What the proxy does to one connection."""

    def __init__(self, fault, rng):
        self.fault = fault
        self.rng = rng
        self.fraction = rng.random()  # where in the stream a drop, cut or stall happens
        self.delta = rng.choice([-1, 1, -7, 1000, 0x7FFFFFFF])  # for a wrong size

    def describe(self):
        if self.fault in ("drop", "cut", "stall"):
            return f"{self.fault} at {self.fraction:.3f}"
        if self.fault == "size":
            return f"size {self.delta:+d}"
        return self.fault or "none"


class FaultProxy:
    def __init__(self, listen, upstream, proto, seed, rate, faults, log, stall_seconds,
                 spare=()):
        self.stall_seconds = stall_seconds
        self.spare = {name.encode() for name in spare}
        self.listen = listen
        self.upstream = upstream
        self.proto = proto
        self.seed = seed
        self.rate = rate
        self.faults = faults
        self.log = log
        self.count = 0

    def plan(self, kind, allowed):
        rng = random.Random(f"{self.seed}:{self.count}")
        index = self.count
        self.count += 1
        choices = [f for f in self.faults if f in allowed]
        fault = rng.choice(choices) if choices and rng.random() < self.rate else None
        plan = Plan(fault, rng)
        self.log.write(f"{index} {kind} {plan.describe()}\n")
        self.log.flush()
        return plan

    async def start(self):
        host, port = self.listen
        self.server = await asyncio.start_server(self.serve, host, port)
        return self.server.sockets[0].getsockname()[:2]

    async def serve(self, reader, writer):
        try:
            if self.proto == "http":
                await self.serve_http(reader, writer)
            else:
                await self.serve_ftp(reader, writer)
        except (ConnectionError, OSError, asyncio.IncompleteReadError):
            pass
        finally:
            close(writer)

    # ---- HTTP ---------------------------------------------------------------------------

    async def serve_http(self, creader, cwriter):
        plan = self.plan("http", {"drop", "stall", "size", "flip"})
        sreader, swriter = await asyncio.open_connection(*self.upstream)
        try:
            request = await creader.readuntil(b"\r\n\r\n")
            target = request.split(b" ")[1] if b" " in request else b""
            # One request a connection, as this proxy relays: a client asking to keep the
            # connection is told it closes, as any server may.
            request = request.replace(b"Connection: keep-alive\r\n", b"Connection: close\r\n")
            swriter.write(request)
            await swriter.drain()
            head = await sreader.readuntil(b"\r\n\r\n")
            body_size = content_length(head)
            spared = target.rsplit(b"/", 1)[-1] in self.spare
            if plan.fault == "size" and body_size is not None and not spared:
                head = set_content_length(head, max(0, body_size + plan.delta))
            fault = plan.fault
            if fault == "flip" and not target.endswith(b".gz"):
                fault = None
            if target.rsplit(b"/", 1)[-1] in self.spare:
                fault = None
            total = len(head) + (body_size or 0)
            at = int(plan.fraction * total)
            flip_at = len(head) + int(plan.fraction * (body_size or 0))
            await self.pump(sreader, cwriter, head, fault, at, flip_at)
        finally:
            close(swriter)

    async def pump(self, reader, writer, first, fault, at, flip_at, drain_rest=False):
        """Copies `first` and then the rest of `reader` to `writer`, applying one fault at
        stream offset `at` (drop, cut, stall) or `flip_at` (flip)."""
        sent = 0
        data = first
        while True:
            if data:
                if fault in ("drop", "cut", "stall") and sent + len(data) > at:
                    writer.write(data[: at - sent])
                    await writer.drain()
                    if fault == "stall":
                        await asyncio.sleep(self.stall_seconds)
                    elif fault == "cut":
                        close(writer)
                        while await reader.read(CHUNK):
                            pass
                    return
                if fault == "flip" and sent <= flip_at < sent + len(data):
                    data = bytearray(data)
                    data[flip_at - sent] ^= 0xFF
                    data = bytes(data)
                writer.write(data)
                await writer.drain()
                sent += len(data)
            data = await reader.read(CHUNK)
            if not data:
                return

    # ---- FTP ----------------------------------------------------------------------------

    async def serve_ftp(self, creader, cwriter):
        control = self.plan("ftp-control", {"drop", "stall"})
        local_host = self.listen[0]
        # Connect from the proxy's own address: the data listeners sit there, and vsftpd
        # only opens data connections to the address its control peer has.
        sreader, swriter = await asyncio.open_connection(
            *self.upstream, local_addr=(local_host, 0))
        state = {"name": b"", "data": None, "listeners": []}
        try:
            upward = asyncio.ensure_future(
                self.ftp_commands(creader, swriter, state, local_host))
            downward = asyncio.ensure_future(self.ftp_replies(sreader, cwriter, state, control))
            await asyncio.wait([upward, downward], return_when=asyncio.FIRST_COMPLETED)
            for task in (upward, downward):
                task.cancel()
        finally:
            for listener in state["listeners"]:
                listener.close()
            close(swriter)

    async def ftp_commands(self, creader, swriter, state, local_host):
        while True:
            line = await creader.readline()
            if not line:
                return
            verb = line.split(b" ")[0].strip().upper()
            if verb == b"RETR" or verb == b"NLST":
                state["name"] = line[5:].strip() if verb == b"RETR" else b""
            if verb == b"PORT":
                fields = line[5:].strip().split(b",")
                client = (".".join(f.decode() for f in fields[:4]),
                          int(fields[4]) * 256 + int(fields[5]))
                plan = self.plan("ftp-data", {"drop", "cut", "stall", "size", "flip"})
                state["data"] = plan
                listener = await asyncio.start_server(
                    lambda r, w, c=client, p=plan: self.ftp_data(r, w, c, p, state),
                    local_host, 0)
                state["listeners"].append(listener)
                port = listener.sockets[0].getsockname()[1]
                line = ("PORT %s,%d,%d\r\n" % (local_host.replace(".", ","), port // 256,
                                              port % 256)).encode()
            swriter.write(line)
            await swriter.drain()

    async def ftp_replies(self, sreader, cwriter, state, control):
        sent = 0
        limit = None
        if control.fault:
            # Somewhere in the first few kilobytes of replies: a control connection of a
            # whole update carries little more.
            limit = int(control.fraction * 2048)
        while True:
            line = await sreader.readline()
            if not line:
                return
            plan = state["data"]
            spared = state["name"] in self.spare
            if line.startswith(b"150") and plan is not None and plan.fault == "size" and \
                    not spared:
                line = re.sub(rb"\((\d+) bytes\)",
                              lambda m: b"(%d bytes)" % max(0, int(m.group(1)) + plan.delta),
                              line)
            if line.startswith(b"150") and plan is not None:
                match = re.search(rb"\((\d+) bytes\)", line)
                plan.size = int(match.group(1)) if match else None
            if limit is not None and sent + len(line) > limit:
                cwriter.write(line[: limit - sent])
                await cwriter.drain()
                if control.fault == "stall":
                    await asyncio.sleep(self.stall_seconds)
                return
            cwriter.write(line)
            await cwriter.drain()
            sent += len(line)

    async def ftp_data(self, sreader, swriter, client, plan, state):
        cwriter = None
        try:
            # From the control connection's address: the patcher takes a data connection only
            # from the server it is talking to.
            _, cwriter = await asyncio.open_connection(*client, local_addr=(self.listen[0], 0))
            first = await sreader.read(CHUNK)
            size = getattr(plan, "size", None) or max(len(first), 1)
            fault = plan.fault
            if fault == "size":
                fault = None  # already done on the 150 reply
            if fault == "flip" and not state["name"].endswith(b".gz"):
                fault = None
            if state["name"] in self.spare:
                fault = None
            at = int(plan.fraction * size)
            await self.pump(sreader, cwriter, first, fault, at, at)
        except (ConnectionError, OSError):
            pass
        finally:
            close(swriter)
            if cwriter is not None:
                close(cwriter)


def content_length(head):
    match = re.search(rb"\r\ncontent-length:\s*(\d+)", head, re.IGNORECASE)
    return int(match.group(1)) if match else None


def set_content_length(head, value):
    return re.sub(rb"(\r\ncontent-length:\s*)\d+", lambda m: m.group(1) + b"%d" % value, head,
                  flags=re.IGNORECASE)


def close(writer):
    try:
        writer.close()
    except Exception:
        pass


def address(text):
    host, _, port = text.rpartition(":")
    return host, int(port)


async def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--listen", type=address, required=True)
    parser.add_argument("--upstream", type=address, required=True)
    parser.add_argument("--proto", choices=["http", "ftp"], required=True)
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--rate", type=float, default=0.5)
    parser.add_argument("--faults", default="drop,cut,stall,size,flip")
    parser.add_argument("--stall-seconds", type=float, default=STALL_SECONDS,
                        help="how long a stall stays silent before the connection is closed")
    parser.add_argument("--spare", default="",
                        help="comma-separated file names whose transfers are never faulted")
    parser.add_argument("--ready", help="file that receives HOST PORT once listening")
    parser.add_argument("--log", help="file that receives one line per connection")
    args = parser.parse_args()
    log = open(args.log, "a") if args.log else sys.stderr
    proxy = FaultProxy(args.listen, args.upstream, args.proto, args.seed, args.rate,
                       args.faults.split(","), log, args.stall_seconds,
                       [n for n in args.spare.split(",") if n])
    host, port = await proxy.start()
    if args.ready:
        with open(args.ready + ".tmp", "w") as out:
            out.write(f"{host} {port}\n")
        import os
        os.replace(args.ready + ".tmp", args.ready)
    async with proxy.server:
        await proxy.server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
