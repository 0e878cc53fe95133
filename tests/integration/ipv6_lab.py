#!/usr/bin/python3
"""IPv6 targets end to end, run by with-lab.sh inside the lab's client namespace.

quorvane probes IPv6 literals, a name that has only an IPv6 address (the namespace's own
hosts file), a silent IPv6 host (every probe a loss, status 11010), traces two IPv6 hops,
writes a report naming both addresses, and refuses at the start what it cannot probe (a zone
that names no interface, an address of the family not chosen, IPv6 on a system without it)
instead of counting losses. usage: ipv6_lab.py QUORVANE
"""
import json
import os
import re
import subprocess
import sys
import tempfile

QUORVANE = os.path.abspath(sys.argv[1])
GATEWAY6 = os.environ["QV_LAB_GATEWAY6"]      # fd77::1, r1
ROUTER2_6 = os.environ["QV_LAB_ROUTER2_6"]    # fd77:1::2, two hops away
TARGET6 = os.environ["QV_LAB_TARGET6"]        # fd77:3::2, name tgt6.lab
SILENT6 = os.environ["QV_LAB_SILENT6"]        # fd77:4::2, answers no echo
NO_ROUTE6 = os.environ["QV_LAB_NO_ROUTE6"]    # fd77:5::1, r1 has an unreachable route
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def run(args, directory, timeout=120):
    return subprocess.run([QUORVANE] + args, cwd=directory, capture_output=True, timeout=timeout)


def wait_for_the_chain():
    """Neighbour discovery on a fresh link may take a retransmission: the chain is ready once
    the farthest host answers (a condition, not a fixed wait)."""
    for _ in range(60):
        if subprocess.run(["ping", "-6", "-c1", "-W1", TARGET6], capture_output=True).returncode == 0:
            return
    sys.exit("the lab's IPv6 chain never answered")


def json_session(directory, gateway, outer, count, extra=()):
    done = run(["-g", gateway, "-o", outer, "--count", str(count), "--json", *extra], directory)
    events = [json.loads(line) for line in done.stdout.decode().splitlines() if line]
    return done, events


def probes(events, target):
    return [e for e in events if e["event"] == "probe" and e["target"] == target]


def literals_and_files():
    with tempfile.TemporaryDirectory() as d:
        done, events = json_session(d, GATEWAY6, TARGET6, 3, ["--log", "--report"])
        check(done.returncode == 0, "a session with IPv6 literals runs (exit %d, %r)"
              % (done.returncode, done.stderr.decode()))
        for target, address in (("gateway", GATEWAY6), ("outer", TARGET6)):
            got = probes(events, target)
            check(len(got) == 3 and all(p["result"] == "reply" and p["status"] == 0 and
                                        p["address"] == address for p in got),
                  "%s %s answers every probe: %r" % (target, address, got))
        stop = [e for e in events if e["event"] == "stop"][0]
        check(stop["gateway"]["address"] == GATEWAY6 and stop["outer"]["address"] == TARGET6,
              "the stop event names both addresses")
        ini = open(os.path.join(d, "ini.ini"), "rb").read()
        check(b"gway_ip=" + GATEWAY6.encode() + b"\r\n" in ini and
              b"outer_ip=" + TARGET6.encode() in ini, "ini.ini stores the addresses as typed")
        report = [e for e in events if e["event"] == "report"]
        check(len(report) == 1, "the report is written")
        if report:
            page = open(os.path.join(d, report[0]["path"]), encoding="utf-8").read()
            check(GATEWAY6 in page and TARGET6 in page, "the report names both IPv6 addresses")
        logs = os.path.join(d, "log")
        session = [n for n in os.listdir(logs) if os.path.isdir(os.path.join(logs, n))][0]
        flow = open(os.path.join(logs, session, "外网", "1.流水记录.txt"), "rb").read()
        lines = flow.split(b"\r\n")
        check(len(re.findall(rb"\d\d:\d\d:\d\d    \xcf\xec\xd3\xa6\xca\xb1\xbc\xe4\xa3\xba\d+ms", flow)) == 3,
              "the outer flow file holds three reply lines (GBK, CR LF): %r" % lines)


def name_with_only_an_ipv6_address():
    with tempfile.TemporaryDirectory() as d:
        done, events = json_session(d, "gw6.lab", "tgt6.lab", 2)
        check(done.returncode == 0, "names with only IPv6 addresses run")
        got = probes(events, "outer")
        check([p["address"] for p in got] == [TARGET6, TARGET6] and
              all(p["result"] == "reply" for p in got), "tgt6.lab resolves to %s and answers: %r"
              % (TARGET6, got))
        ini = open(os.path.join(d, "ini.ini"), "rb").read()
        check(b"outer_ip=tgt6.lab" in ini, "the name is stored as typed")
        # -4 asks for IPv4 only: the name has none, so nothing is sent (not resolved, -1).
        done, events = json_session(d, "198.18.0.1", "tgt6.lab", 1, ["-4"])
        got = probes(events, "outer")
        check(len(got) == 1 and got[0]["status"] == -1 and got[0]["address"] == "tgt6.lab",
              "with -4 the IPv6-only name is not resolved: %r" % got)


