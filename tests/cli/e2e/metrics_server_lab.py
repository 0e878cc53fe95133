#!/usr/bin/python3
"""The metrics server of the real program in a lab's client namespace (run by
tests/hosts/with-lab.sh), probing the lab's gateway and outer host. Each check is a case of
its own; all run, then the failed ones are listed.

- scrapes: with 200 idle connections and a slow client (one header byte every 0.5 s) held
  open, fresh scrapes are answered, and two keep-alive scrapers at 1 s lose nothing;
- stop: Ctrl-C with those clients still connected ends the program;
- signals: SIGHUP, SIGQUIT and SIGTERM with both metrics outputs on stop the session with its
  stop lines, and every thread but the one waiting for them blocks every stop signal;
- port: a port another program listens on (a second quorvane, or a socket that allows
  sharing with SO_REUSEPORT) is refused with exit status 2;
- format: a client that half-closes after its request is answered, and promtool finds
  nothing to lint in the text.

Bounds are generous (seconds where a working server needs milliseconds): they tell "not
held up" from "held up", and hold on a busy machine.
Usage: metrics_server_lab.py QUORVANE [CASE...] (CASE: scrapes, stop, signals, port_in_use,
format; all when none is named)"""
import atexit
import http.client
import os
import signal
import socket
import subprocess
import sys
import tempfile
import shutil
import threading
import time

QUORVANE = sys.argv[1]
SCRAPE_LIMIT_S = 3.0  # a fresh scrape's answer; a blocked server takes 5 s per idle connection
EXIT_LIMIT_S = 10.0  # a stop's exit; a blocked one waits as long as a client stays
STOP_SIGNALS = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGPIPE}
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return condition


class Quorvane:
    """The program with --json, both lab targets, logging and the given options."""

    def __init__(self, *options):
        self.dir = tempfile.mkdtemp()
        atexit.register(shutil.rmtree, self.dir, True)
        self.proc = subprocess.Popen(
            [QUORVANE, "--dir", self.dir, "--json", "--log", "--gateway",
             os.environ["QV_LAB_GATEWAY"], "--outer", os.environ["QV_LAB_TARGET"], *options],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def wait_listening(self, port):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and self.proc.poll() is None:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                return True
            except OSError:
                time.sleep(0.05)
        return False

    def wait_exit(self, limit=EXIT_LIMIT_S):
        """(exit status, stdout, stderr, seconds); status None when it ran past `limit`."""
        start = time.monotonic()
        try:
            out, err = self.proc.communicate(timeout=limit)
            return self.proc.returncode, out.decode(), err.decode(), time.monotonic() - start
        except subprocess.TimeoutExpired:
            self.proc.kill()
            out, err = self.proc.communicate()
            return None, out.decode(), err.decode(), time.monotonic() - start

    def flow_lines(self):
        """The gateway's flow lines so far; none before the file is there."""
        log = os.path.join(self.dir, "log")
        try:
            (session,) = os.listdir(log)
            with open(os.path.join(log, session, "IP", "1.流水记录.txt"), "rb") as f:
                return f.read().decode("gbk").split("\r\n")[:-1]
        except (FileNotFoundError, ValueError):
            return []


def scrape(port, half_close=False):
    """One scrape on a fresh connection: (answer text or None, seconds)."""
    start = time.monotonic()
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=SCRAPE_LIMIT_S) as s:
            s.sendall(b"GET /metrics HTTP/1.1\r\nHost: lab\r\nConnection: close\r\n\r\n")
            if half_close:
                s.shutdown(socket.SHUT_WR)
            data = b""
            while chunk := s.recv(65536):
                data += chunk
        text = data.decode()
        ok = text.startswith("HTTP/1.1 200 ") and "quorvane_probes_total" in text
        return (text.split("\r\n\r\n", 1)[1] if ok else None), time.monotonic() - start
    except OSError:
        return None, time.monotonic() - start


class SlowClient(threading.Thread):
    """Sends a request head one byte every 0.5 s, never finishing it; reconnects when cut."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.port, self.done = port, threading.Event()

    def run(self):
        while not self.done.is_set():
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=5) as s:
                    s.sendall(b"GET /metrics HTTP/1.1\r\nX-Slow: ")
                    while not self.done.wait(0.5):
                        s.sendall(b"a")
            except OSError:
                self.done.wait(0.1)


def keep_alive_scraper(port, seconds, result):
    """Scrapes every second over one kept-alive connection, as Prometheus does; counts the
    scrapes that got no whole answer within the interval's 2 s timeout."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=2)
    lost = 0
    start = time.monotonic()
    for k in range(seconds):
        time.sleep(max(0.0, start + k - time.monotonic()))
        try:
            conn.request("GET", "/metrics")
            r = conn.getresponse()
            if r.status != 200 or b"quorvane_probes_total" not in r.read():
                lost += 1
        except (OSError, http.client.HTTPException):
            lost += 1
            conn.close()
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=2)
    result.append(lost)


