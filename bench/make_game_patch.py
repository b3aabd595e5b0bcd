#!/usr/bin/env python3
"""make_game_patch.py OLD NEW REGIONS [PERCENT] [FILES] [SEED]: the next version of a game build.

NEW is OLD (make_game.py's tree) with PERCENT (5) per cent of its bytes changed, spread over
FILES (40) of its files above 1 MiB (the ones the publisher cuts into chunks), the same for a
seed every time. Each changed file gets one to four edits at random places: bytes overwritten,
bytes inserted (everything after them shifts) or bytes deleted. The new bytes of every
overwrite and insertion are also written to REGIONS, one gzip member (-6, no name or time)
per region, for the peer that fetches just the changed bytes. Unchanged files are hard links
to OLD's. Prints the figures as KEY=VALUE lines: changed_bytes (new bytes), deleted_bytes,
changed_files, regions, game_bytes (of OLD)."""
import gzip
import os
import random
import shutil
import sys

from make_delta_pair import mixed as game_bytes

CHUNKED_ABOVE = 1 << 20


def edit(rng, data, budget):
    """Applies one to four edits whose new bytes add up to about `budget` (a deletion takes
    out about a share of it on top); returns the new bytes, the new regions and the deleted
    byte count."""
    kinds = [rng.choice(("overwrite", "insert", "delete")) for _ in range(1 + rng.randrange(4))]
    if all(kind == "delete" for kind in kinds):
        kinds[0] = "insert"
    shares = [rng.random() + 0.2 for _ in kinds]
    adding = sum(s for s, kind in zip(shares, kinds) if kind != "delete")
    sizes = [max(1, int(budget * s / adding)) for s in shares]
    # Places chosen in the old file, applied from the end so earlier places keep their offset.
    places = sorted((rng.randrange(len(data)) for _ in kinds), reverse=True)
    regions, deleted = [], 0
    for at, size, kind in zip(places, sizes, kinds):
        if kind == "delete":
            size = min(size, len(data) - at)
            data = data[:at] + data[at + size:]
            deleted += size
            continue
        new = game_bytes(rng, size)
        cut = at + (min(size, len(data) - at) if kind == "overwrite" else 0)
        data = data[:at] + new + data[cut:]
        regions.append(new)
    return data, regions, deleted


def main():
    old, new, regions_dir = sys.argv[1], sys.argv[2], sys.argv[3]
    percent = float(sys.argv[4]) if len(sys.argv) > 4 else 5.0
    count = int(sys.argv[5]) if len(sys.argv) > 5 else 40
    seed = int(sys.argv[6]) if len(sys.argv) > 6 else 2027
    rng = random.Random(seed)
    paths, total = [], 0
    for folder, dirs, files in os.walk(old):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            size = os.path.getsize(path)
            total += size
            if size > CHUNKED_ABOVE:
                paths.append(path)
    chosen = rng.sample(paths, min(count, len(paths)))
    chosen_bytes = sum(os.path.getsize(p) for p in chosen)
    want = int(total * percent / 100)
    shutil.rmtree(new, ignore_errors=True)
    shutil.rmtree(regions_dir, ignore_errors=True)
    os.makedirs(regions_dir)
    # Unchanged files are links: NEW costs only the changed files' room.
    shutil.copytree(old, new, copy_function=os.link)
    changed = deleted = regions = 0
    for path in sorted(chosen):
        with open(path, "rb") as f:
            data = f.read()
        budget = max(1, want * len(data) // chosen_bytes)
        data, new_regions, gone = edit(rng, data, budget)
        target = os.path.join(new, os.path.relpath(path, old))
        os.unlink(target)
        with open(target, "wb") as f:
            f.write(data)
        for region in new_regions:
            with open(os.path.join(regions_dir, "r%04d.gz" % regions), "wb") as f:
                f.write(gzip.compress(region, compresslevel=6, mtime=0))
            changed += len(region)
            regions += 1
        deleted += gone
    print("changed_bytes=%d\ndeleted_bytes=%d\nchanged_files=%d\nregions=%d\ngame_bytes=%d" %
          (changed, deleted, len(chosen), regions, total))


main()
