#!/usr/bin/env python3
"""Full disk: the game folder lies on a small tmpfs, filled up to a few kilobytes before an
update, so that the update runs out of room at different points (a download, a decoded
file, a package member, update2.dat itself). Each time update2.dat must stay a whole list
that claims nothing a file does not have, the player must be told what could not be written
and why, and once room is made the next run completes the install.

Usage: full_disk_trials.py http|ftp ORVANE ORVANE_TOOL SCRATCH SERVERS
Needs root for the tmpfs; skipped otherwise."""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faultlib  # noqa: E402

DISK_KIB = 1024
FREE_KIB = [0, 4, 12, 24, 48, 96, 160]  # room left before each update


def main():
    proto, orvane, tool, scratch, servers = sys.argv[1:6]
    if os.geteuid() != 0:
        print("skipped: mounting a tmpfs needs root")
        return 0
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    setup = faultlib.Setup(proto, servers, 5000)
    if setup.skipped:
        print("skipped: vsftpd needs root for port 21")
        return 0
    game, v1_game = setup.two_versions(orvane, tool, scratch)
    disk = os.path.join(scratch, "disk")
    os.makedirs(disk)
    subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={DISK_KIB}k", "tmpfs", disk],
                   check=True)
    failures = 0
    try:
        for free in FREE_KIB:
            play = os.path.join(disk, "game")
            shutil.rmtree(play, ignore_errors=True)
            filler = os.path.join(disk, "filler")
            if os.path.exists(filler):
                os.remove(filler)
            shutil.copytree(v1_game, play)
            with open(os.path.join(play, "update2.dat"), "rb") as f:
                old_list = f.read()
            fill(filler, disk, free)
            status, output = faultlib.patch(orvane, play)
            stale = []
            problems = faultlib.faults_in_record(play, game.known, stale)
            with open(os.path.join(play, "update2.dat"), "rb") as f:
                now = f.read()
            kept = "kept" if now == old_list else "rewritten"
            full = status != 0
            if full and not clear_message(output):
                problems.append("no message says what could not be written and why")
            os.remove(filler)
            status2, output2 = faultlib.patch(orvane, play)
            if status2 != 0:
                problems.append(f"the run with room again ended with status {status2}")
            problems += faultlib.faults_in_record(play, game.known)
            problems += faultlib.faults_in_install(play, game.v2, game.v2_src)
            left = faultlib.strays(play, game.v2_src)
            if left:
                problems.append(f"left behind: {left}")
            last = output.strip().splitlines()[-1] if output.strip() else ""
            print(f"{proto}, {free} KiB free: status {status}, update2.dat {kept}, "
                  f"said {last!r}{', stale claims ' + str(stale) if stale else ''}: "
                  f"{'ok' if not problems else 'FAULT'}")
            if problems:
                failures += 1
                for p in problems:
                    print(f"    {p}")
                print("    --- run on the full disk:\n" +
                      "\n".join("      " + l for l in output.strip().splitlines()[-15:]))
    finally:
        subprocess.run(["umount", disk])
    print(f"{proto}: {len(FREE_KIB)} fill levels, {failures} with faults found")
    return 1 if failures else 0


def fill(filler, disk, free_kib):
    """Fills the tmpfs until `free_kib` KiB are left."""
    stat = os.statvfs(disk)
    room = stat.f_bavail * stat.f_frsize - free_kib * 1024
    with open(filler, "wb") as f:
        while room > 0:
            piece = min(room, 65536)
            try:
                f.write(b"\0" * piece)
                f.flush()
            except OSError:
                break
            room -= piece


def clear_message(output):
    """Whether some line of the output says that a file could not be written, naming the
    file or pointing at the disk's room."""
    names = ["update2.dat", "map.dat", "music.bin", "new.dat", "readme.txt", "__package",
             "a.txt", "b.bin", "c.txt", ".gz"]
    return any(("written" in line or "write" in line) and
               ("disk" in line or any(n in line for n in names))
               for line in output.splitlines())


if __name__ == "__main__":
    sys.exit(main())