def silent_host_and_errors():
    with tempfile.TemporaryDirectory() as d:
        done, events = json_session(d, GATEWAY6, SILENT6, 2)
        got = probes(events, "outer")
        check(len(got) == 2 and all(p["result"] == "timeout" and p["status"] == 11010 and
                                    p["status_text"] == "请求超时" for p in got),
              "a silent IPv6 host: every probe a time-out (11010): %r" % got)
        stop = [e for e in events if e["event"] == "stop"][0]
        check(stop["outer"]["losses"] == 2 and stop["gateway"]["losses"] == 0,
              "its probes count as losses, the gateway's do not")
        done, events = json_session(d, GATEWAY6, NO_ROUTE6, 1)
        got = probes(events, "outer")
        check(len(got) == 1 and got[0]["status"] == 11002 and got[0]["status_text"] == "目标网络不可到达",
              "a router without a route answers no route (11002): %r" % got)


def link_local_gateway_with_its_zone():
    shown = subprocess.run(["ip", "-n", "qvlab-%s-r1" % os.environ["QV_LAB_RUN"], "-6", "-o",
                            "addr", "show", "dev", "to-cli", "scope", "link"],
                           capture_output=True, check=True).stdout.decode()
    link_local = re.search(r"inet6 (fe80::[0-9a-f:]+)/64", shown).group(1)
    with tempfile.TemporaryDirectory() as d:
        gateway = link_local + "%to-r1"
        done, events = json_session(d, gateway, TARGET6, 2)
        got = probes(events, "gateway")
        check(done.returncode == 0 and len(got) == 2 and
              all(p["result"] == "reply" and p["address"] == gateway for p in got),
              "the link-local gateway %s answers through its zone: %r" % (gateway, got))


def trace_over_two_hops():
    with tempfile.TemporaryDirectory() as d:
        done = run(["trace", ROUTER2_6], d)
        out = done.stdout.decode()
        expected = re.compile(r"Hop:  1   IP:fd77::1           Time:(<10|\d+)ms\n"
                              r"Hop:  2   IP:fd77:1::2         Time:(<10|\d+)ms\n"
                              r"2 hops\n")
        check(done.returncode == 0 and expected.fullmatch(out) is not None,
              "trace %s: two IPv6 hops: %r %r" % (ROUTER2_6, out, done.stderr.decode()))
        done = run(["trace", "-4", "tgt6.lab"], d)
        check(done.returncode == 1 and "Kein Host gefunden." in done.stderr.decode() and
              done.stdout == b"", "trace -4 of an IPv6-only name finds no host, sends nothing")


def refused_at_the_start():
    with tempfile.TemporaryDirectory() as d:
        cases = [
            (["-g", "fe80::1%qvnosuch0", "-o", TARGET6], "fe80::1%qvnosuch0"),
            (["-4", "-g", GATEWAY6, "-o", "198.18.0.1"], GATEWAY6),
            (["-6", "-g", GATEWAY6, "-o", "198.18.3.2"], "198.18.3.2"),
        ]
        for args, named in cases:
            done = run(args + ["--count", "1", "--json"], d)
            err = done.stderr.decode()
            check(done.returncode == 2 and named in err and done.stdout == b"",
                  "refused before any probe: %s -> %d %r" % (" ".join(args), done.returncode, err))


def no_ipv6_on_the_system():
    # Last: IPv6 switched off in this namespace takes every IPv6 address with it.
    subprocess.run(["sysctl", "-qw", "net.ipv6.conf.all.disable_ipv6=1",
                    "net.ipv6.conf.default.disable_ipv6=1", "net.ipv6.conf.lo.disable_ipv6=1",
                    "net.ipv6.conf.to-r1.disable_ipv6=1"], check=True)
    with tempfile.TemporaryDirectory() as d:
        done = run(["-g", "198.18.0.1", "-o", TARGET6, "--count", "1", "--json"], d)
        err = done.stderr.decode()
        check(done.returncode == 2 and "IPv6 is not available on this system" in err and
              done.stdout == b"", "without IPv6 an IPv6 target is refused with why: %r" % err)
        done, events = json_session(d, "198.18.0.1", "198.18.3.2", 1)
        check(done.returncode == 0 and len(probes(events, "outer")) == 1 and
              probes(events, "outer")[0]["status"] == 0, "IPv4 targets still run")


wait_for_the_chain()
literals_and_files()
name_with_only_an_ipv6_address()
silent_host_and_errors()
link_local_gateway_with_its_zone()
trace_over_two_hops()
refused_at_the_start()
no_ipv6_on_the_system()
print("%d failed" % len(failures))
sys.exit(1 if failures else 0)
