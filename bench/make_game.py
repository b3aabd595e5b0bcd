#!/usr/bin/env python3
"""make_game.py DIR FILES MIB [SEED]: a reproducible game build for the benchmarks.

FILES files of MIB MiB in all, in a few dozen folders, sizes spread from a few hundred bytes
to a few MiB like a real game's; each file mixes text-like tables, zero runs and
incompressible bytes (pictures, sounds), so gzip shrinks the text and zeros and leaves the rest.
A PlayGate.exe at the root stands for the game launcher."""
import os
import random
import sys

def main():
    out, files, mib = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 2026
    rng = random.Random(seed)
    total = mib << 20
    weights = [rng.lognormvariate(0, 1.6) for _ in range(files)]
    scale = total / sum(weights)
    sizes = [max(64, int(w * scale)) for w in weights]
    sizes[-1] += total - sum(sizes)
    words = [b"sword ", b"shield ", b"potion ", b"dragon ", b"\r\n", b"level=", b"0x00ff ", b"quest "]
    for i, size in enumerate(sizes):
        folder = os.path.join(out, "data%02d" % (i % 40), "sub%d" % (i % 3))
        os.makedirs(folder, exist_ok=True)
        name = "PlayGate.exe" if i == 0 else "file%04d.dat" % i
        path = os.path.join(out if i == 0 else folder, name)
        chunks, left = [], max(size, 1)
        while left > 0:
            run = min(left, 256 + rng.randrange(65536))
            kind = rng.randrange(3)
            if kind == 0:
                text = b"".join(rng.choice(words) for _ in range(run // 5 + 1))
                chunks.append(text[:run])
            elif kind == 1:
                chunks.append(bytes(run))
            else:
                chunks.append(rng.randbytes(run))
            left -= run
        with open(path, "wb") as f:
            f.write(b"".join(chunks))

main()
