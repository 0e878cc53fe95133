"""What the metrics benchmarks share: the program under test serving /metrics in a lab's
client namespace, and one scrape of it."""
import contextlib
import os
import shutil
import socket
import subprocess
import tempfile
import time


def scrape(port):
    """Seconds for one scrape on a fresh connection; None without an answer in 30 s."""
    start = time.monotonic()
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
            s.sendall(b"GET /metrics HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n\r\n")
            data = b""
            while chunk := s.recv(65536):
                data += chunk
        return time.monotonic() - start if data.startswith(b"HTTP/1.1 200 ") else None
    except OSError:
        return None


@contextlib.contextmanager
def serving(quorvane, port):
    """Runs QUORVANE's session against the lab's hosts with /metrics on `port`, yields the
    process once its first scrape answers (or 20 s have passed), then kills it and removes its
    files."""
    work = tempfile.mkdtemp()
    proc = subprocess.Popen(
        [quorvane, "--dir", work, "--json", "--no-log", "--gateway",
         os.environ["QV_LAB_GATEWAY"], "--outer", os.environ["QV_LAB_TARGET"],
         "--metrics-listen", str(port)], stdout=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 20
        while scrape(port) is None and time.monotonic() < deadline:
            time.sleep(0.1)
        yield proc
    finally:
        proc.kill()
        proc.wait()
        shutil.rmtree(work)
