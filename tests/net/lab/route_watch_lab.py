#!/usr/bin/env python3
"""route_watch_lab.py QUORVANE CASE [SESSIONS [SCREENSHOT]]

Runs SESSIONS (default 20) terminal sessions at once in the client namespace of a fresh
chain lab (tests/hosts/chain-lab.sh), injects the CASE's fault once every session has its
route and a baseline, lifts it once every session has lost at least four outer probes, stops
the sessions once every one has placed the outage, and checks the placements (JSON events)
and the route log files. Prints how many sessions named the right hop and the watch's packet
rate. Exit 0 when at least 19 in 20 are right, 77 without root. QV_ROUTE_LAB_KEEP=DIR keeps
a copy of the first session's directory (ini.ini, log/) in DIR. With SCREENSHOT, the first
session's report (`quorvane report`) must name the expected hop, and is loaded in Chromium
(tests/report/chromium_check.sh) with its screenshot saved there. A CASE named "v6-<case>"
runs <case> over IPv6 (the chain's fd77:N::x twins, -6); every router of the route it found
first must then be named by its own hop limit exceeded reply.
"""
import glob
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HOSTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "hosts")
CHAIN = os.path.join(HOSTS, "chain-lab.sh")
GATEWAY, TARGET = "198.18.0.1", "198.18.4.2"
GATEWAY6, TARGET6 = "fd77::1", "fd77:4::2"
# The first route over IPv6: each router answers from its address towards the client.
ROUTE6 = ["fd77::1", "fd77:1::2", "fd77:2::2", "fd77:3::2", "fd77:4::2"]

# case: (faults on for the whole session, fault of the outage, expected hop, hop never to
# name, expected route id, a route change before the outage)
CASES = {
    "loss-r2": ([], "loss-r2", 3, 0, 1, False),
    "loss-r3": ([], "loss-r3", 4, 0, 1, False),
    "limit-r2-loss-r3": (["limit-r2"], "loss-r3", 4, 2, 1, False),
    "silent-tgt": ([], "silent-tgt", 5, 0, 1, False),
    "route-change-loss-r5": ([], "loss-r5", 4, 0, 2, True),
}


