#!/usr/bin/python3
"""--metrics-file on a full disk: every failed rewrite closes and removes its temporary
file, so the program's descriptors stay as they were and no deleted file stays pinned; once
there is room again the file is rewritten. The disk is a 64 KiB tmpfs in a mount namespace
of the test's own (run as `unshare --mount --propagation private`, as root; exit 77
otherwise). The program probes 127.0.0.1 only.
Usage: metrics_file_full_disk.py QUORVANE"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

if os.geteuid() != 0:
    print("skipped: needs root to mount a small file system")
    sys.exit(77)

QUORVANE = sys.argv[1]
work = tempfile.mkdtemp()
disk = os.path.join(work, "disk")
os.mkdir(disk)
subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk], check=True)
prom = os.path.join(disk, "q.prom")
filler = os.path.join(disk, "filler")

proc = subprocess.Popen(
    [QUORVANE, "--dir", work, "--plain", "--no-log", "--gateway", "127.0.0.1", "--outer",
     "127.0.0.1", "--count", "16", "--metrics-file", prom],
    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
probe_lines = []
threading.Thread(target=lambda: probe_lines.extend(proc.stdout), daemon=True).start()


def wait_for(condition, what, seconds=30):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline or proc.poll() is not None:
            proc.kill()
            sys.exit("FAIL: no %s (exit status %s)" % (what, proc.poll()))
        time.sleep(0.05)


def probes_in_file():
    try:
        with open(prom) as f:
            return sum(int(float(v)) for v in
                       re.findall(r'^quorvane_probes_total\{[^}]*\} (\S+)$', f.read(), re.M))
    except FileNotFoundError:
        return 0


def descriptors():
    fd_dir = "/proc/%d/fd" % proc.pid
    return {fd: os.readlink(os.path.join(fd_dir, fd)) for fd in os.listdir(fd_dir)}


wait_for(lambda: probes_in_file() >= 2, "first rewrite")
fill = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o644)  # the disk fills up
try:
    while True:
        os.write(fill, b"\0" * 4096)
except OSError:
    pass
os.close(fill)
before = descriptors()
full_at = len(probe_lines)
wait_for(lambda: len(probe_lines) >= full_at + 6, "probes while the disk is full")
during = descriptors()
left = sorted(set(os.listdir(disk)) - {"q.prom", "filler"})
os.remove(filler)  # room again
wait_for(lambda: probes_in_file() >= full_at + 8, "rewrite once there is room")
proc.wait(timeout=30)
failed = []
if len(during) > len(before):
    failed.append("descriptors grew from %d to %d: %s"
                  % (len(before), len(during), sorted(set(during.values()) - set(before.values()))))
if any("(deleted)" in target for target in during.values()):
    failed.append("a deleted file stays open: %s" % during)
if left:
    failed.append("temporary files left on the full disk: %s" % left)
if proc.returncode != 0:
    failed.append("exit status %d" % proc.returncode)
subprocess.run(["umount", disk])
shutil.rmtree(work)
if failed:
    sys.exit("FAIL:\n  " + "\n  ".join(failed))
print("ok: %d descriptors before and while the disk was full" % len(before))
