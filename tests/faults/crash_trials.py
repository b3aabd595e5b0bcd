#!/usr/bin/env python3
"""Crash trials: the headless patcher is killed with SIGKILL at a moment chosen from a
fixed seed per trial, somewhere in an update; update2.dat must then claim no version that
a file does not have, and the next run must complete the install, leaving no temporary
file behind.

Usage: crash_trials.py http|ftp ORVANE ORVANE_TOOL SCRATCH SERVERS [TRIALS [LEFTOVERS]]
SERVERS is the folder of servers.sh; ORVANE_FAULT_TRIALS overrides TRIALS. LEFTOVERS is
"fail" (the default: a file left behind after the next run is a fault) or "report" (such
files are listed but do not fail the trial)."""

import os
import random
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faultlib  # noqa: E402

TIMEOUT_MS = 5000


def timed_run(orvane, game):
    """Seconds a whole update of `game` takes."""
    begin = time.monotonic()
    status, output = faultlib.patch(orvane, game)
    if status != 0:
        sys.exit(f"a run without a kill failed ({status}):\n{output}")
    return time.monotonic() - begin


def main():
    proto, orvane, tool, scratch, servers = sys.argv[1:6]
    trials = faultlib.trials_from_env(int(sys.argv[6]) if len(sys.argv) > 6 else 16)
    leftovers_fail = len(sys.argv) <= 7 or sys.argv[7] != "report"
    left_after_next = {}
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    setup = faultlib.Setup(proto, servers, TIMEOUT_MS)
    if setup.skipped:
        print("skipped: vsftpd needs root for port 21")
        return 0
    game, v1_game = setup.two_versions(orvane, tool, scratch)

    # How long a whole run takes from each start, so that the kills spread over all of it.
    play = os.path.join(scratch, "game")
    durations = {}
    for start in ("fresh", "update"):
        shutil.rmtree(play, ignore_errors=True)
        if start == "update":
            shutil.copytree(v1_game, play)
        else:
            faultlib.new_game(play, setup.direct)
        durations[start] = timed_run(orvane, play)
    print("a whole run takes " + ", ".join(f"{k} {v:.2f} s" for k, v in durations.items()))

    failures = 0
    killed = 0
    left_after_kill = {}
    stale_claims = 0
    for trial in range(trials):
        seed = 2000 + trial
        rng = random.Random(seed)
        start = "update" if trial % 2 else "fresh"
        shutil.rmtree(play, ignore_errors=True)
        if start == "update":
            shutil.copytree(v1_game, play)
        else:
            faultlib.new_game(play, setup.direct)
        delay = rng.random() * durations[start]
        env = dict(os.environ, LC_ALL="C", LANG="C")
        proc = subprocess.Popen([orvane, "--headless", "--dir", play], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(delay)
        was_running = proc.poll() is None
        if was_running:
            os.kill(proc.pid, signal.SIGKILL)
            killed += 1
        proc.wait()
        stale = []
        problems = faultlib.faults_in_record(play, game.known, stale)
        stale_claims += len(stale)
        after_kill = faultlib.strays(play, game.v2_src)
        for name in after_kill:
            left_after_kill[name] = left_after_kill.get(name, 0) + 1
        status, output = faultlib.patch(orvane, play)
        if status != 0:
            problems.append(f"the run after the kill ended with status {status}")
        problems += faultlib.faults_in_record(play, game.known)
        problems += faultlib.faults_in_install(play, game.v2, game.v2_src)
        left = faultlib.strays(play, game.v2_src)
        for name in left:
            left_after_next[name] = left_after_next.get(name, 0) + 1
        if left and leftovers_fail:
            problems.append(f"left behind after the next run: {left}")
        what = f"killed after {delay:.3f} s" if was_running else "ended before the kill"
        print(f"trial {trial} seed {seed} {proto} from {start}: {what}, left by the kill "
              f"{after_kill or 'nothing'}{', stale claims ' + str(stale) if stale else ''}"
              f"{', still there after the next run ' + str(left) if left else ''}: "
              f"{'ok' if not problems else 'FAULT'}")
        if problems:
            failures += 1
            for p in problems:
                print(f"    {p}")
            print("    --- run after the kill:\n" +
                  "\n".join("      " + l for l in output.strip().splitlines()[-20:]))
    print(f"{proto}: {trials} trials, {killed} killed mid-run, {failures} with faults found; "
          f"{stale_claims} stale claims; temporaries left by kills: {left_after_kill or 'none'}; "
          f"still there after the next run: {left_after_next or 'none'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
