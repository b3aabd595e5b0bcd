#!/usr/bin/env python3
"""Fault trials: the headless patcher updates through tests/support/fault_proxy.py, which
spoils connections from a fixed seed per trial (drops, stalls, wrong sizes, flipped gzip
bytes). After each faulty run no line of update2.dat may name a file whose bytes are not
the published ones for that version; a run straight to the server then completes the
install and leaves nothing behind.

Usage: fault_trials.py http|ftp ORVANE ORVANE_TOOL SCRATCH SERVERS [TRIALS [SPARE]]
SPARE: file names, comma-separated, whose transfers are never faulted (none by default).
SERVERS is the folder of servers_start.sh; ORVANE_FAULT_TRIALS overrides TRIALS."""

import os
import random
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faultlib  # noqa: E402

PROXY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support",
                     "fault_proxy.py")
TIMEOUT_MS = 1500  # the server line's time-out: what a stall has to outlast
# How long a stall stays silent before the proxy closes the connection. Past TIMEOUT_MS, but
# not for ever: once a server has answered, the patcher raises its time-out to 50,000,000 ms
# (about 14 hours), so a stall after that point ends only when the connection does.
STALL_SECONDS = 4


def start_proxy(proto, upstream, seed, scratch, spare):
    """Starts the proxy for one trial; returns (process, host, port, log path)."""
    ready = os.path.join(scratch, "proxy.ready")
    log = os.path.join(scratch, "proxy.log")
    for attempt in range(20):
        for path in (ready, log):
            if os.path.exists(path):
                os.remove(path)
        if proto == "ftp":
            # Port 21 is what makes a server line FTP.
            rng = random.Random(f"address {seed} {attempt} {time.time()}")
            listen = f"127.{rng.randint(1, 254)}.{rng.randint(1, 254)}.{rng.randint(2, 254)}:21"
        else:
            listen = "127.0.0.1:0"
        proc = subprocess.Popen([sys.executable, PROXY, "--listen", listen, "--upstream",
                                 upstream, "--proto", proto, "--seed", str(seed),
                                 "--ready", ready, "--log", log,
                                 "--stall-seconds", str(STALL_SECONDS), "--spare", spare],
                                stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(ready) or proc.poll() is not None:
                break
            time.sleep(0.02)
        if os.path.exists(ready):
            with open(ready) as f:
                host, port = f.read().split()
            return proc, host, int(port), log
        proc.kill()
        proc.wait()
    sys.exit("the fault proxy did not start")


def stop(proc):
    proc.kill()
    proc.wait()


def main():
    proto, orvane, tool, scratch, servers = sys.argv[1:6]
    trials = faultlib.trials_from_env(int(sys.argv[6]) if len(sys.argv) > 6 else 12)
    # Transfers the proxy leaves alone ("none" faults every transfer).
    spare = sys.argv[7] if len(sys.argv) > 7 and sys.argv[7] != "none" else ""
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)

    setup = faultlib.Setup(proto, servers, TIMEOUT_MS)
    if setup.skipped:
        print("skipped: vsftpd needs root for port 21")
        return 0
    upstream, line, direct = setup.upstream, setup.line, setup.direct
    game, v1_game = setup.two_versions(orvane, tool, scratch)

    failures = 0
    stale_claims = 0
    tally = {}
    for trial in range(trials):
        seed = 1000 + trial
        play = os.path.join(scratch, "game")
        shutil.rmtree(play, ignore_errors=True)
        start = "update" if trial % 2 else "fresh"
        if start == "update":
            shutil.copytree(v1_game, play)
        else:
            os.makedirs(play)
        proc, phost, pport, log = start_proxy(proto, upstream, seed, scratch, spare)
        faultlib.set_server(play, line(phost, pport))
        status, output = faultlib.patch(orvane, play)
        stop(proc)
        with open(log) as f:
            injected = [l.split(" ", 2)[2].strip() for l in f if not l.rstrip().endswith("none")]
        stale = []
        problems = faultlib.faults_in_record(play, game.known, stale)
        stale_claims += len(stale)
        if status == 124:
            problems.append("the faulty run hung")
        if status == 0:
            # Exit status 0 says the install is up to date: it had better be.
            problems += [f"the faulty run ended with 0 but {p}"
                         for p in faultlib.faults_in_install(play, game.v2, game.v2_src)]
        faulty_status = status
        faultlib.set_server(play, direct)
        status, clean_output = faultlib.patch(orvane, play)
        if status != 0:
            problems.append(f"the run without faults ended with status {status}")
        problems += faultlib.faults_in_record(play, game.known)
        problems += faultlib.faults_in_install(play, game.v2, game.v2_src)
        left = faultlib.strays(play, game.v2_src)
        if left:
            problems.append(f"left behind: {left}")
        outcome = "ok" if not problems else "FAULT"
        for fault in injected:
            kind = fault.split(" ")[0]
            tally[kind] = tally.get(kind, 0) + 1
        print(f"trial {trial} seed {seed} {proto} from {start}: faults {injected or ['none']}, "
              f"faulty run status {faulty_status}"
              f"{', stale claims ' + str(stale) if stale else ''}: {outcome}")
        if problems:
            failures += 1
            for p in problems:
                print(f"    {p}")
            print("    --- faulty run:\n" + indent(output))
            print("    --- run without faults:\n" + indent(clean_output))
    print(f"{proto}: {trials} trials, {failures} with faults found, {stale_claims} stale "
          "claims (an older version recorded for a file already replaced); injected: "
          + ", ".join(f"{k} {v}" for k, v in sorted(tally.items())))
    return 1 if failures else 0


def indent(text):
    return "\n".join("      " + l for l in text.strip().splitlines()[-30:])


if __name__ == "__main__":
    sys.exit(main())