class Session:
    def __init__(self, quorvane, run, directory, extra=(), v6=False):
        self.directory = directory
        self.events = []
        self.lock = threading.Lock()
        gateway, target = (GATEWAY6, TARGET6) if v6 else (GATEWAY, TARGET)
        family = ["-6"] if v6 else []
        self.process = subprocess.Popen(
            ["ip", "netns", "exec", f"qvchain-{run}-cli", quorvane, "--json", "--log",
             "--dir", directory, "--gateway", gateway, "--outer", target, *family, *extra],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.process.stdout:
            try:
                event = json.loads(line)
            except ValueError:
                continue
            event["_at"] = time.monotonic()
            with self.lock:
                self.events.append(event)

    def matching(self, since=0.0, **fields):
        with self.lock:
            return [e for e in self.events if e["_at"] >= since and
                    all(e.get(k) == v for k, v in fields.items())]

    def outer(self, result, since=0.0):
        return len(self.matching(since, event="probe", target="outer", result=result))

    def longest_loss_run(self, since):
        longest = run = 0
        for e in self.matching(since, event="probe", target="outer"):
            run = run + 1 if e["result"] == "timeout" else 0
            longest = max(longest, run)
        return longest

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
        self.process.wait(timeout=30)
        self.reader.join(timeout=10)


def wait_for(what, condition, seconds):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise SystemExit(f"timed out waiting for {what}")
        time.sleep(0.2)


def chain(*args):
    subprocess.run([CHAIN, *args], check=True)


def count_rule(v6):
    if v6:
        return ["ip6tables", "-A", "OUTPUT", "-p", "ipv6-icmp", "--icmpv6-type", "echo-request"]
    return ["iptables", "-A", "OUTPUT", "-p", "icmp", "--icmp-type", "echo-request"]


def probes_out(run, v6=False):
    """Echo requests the client namespace has sent, by the counter of its OUTPUT rule."""
    out = subprocess.run(["ip", "netns", "exec", f"qvchain-{run}-cli",
                          "ip6tables" if v6 else "iptables", "-nvxL", "OUTPUT"],
                         check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        if ("ipv6-icmptype 128" if v6 else "icmptype 8") in line:
            return int(line.split()[0])
    return 0


def check_route6(session):
    """Every router of the first route is named by its own hop limit exceeded reply; a hop
    that a router limiting its errors left silent in that trace is "*"."""
    hops = session.matching(event="route")[0]["hops"]
    addresses = [h["address"] for h in hops]
    assert len(addresses) == len(ROUTE6), addresses
    for got, want in zip(addresses, ROUTE6):
        assert got in (want, "*"), addresses
    assert addresses[0] == ROUTE6[0] and addresses[-1] == ROUTE6[-1], addresses
    return sum(a != "*" for a in addresses[:-1])


def route_log(directory):
    files = glob.glob(os.path.join(directory, "log", "*", "外网", "4.路由记录.txt"))
    return files[0] if files else None


def check_log(path):
    """Whole GBK lines with CR LF; returns the text."""
    data = open(path, "rb").read()
    assert data.endswith(b"\r\n"), f"{path}: the last line is not whole"
    assert b"\n" not in data.replace(b"\r\n", b""), f"{path}: a line without CR LF"
    return data.decode("gbk")


def folder_files(directory):
    session = glob.glob(os.path.join(directory, "log", "2*"))[0]
    return {f: sorted(os.listdir(os.path.join(session, f))) for f in ("IP", "外网")}, session


def check_four_files(watched, unwatched):
    """The watch adds its file and nothing else: the same files as a session without it, and
    a flow file of the start line, one line per probe and the stop line."""
    files, session = folder_files(watched.directory)
    plain, _ = folder_files(unwatched.directory)
    assert files["IP"] == plain["IP"], (files, plain)
    assert sorted(files["外网"]) == sorted(plain["外网"] + ["4.路由记录.txt"]), (files, plain)
    for folder, target in (("IP", "gateway"), ("外网", "outer")):
        flow = open(os.path.join(session, folder, "1.流水记录.txt"), "rb").read().decode("gbk")
        lines = flow.split("\r\n")
        assert lines[-1] == "" and lines[0] == "开始进行测试..." and lines[-2] == "停止网络测试。"
        probes = len(watched.matching(event="probe", target=target))
        assert len(lines) - 3 == probes, (folder, len(lines) - 3, probes)


def check_report(quorvane, directory, expected, screenshot):
    session = glob.glob(os.path.join(directory, "log", "2*"))[0]
    out = subprocess.run([quorvane, "report", session, "-o", session + ".html"],
                         capture_output=True, text=True)
    assert out.returncode == 0, out.stderr
    page = open(session + ".html", encoding="utf-8").read()
    assert "哪一跳（路由监视）" in page and 'id="strip"' in page, "no route section in the report"
    assert f"从第{expected}跳" in page or expected == 5, "the report does not name the hop"
    os.makedirs(os.path.dirname(screenshot), exist_ok=True)
    check = os.path.join(HOSTS, "..", "report", "chromium_check.sh")
    result = subprocess.run([check, session + ".html", screenshot])
    assert result.returncode in (0, 77), "the report did not load in Chromium"
    print(f"report: {session}.html, screenshot {screenshot}")


def main():
    if os.geteuid() != 0:
        print("skipped: needs root for network namespaces")
        return 77
    quorvane, case = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    v6 = case.startswith("v6-")
    standing, fault, expected, never, expected_route, change = CASES[case.removeprefix("v6-")]
    run = f"{os.getpid()}-{random.randrange(1 << 16)}"
    chain("sweep")
    chain("up", run, str(os.getpid()))
    work = tempfile.mkdtemp(prefix="qv-route-lab-")
    sessions = []
    try:
        subprocess.run(["ip", "netns", "exec", f"qvchain-{run}-cli", *count_rule(v6)],
                       check=True)
        for name in standing:
            chain("fault", run, name, "on")
        for i in range(count):
            directory = os.path.join(work, f"s{i:02}")
            os.mkdir(directory)
            sessions.append(Session(quorvane, run, directory, v6=v6))
        # Turned off by the option and by the settings file: no route events, no route file.
        off_option = os.path.join(work, "off-option")
        off_ini = os.path.join(work, "off-ini")
        os.mkdir(off_option)
        os.mkdir(off_ini)
        with open(os.path.join(off_ini, "ini.ini"), "w") as f:
            f.write("[pingtest]\r\nroute_watch=0\r\n")
        quiet = [Session(quorvane, run, off_option, ["--no-route-watch"], v6),
                 Session(quorvane, run, off_ini, v6=v6)]

        wait_for("every route", lambda: all(s.matching(event="route") for s in sessions), 60)
        if change:
            chain("fault", run, "route", "on")
            wait_for("every route change",
                     lambda: all(s.matching(event="route_change") for s in sessions), 90)
        mark = time.monotonic()
        wait_for("a baseline", lambda: all(s.outer("reply", mark) >= 20 for s in sessions), 90)
        fault_on = time.monotonic()
        chain("fault", run, fault, "on")
        # Until every session has lost four outer probes in a row: a probe that passes the
        # 90 % loss now and then would otherwise cut an outage into pieces too short to place.
        wait_for("the outage", lambda: all(s.longest_loss_run(fault_on) >= 4 for s in sessions),
                 120)
        chain("fault", run, fault, "off")
        wait_for("every placement", lambda: all(s.matching(fault_on, event="outage_placement")
                                                for s in sessions), 60)
        for s in sessions + quiet:
            s.stop()
        sent = probes_out(run, v6)
    finally:
        for s in sessions:
            if s.process.poll() is None:
                s.process.kill()
        chain("down", run)

    right = blamed = 0
    rates, watch_probes, session_probes, routers_named, whole_routes = [], 0, 0, 0, 0
    for s in sessions:
        if v6:
            named_here = check_route6(s)
            routers_named += named_here
            whole_routes += named_here == len(ROUTE6) - 1
        placed = s.matching(event="outage_placement")
        # Every hop named is the right one (a piece of the outage may be too short to place).
        named = [(p.get("route"), p.get("hop")) for p in placed if p.get("hop") is not None]
        good = bool(named) and all(n == (expected_route, expected) for n in named)
        right += good
        if not good:
            print(f"  {s.directory}: placed {[(p.get('route'), p.get('hop')) for p in placed]}")
        blamed += sum(1 for p in placed if never and p.get("hop") == never)
        watch = s.matching(event="route_watch")
        if watch:
            watch_probes += watch[0]["probes"]
            rates.append(watch[0]["probes"] * 1000.0 / max(watch[0]["running_ms"], 1))
        session_probes += len(s.matching(event="probe"))
        check_four_files(s, quiet[0])
        text = check_log(route_log(s.directory))
        assert "外网中断" in text, f"{s.directory}: no placement in the route log"
        if change:
            assert "路由变化：路由1 -> 路由2" in text, f"{s.directory}: no route change logged"
    if len(sys.argv) > 4:
        check_report(quorvane, sessions[0].directory, expected, sys.argv[4])
    for s in quiet:
        session_probes += len(s.matching(event="probe"))
        assert s.matching(event="stop"), f"{s.directory}: the session did not run"
        assert not s.matching(event="route"), f"{s.directory}: the watch ran"
        assert route_log(s.directory) is None, f"{s.directory}: a route file was written"

    print(f"{case:24} hop {expected}  right {right} / {len(sessions)}"
          + (f"  hop {never} named {blamed} times" if never else ""))
    if v6:
        print(f"routers named by their hop limit exceeded replies in the first route: "
              f"{routers_named} of {len(sessions) * (len(ROUTE6) - 1)}")
    print(f"route watch rate: mean {sum(rates) / len(rates):.2f} probes/s per session, "
          f"max {max(rates):.2f}; counted at the client: {sent - session_probes} watch probes "
          f"vs {watch_probes} reported")
    ok = right * 20 >= len(sessions) * 19 and blamed == 0 and max(rates) <= 4.0
    # Without a router limiting its errors, every router answered the first trace, but for a
    # reply that a loaded machine delivers after the trace's wait (one in 80 seen in a full run),
    # in at most one session in 20, as the placements are counted.
    if v6 and not standing:
        ok = ok and whole_routes * 20 >= len(sessions) * 19
    keep = os.environ.get("QV_ROUTE_LAB_KEEP")  # a directory: the first session's files go there
    if keep:
        shutil.copytree(sessions[0].directory, keep, dirs_exist_ok=True)
    if ok:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print(f"sessions kept in {work}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
