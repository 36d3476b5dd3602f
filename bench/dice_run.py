#!/usr/bin/env python3
"""The faces real rooms deal: a `ludo serve` on a free loopback port, loaded by `ludo tool
online-load` until enough numbers were drawn, and their chi-square over the six faces.

    bench/dice_run.py LUDO [--rolls N] [--rooms R] [--seats K] [--seconds S] [--runs MOST]

LUDO is the game's program. The server keeps its rooms in a temporary folder; online-load's bots
play whole games with the dice as the game's client plays them (commit, reveal, a link with each
roll), and each room's host checks its finished game from the room log. Runs of S seconds (default
20) with R rooms of K seats (default 50 and 4) follow each other until N numbers were drawn in
games that checked out (default 100000), at most MOST runs (default 40). Printed: each run's dice
line, then the numbers drawn in all, their chi-square (5 degrees of freedom) and its p. The exit
status is 1 when a game did not check out or nothing was drawn, 0 otherwise. Everything it started
is stopped at the end.
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ludo = sys.argv[1]


def option(name, default):
    return sys.argv[sys.argv.index(name) + 1] if name in sys.argv else default


rolls = int(option("--rolls", "100000"))
rooms = option("--rooms", "50")
seats = option("--seats", "4")
seconds = option("--seconds", "20")
most_runs = int(option("--runs", "40"))


def chi_square_p5(x):
    """The chance of a chi-square this large or larger with 5 degrees of freedom."""
    return math.erfc(math.sqrt(x / 2)) + math.sqrt(2 * x / math.pi) * math.exp(-x / 2) * (1 + x / 3)


work = tempfile.mkdtemp(prefix="ludo_dice_run_")
server = None
try:
    out_path = os.path.join(work, "serve.out")
    server = subprocess.Popen([ludo, "serve", "--listen", "127.0.0.1:0", "--data", os.path.join(work, "data"),
                               "--rooms-per-address", "100000", "--messages-per-second", "100000",
                               "--max-rooms", "100000"],
                              stdout=open(out_path, "w"), stderr=subprocess.STDOUT)
    url = None
    end = time.time() + 30
    while time.time() < end and url is None and server.poll() is None:
        found = re.search(r"ready on (ws://127\.0\.0\.1:\d+/)", open(out_path, errors="replace").read())
        url = found.group(1) if found else None
        time.sleep(0.05)
    if url is None:
        sys.exit("dice_run: the server did not say where it listens")
    drawn = [0] * 6
    games = bad = 0
    line = re.compile(r"dice: (\d+) games checked out from their logs, (\d+) did not; \d+ numbers drawn:((?: \d+){6})")
    for run in range(1, most_runs + 1):
        load = subprocess.run([ludo, "tool", "online-load", "--server", url, "--rooms", rooms, "--seats", seats,
                               "--seconds", seconds, "--think-ms", "0"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=float(seconds) + 120)
        got = line.search(load.stdout)
        if load.returncode != 0 or not got:
            print(load.stdout, end="")
            sys.exit(f"dice_run: run {run} of online-load gave no dice line")
        games += int(got.group(1))
        bad += int(got.group(2))
        for f, n in enumerate(got.group(3).split()):
            drawn[f] += int(n)
        print(f"run {run}: " + next(l for l in load.stdout.splitlines() if l.startswith("dice:")))
        fault = re.search(r"first that did not check out: .*", load.stdout)
        if fault:
            print(fault.group(0))
        if sum(drawn) >= rolls:
            break
    n = sum(drawn)
    chi = sum((d - n / 6) ** 2 / (n / 6) for d in drawn) if n else 0.0
    print(f"faces dealt by real rooms: {n} numbers in {games} games that checked out ({bad} did not): "
          + " ".join(str(d) for d in drawn)
          + f"; chi-square {chi:.2f} (5 degrees of freedom), p = {chi_square_p5(chi) if n else 1.0:.3f}")
    sys.exit(1 if bad > 0 or n == 0 else 0)
finally:
    if server is not None and server.poll() is None:
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
    shutil.rmtree(work, ignore_errors=True)
