#!/usr/bin/python3
"""Figures for metrics_scrape.bench.sh, run in a lab's client namespace.
Usage: metrics_scrape_bench.py QUORVANE"""
import socket
import statistics
import sys
import threading
import time

from metrics_bench_lab import scrape, serving

PORT = 9464
SCRAPES = 20
REFERENCE_MS = 100  # the goal: a scrape answers within 100 ms whatever other clients do


def summary(times):
    got = [t * 1000 for t in times if t is not None]
    lost = len(times) - len(got)
    if not got:
        return "no answer within 30 s (%d tries)" % len(times)
    return "median %.2f ms, max %.2f ms%s" % (statistics.median(got), max(got),
                                              ", %d without answer" % lost if lost else "")


def proc_status(pid):
    with open("/proc/%d/status" % pid) as f:
        fields = dict(line.split(":", 1) for line in f)
    return int(fields["Threads"]), fields["VmRSS"].strip()


def slow_client(done):
    while not done.is_set():
        try:
            with socket.create_connection(("127.0.0.1", PORT), timeout=5) as s:
                s.sendall(b"GET /metrics HTTP/1.1\r\nX-Slow: ")
                while not done.wait(0.5):
                    s.sendall(b"a")
        except OSError:
            done.wait(0.1)


def main():
    with serving(sys.argv[1], PORT) as proc:
        alone = [scrape(PORT) for _ in range(SCRAPES)]
        idle = [socket.create_connection(("127.0.0.1", PORT)) for _ in range(200)]
        done = threading.Event()
        threading.Thread(target=slow_client, args=(done,), daemon=True).start()
        time.sleep(1)
        held = [scrape(PORT) for _ in range(SCRAPES)]
        threads, rss = proc_status(proc.pid)
        done.set()
        for s in idle:
            s.close()
        print("/metrics, no other client:                   %s" % summary(alone))
        print("/metrics, 200 idle connections + 1 slow held: %s (reference: <= %d ms)"
              % (summary(held), REFERENCE_MS))
        print("  with those held: %d threads, RSS %s" % (threads, rss))


main()
