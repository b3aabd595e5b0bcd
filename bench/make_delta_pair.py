#!/usr/bin/env python3
"""make_delta_pair.py OLD NEW MIB [KIND]: one game file of MIB MiB and its next version.

KIND "mixed" (the default): text-like tables, zero runs and incompressible bytes as in
make_game.py; NEW has 1 MiB overwritten in the middle and 100 KiB inserted at 1 MiB.
KIND "sparse": mostly zeros with 16 random bytes in every 64 KiB (every chunk distinct, fast
to compress), for a file of gigabytes; NEW has 1 MiB overwritten in the middle. Both are
written in pieces, so memory stays small whatever MIB is."""
import random
import sys

WORDS = [b"sword ", b"shield ", b"potion ", b"dragon ", b"\r\n", b"level=", b"0x00ff ", b"quest "]


def mixed(rng, size):
    out, left = [], size
    while left > 0:
        run = min(left, 256 + rng.randrange(65536))
        kind = rng.randrange(3)
        if kind == 0:
            out.append(b"".join(rng.choice(WORDS) for _ in range(run // 5 + 1))[:run])
        elif kind == 1:
            out.append(bytes(run))
        else:
            out.append(rng.randbytes(run))
        left -= run
    return b"".join(out)


def sparse(rng, size):
    block = bytearray(size)
    for at in range(0, size, 65536):
        off = at + rng.randrange(max(1, min(65536, size - at) - 16))
        block[off:off + 16] = rng.randbytes(16)
    return bytes(block)


def main():
    old, new, mib = sys.argv[1], sys.argv[2], int(sys.argv[3])
    kind = sys.argv[4] if len(sys.argv) > 4 else "mixed"
    make = mixed if kind == "mixed" else sparse
    rng = random.Random(2027)
    edit = random.Random(7)
    size = mib << 20
    middle = size // 2
    piece = 16 << 20
    with open(old, "wb") as fo, open(new, "wb") as fn:
        at = 0
        while at < size:
            data = make(rng, min(piece, size - at))
            fo.write(data)
            changed = data
            if kind == "mixed" and at <= (1 << 20) < at + len(data):
                cut = (1 << 20) - at
                changed = changed[:cut] + make(edit, 100 << 10) + changed[cut:]
            if at <= middle < at + len(data):
                cut = middle - at
                changed = changed[:cut] + make(edit, 1 << 20) + changed[cut + (1 << 20):]
            fn.write(changed)
            at += len(data)


if __name__ == "__main__":
    main()