def case_scrapes():
    port = 9464
    q = Quorvane("--metrics-listen", str(port))
    if not check(q.wait_listening(port), "scrapes: the program listens"):
        q.proc.kill()
        return
    idle = [socket.create_connection(("127.0.0.1", port)) for _ in range(200)]
    slow = SlowClient(port)
    slow.start()
    time.sleep(1)  # the slow client has begun its request
    timings = [scrape(port) for _ in range(5)]
    print("scrape seconds with 200 idle and 1 slow: %s"
          % " ".join("%.3f" % t for _, t in timings), flush=True)
    check(all(text is not None for text, _ in timings),
          "scrapes: each answered within %.0f s while 200 connections sit idle" % SCRAPE_LIMIT_S)
    results = []
    scrapers = [threading.Thread(target=keep_alive_scraper, args=(port, 8, results))
                for _ in range(2)]
    for t in scrapers:
        t.start()
    for t in scrapers:
        t.join()
    print("scrapes lost by two scrapers at 1 s: %s" % results, flush=True)
    check(results == [0, 0], "scrapes: two keep-alive scrapers at 1 s lose nothing")

    q.proc.send_signal(signal.SIGINT)
    q.wait_exit()
    slow.done.set()
    for s in idle:
        s.close()


def case_stop():
    port = 9469
    q = Quorvane("--metrics-listen", str(port))
    if not check(q.wait_listening(port), "stop: the program listens"):
        q.proc.kill()
        return
    slow = SlowClient(port)
    slow.start()
    time.sleep(1)  # the slow client is in the middle of its request
    idle = socket.create_connection(("127.0.0.1", port))
    q.proc.send_signal(signal.SIGINT)
    status, out, _, seconds = q.wait_exit()
    print("exit after Ctrl-C with clients connected: %.2f s" % seconds, flush=True)
    check(status == 0 and '"event":"stop"' in out.splitlines()[-1],
          "stop: Ctrl-C ends the program with clients connected (status %s)" % status)
    slow.done.set()
    idle.close()


def stop_signals_blocked(pid):
    """The threads (but the one waiting for them) that leave a stop signal unblocked."""
    open_threads = []
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/wchan" % (pid, tid)) as f:
                if "sigtimedwait" in f.read():
                    continue  # its mask is lifted while it waits
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                mask = int([l for l in f if l.startswith("SigBlk:")][0].split()[1], 16)
        except (FileNotFoundError, ProcessLookupError):
            continue
        if any(not mask & (1 << (n - 1)) for n in STOP_SIGNALS):
            open_threads.append((tid, hex(mask)))
    return open_threads


def case_signals():
    for number in (signal.SIGHUP, signal.SIGQUIT, signal.SIGTERM):
        name = signal.Signals(number).name
        with tempfile.TemporaryDirectory() as work:
            q = Quorvane("--metrics-listen", "9465", "--metrics-file",
                         os.path.join(work, "q.prom"))
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and q.proc.poll() is None:
                if any("ms" in l for l in q.flow_lines()[1:]):
                    break
                time.sleep(0.05)
            unblocked = stop_signals_blocked(q.proc.pid)
            check(not unblocked, "signals: every thread blocks the stop signals: %s" % unblocked)
            q.proc.send_signal(number)
            status, out, _, _ = q.wait_exit()
            lines = out.splitlines()
            check(status == 0 and lines and '"event":"stop"' in lines[-1],
                  "signals: %s ends the session with its stop event (status %s)" % (name, status))
            flow = q.flow_lines() if status is not None else []
            check(flow and flow[-1] == "停止网络测试。",
                  "signals: %s leaves the stop line in the flow file" % name)


def case_port_in_use():
    first = Quorvane("--metrics-listen", "9466")
    check(first.wait_listening(9466), "port: the first program listens")
    second = Quorvane("--metrics-listen", "9466")
    status, _, err, _ = second.wait_exit()
    check(status == 2 and "in use" in err,
          "port: a second program on the port exits with 2 (status %s, %r)" % (status, err))
    text, _ = scrape(9466)
    check(text is not None, "port: the first program still answers")
    first.proc.send_signal(signal.SIGINT)
    first.wait_exit()

    sharer = socket.socket()
    sharer.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sharer.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
    sharer.bind(("0.0.0.0", 9467))
    sharer.listen()
    third = Quorvane("--metrics-listen", "9467")
    status, _, err, _ = third.wait_exit()
    check(status == 2 and "in use" in err,
          "port: a port another socket shares out is refused with 2 (status %s, %r)"
          % (status, err))
    sharer.close()


def case_format():
    port = 9468
    q = Quorvane("--metrics-listen", str(port))
    check(q.wait_listening(port), "format: the program listens")
    time.sleep(2.5)  # some replies, so that the quantiles are there
    text, _ = scrape(port, half_close=True)
    check(text is not None, "format: a half-closed client is answered")
    if text is not None:
        lint = subprocess.run(["promtool", "check", "metrics"], input=text.encode(),
                              capture_output=True)
        check(lint.returncode == 0 and not lint.stdout and not lint.stderr,
              "format: promtool check metrics is clean: %s" % (lint.stdout + lint.stderr))
        check('quantile="0.95"' in text, "format: the 95th percentile is there")
    q.proc.send_signal(signal.SIGINT)
    q.wait_exit()


CASES = (case_scrapes, case_stop, case_signals, case_port_in_use, case_format)
for case in CASES:
    if sys.argv[2:] and case.__name__[5:] not in sys.argv[2:]:
        continue
    print("==", case.__name__, flush=True)
    case()
if failures:
    print("%d failed:\n  %s" % (len(failures), "\n  ".join(failures)))
    sys.exit(1)
print("ok")
