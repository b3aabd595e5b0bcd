#!/usr/bin/env python3
"""publish_game.py GAME PUB: publishes a game build for the benchmarks as an update server
serves it: every file gzip-compressed (-6, no name or time, so reproducible) as a new-file
entry of type E, under a remote name without folders (backslashes become '_'), and the
update list update3.dat naming each with its local name and served size."""
import gzip
import os
import sys


def main():
    game, pub = sys.argv[1], sys.argv[2]
    os.makedirs(pub, exist_ok=True)
    lines = [b"ORVANE UPDATE LIST\r\n"]
    for folder, dirs, files in os.walk(game):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            local = os.path.relpath(path, game).replace(os.sep, "\\")
            remote = local.replace("\\", "_") + ".gz"
            with open(path, "rb") as f:
                data = gzip.compress(f.read(), compresslevel=6, mtime=0)
            with open(os.path.join(pub, remote), "wb") as f:
                f.write(data)
            lines.append(b"E %s %s 1 %d\r\n" % (remote.encode(), local.encode(), len(data)))
    temporary = os.path.join(pub, "update3.dat.tmp")
    with open(temporary, "wb") as f:
        f.write(b"".join(lines))
    os.replace(temporary, os.path.join(pub, "update3.dat"))


if __name__ == "__main__":
    main()
