#!/usr/bin/env python3
"""Several game servers behind one Redis, loaded by `ludo tool online-load`, one of them killed on
the way if asked.

    bench/cluster_run.py LUDO [--servers N] [--rooms R] [--seconds S] [--seats K] [--think-ms MS]
                         [--kill-at T] [--lease S] [--server-cores LIST] [--load-cores LIST]

LUDO is the game's program. A redis-server (append-only file on, fsync at every write) and N
`ludo serve --redis` processes start on free loopback ports, each in a temporary folder of its
own, sharing one seed key; online-load then plays R rooms of K seats for S seconds, each room made on one server in turn
and its guests asking the others (sent on to the owner). With --kill-at T the first server is
killed with SIGKILL T seconds into the load, and online-load's recovery line says how long its
rooms took to play again on the others. --server-cores / --load-cores pin the servers and the load
with taskset (e.g. 0-3 and 4-7). Printed: online-load's report, each server's largest resident
memory (while it ran), and the servers' "taken over" lines. The exit status is 1 when a game was
lost or a room was not back, 0 otherwise. Everything it started is stopped at the end.
"""
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

ludo = sys.argv[1]


def option(name, default):
    return sys.argv[sys.argv.index(name) + 1] if name in sys.argv else default


servers = int(option("--servers", "3"))
rooms = option("--rooms", "50")
seconds = float(option("--seconds", "20"))
seats = option("--seats", "4")
think = option("--think-ms", "100")
kill_at = float(option("--kill-at", "-1"))
lease = option("--lease", "3")
server_cores = option("--server-cores", "")
load_cores = option("--load-cores", "")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def pinned(cores, cmd):
    return (["taskset", "-c", cores] if cores else []) + cmd


def peak_rss_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0


def wait_for(path, text, limit=20):
    end = time.time() + limit
    while time.time() < end:
        if os.path.exists(path) and text in open(path, errors="replace").read():
            return True
        time.sleep(0.05)
    return False


work = tempfile.mkdtemp(prefix="ludo_cluster_run_")
started = []
try:
    rport = free_port()
    redis_out = open(os.path.join(work, "redis.out"), "w")
    redis = subprocess.Popen(["redis-server", "--port", str(rport), "--bind", "127.0.0.1", "--dir", work,
                              "--save", "", "--appendonly", "yes", "--appendfsync", "always", "--daemonize", "no"],
                             stdout=redis_out, stderr=subprocess.STDOUT)
    started.append(redis)
    if not wait_for(os.path.join(work, "redis.out"), "Ready to accept connections"):
        sys.exit("cluster_run: redis-server did not start")
    # The servers' shared seed key, readable by this user alone.
    key_file = os.path.join(work, "seed.key")
    with os.fdopen(os.open(key_file, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "w") as f:
        f.write(os.urandom(32).hex() + "\n")
    urls, procs, outs = [], [], []
    for i in range(servers):
        port = free_port()
        out = os.path.join(work, f"serve{i}.out")
        cmd = pinned(server_cores, [ludo, "serve", "--listen", f"127.0.0.1:{port}", "--redis", f"redis://127.0.0.1:{rport}",
                                    "--seed-key-file", key_file, "--data", os.path.join(work, f"data{i}"), "--rooms-per-address", "100000",
                                    "--messages-per-second", "100000", "--max-rooms", "100000", "--lease-seconds", lease])
        p = subprocess.Popen(cmd, stdout=open(out, "w"), stderr=subprocess.STDOUT)
        started.append(p)
        if not wait_for(out, "ready on"):
            sys.exit(f"cluster_run: server {i} did not start")
        urls.append(f"ws://127.0.0.1:{port}/")
        procs.append(p)
        outs.append(out)
    load = subprocess.Popen(pinned(load_cores, [ludo, "tool", "online-load", "--server", ",".join(urls), "--rooms", rooms,
                                                "--seconds", str(seconds), "--seats", seats, "--think-ms", think]),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    started.append(load)
    rss = [0.0] * servers
    t0 = time.time()
    killed = False
    while load.poll() is None:
        for i, p in enumerate(procs):
            if p.poll() is None:
                rss[i] = max(rss[i], peak_rss_mb(p.pid))
        if kill_at >= 0 and not killed and time.time() - t0 >= kill_at:
            procs[0].send_signal(signal.SIGKILL)
            procs[0].wait()
            killed = True
            print(f"killed server 0 ({urls[0]}) {time.time() - t0:.1f} s into the load")
        time.sleep(0.1)
    report = load.stdout.read()
    print(report, end="")
    for i in range(servers):
        print(f"server {i}: max RSS {rss[i]:.1f} MB" + (" (killed)" if i == 0 and killed else ""))
    taken = 0
    for out in outs:
        taken += sum(1 for line in open(out, errors="replace") if "taken over" in line)
    print(f"rooms taken over: {taken}")
    lost = re.search(r"games lost: (\d+)", report)
    stranded = re.search(r"rooms cut off: \d+ back playing, (\d+) not", report)
    bad = load.returncode != 0 or (lost and int(lost.group(1)) > 0) or (killed and stranded and int(stranded.group(1)) > 0)
    sys.exit(1 if bad else 0)
finally:
    for p in reversed(started):
        if p.poll() is None:
            p.kill()
            p.wait()
    shutil.rmtree(work, ignore_errors=True)
