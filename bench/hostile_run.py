#!/usr/bin/env python3
"""Runs the game headless against bench/hostile_server.py and reports what the answer cost it.

    bench/hostile_run.py LUDO SCENARIO [--wait SECONDS] [--runs N] [--tap NAME] [--home DIR] [--limit SECONDS] [--window]

LUDO is the game's program. The game plays a script of `wait SECONDS` (game time; the frames run
as fast as they can) in a fresh LUDO_HOME (or DIR), under /usr/bin/time -v, N times in the same
home (the promoted-games panel is built on the run after the one that cached its list; --tap
NAME taps an object first in the last run). Before them one run without the servers fills the
home's picture cache, so that the runs measured do not rasterise the art of a first start. Printed: per run the largest resident memory, the
longest frame (from --timing), the wall time, the requests the server saw per path, the log lines
that name a limit or a refusal (with the second they came), and whether the log held a byte that
a terminal would act on. A run still going after --limit seconds of wall time (default 300) is
ended, and says so. With --window the game runs in a window (on the display of the environment,
an Xvfb one from xvfb-run for instance) and draws every frame, so that the longest frame includes
the drawing; headless, frames that no screenshot needs are stepped but not drawn.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
ludo, scenario = sys.argv[1], sys.argv[2]
def option(name, default):
    return sys.argv[sys.argv.index(name) + 1] if name in sys.argv else default
wait = float(option("--wait", "20"))
runs = int(option("--runs", "1"))
limit = float(option("--limit", "300"))
tap = option("--tap", "")
front = [] if "--window" in sys.argv else ["--headless"]
home = option("--home", "") or tempfile.mkdtemp(prefix="ludo-hostile-")

server = subprocess.Popen([sys.executable, os.path.join(here, "hostile_server.py"), scenario],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
port = int(server.stdout.readline().split()[1])
requests = {}
def count():
    for line in server.stderr:
        path = line.split()[-1].split("?")[0]
        requests[path] = requests.get(path, 0) + 1
threading.Thread(target=count, daemon=True).start()

base = "http://127.0.0.1:%d" % port
noted = re.compile(r"more than|within|nothing for|not an event stream|only https|keeps the first|not cached|"
                   r"reconnecting|not fetched|Fetch|title:|body:|TRUEAPP")
try:
    warm = os.path.join(home, "warm.ludo")
    with open(warm, "w") as f:
        f.write("wait 1\nquit\n")
    subprocess.run([ludo] + front + ["--script", warm], env=dict(os.environ, LUDO_HOME=home),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for run in range(runs):
        script = os.path.join(home, "run.ludo")
        with open(script, "w") as f:
            if tap and run == runs - 1:
                f.write("wait 1\ntap %s\n" % tap)
            f.write("wait %g\nquit\n" % wait)
        before = dict(requests)
        start = time.monotonic()
        game = subprocess.Popen(["/usr/bin/time", "-v", ludo] + front + ["--timing", "--script", script,
                                 "--remote-config-url", base + "/config", "--database-url", base + "/db",
                                 "--messages-url", base + "/messages", "--ads-url", base + "/ads"],
                                env=dict(os.environ, LUDO_HOME=home), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        lines = []
        def read():
            for raw in game.stderr:
                lines.append((time.monotonic() - start, raw))
        reader = threading.Thread(target=read)
        reader.start()
        def end():
            # The game is the child of /usr/bin/time, which then still reports what it used.
            try:
                with open("/proc/%d/task/%d/children" % (game.pid, game.pid)) as f:
                    for child in f.read().split():
                        os.kill(int(child), 9)
            except OSError:
                pass
        timer = threading.Timer(limit, end)
        timer.start()
        out = game.stdout.read().decode(errors="replace")
        game.wait()
        timer.cancel()
        reader.join()
        took = time.monotonic() - start
        text = b"".join(raw for _, raw in lines)
        rss = re.search(rb"Maximum resident set size \(kbytes\): (\d+)", text)
        longest = re.search(r"longest frame ([\d.]+) ms", out)
        frames = re.search(r"(\d+) frames, longest", out)
        if took >= limit:
            print("run %d: ended after %.0f s of wall time" % (run + 1, limit))
        print("run %d: max RSS %s MB, longest frame %s ms, %s frames, %.1f s wall, exit %d" % (
            run + 1, "%.1f" % (int(rss.group(1)) / 1024) if rss else "?", longest.group(1) if longest else "?",
            frames.group(1) if frames else "?", took, game.returncode))
        seen = {p: n - before.get(p, 0) for p, n in requests.items() if n - before.get(p, 0)}
        print("  requests:", ", ".join("%s x%d" % (p, n) for p, n in sorted(seen.items())) or "none")
        shown = 0
        for at, raw in lines:
            line = raw.decode(errors="replace").rstrip("\n")
            if noted.search(line) and shown < 12 and not line.startswith("\t"):
                print("  %6.1f s  %s" % (at, line[:160]))
                shown += 1
        controls = any(b < 0x20 and b not in (0x0a, 0x09) or b == 0x7f for b in text)
        forged = any(raw.startswith(b"GAME OVER") for _, raw in lines)
        print("  control bytes in the log: %s; a forged GAME OVER line: %s" % ("yes" if controls else "no",
                                                                            "yes" if forged else "no"))
finally:
    server.kill()
    if not option("--home", ""):
        shutil.rmtree(home, ignore_errors=True)
