#!/usr/bin/python3
"""Figures for metrics_hostile.bench.sh, run in a lab's client namespace.
Usage: metrics_hostile_bench.py QUORVANE"""
import os
import resource
import socket
import statistics
import sys
import threading
import time

from metrics_bench_lab import scrape, serving

PORT = 9465
CONNECTIONS = 256       # the server's cap
PIPELINED = 2000        # requests each non-reader sends at once
PARTIAL_HEADS = 250
PARTIAL_LINES = 700     # short header lines of each partial head (7 KiB), sent at once
TRICKLE_PAUSE = 0.02    # seconds between two bytes on each partial head
WINDOW = 5.0            # seconds of CPU measured per case
SCRAPE_PAUSE = 0.25     # seconds between two scrapes in the window
REQUEST = b"GET /metrics HTTP/1.1\r\nHost: bench\r\n\r\n"


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def rss(pid):
    with open("/proc/%d/status" % pid) as f:
        return dict(line.split(":", 1) for line in f)["VmRSS"].strip()


def tcp_memory_mb():
    """The kernel's TCP buffers, all sockets (the machine's, not only this lab's)."""
    with open("/proc/net/sockstat") as f:
        for text in f:
            if text.startswith("TCP:"):
                fields = text.split()
                return int(fields[fields.index("mem") + 1]) * os.sysconf("SC_PAGE_SIZE") / 1e6
    return 0.0


def measure(pid):
    """Scrapes through a window of WINDOW seconds: (their times, the program's CPU share)."""
    times = []
    cpu0, wall0 = cpu_seconds(pid), time.monotonic()
    while time.monotonic() - wall0 < WINDOW:
        times.append(scrape(PORT))
        time.sleep(SCRAPE_PAUSE)
    return times, (cpu_seconds(pid) - cpu0) / (time.monotonic() - wall0)


def line(name, times, cpu, reference=None, against="alone"):
    got = [t * 1000 for t in times if t is not None]
    text = "%-44s " % (name + ":")
    if got:
        text += "median %6.2f ms, max %7.2f ms" % (statistics.median(got), max(got))
    else:
        text += "no answer"
    text += ", %d of %d answered, CPU %5.1f %%" % (len(got), len(times), 100 * cpu)
    if reference:
        text += "  (%s: %.2f ms, %.1f %%)" % (against, statistics.median(
            [t * 1000 for t in reference[0] if t is not None]), 100 * reference[1])
    print(text, flush=True)


def non_reader():
    """A connection that sends PIPELINED requests and never reads; None if refused."""
    try:
        s = socket.create_connection(("127.0.0.1", PORT), timeout=5)
        s.setblocking(False)
        try:
            s.send(REQUEST * PIPELINED)
        except OSError:
            pass
        return s
    except OSError:
        return None


def flood(done):
    """Non-readers connecting anew, each taking the place of the oldest of the flood."""
    ring = [None] * CONNECTIONS
    i = 0
    while not done.is_set():
        if ring[i]:
            ring[i].close()
        ring[i] = non_reader()
        i = (i + 1) % len(ring)
    for s in ring:
        if s:
            s.close()


def partial_head(lines):
    s = socket.create_connection(("127.0.0.1", PORT), timeout=5)
    s.sendall(b"GET /metrics HTTP/1.1\r\n" + b"X-Pad: a\r\n" * lines + b"X-End: ")
    return s


def trickle(done, lines):
    """PARTIAL_HEADS heads of `lines` header lines and one unfinished, each given one more
    byte every TRICKLE_PAUSE; one the server closes (at its 15 s or 8 KiB limit) is opened
    anew."""
    heads = [partial_head(lines) for _ in range(PARTIAL_HEADS)]
    sent = [0] * len(heads)
    while not done.wait(TRICKLE_PAUSE):
        for i, s in enumerate(heads):
            try:
                if sent[i] >= 900:
                    raise OSError
                s.send(b"a")
                sent[i] += 1
            except OSError:
                s.close()
                heads[i], sent[i] = partial_head(lines), 0
    for s in heads:
        s.close()


def main():
    hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    with serving(sys.argv[1], PORT) as proc:
        alone = measure(proc.pid)
        line("/metrics, no other client (reference)", *alone)
        print("  resident memory: %s" % rss(proc.pid))

        before = tcp_memory_mb()
        held = [non_reader() for _ in range(CONNECTIONS)]
        time.sleep(1)
        line("/metrics, %d non-readers held" % CONNECTIONS, *measure(proc.pid), alone)
        print("  resident memory: %s; kernel TCP buffers %.0f MB more than before them"
              % (rss(proc.pid), tcp_memory_mb() - before))
        done = threading.Event()
        thread = threading.Thread(target=flood, args=(done,))
        thread.start()
        line("/metrics, non-readers reconnecting (flood)", *measure(proc.pid), alone)
        done.set()
        thread.join()
        for s in held:
            if s:
                s.close()

        # The trickle alone costs the poll round per byte: short heads are its reference.
        short = None
        for lines, name in ((0, "short"), (PARTIAL_LINES, "8 KiB")):
            done = threading.Event()
            thread = threading.Thread(target=trickle, args=(done, lines))
            thread.start()
            time.sleep(1)
            figures = measure(proc.pid)
            line("/metrics, %d partial %s heads + trickle" % (PARTIAL_HEADS, name), *figures,
                 short, "short heads")
            short = short or figures
            done.set()
            thread.join()


main()
