#!/usr/bin/python3
"""The --json stream of a scripted session, line by line, against the session's own flow,
record and result files.  Usage: json_events_follow_files.py DRIVER"""
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

STAMP = r"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"
TARGETS = {"gateway": "IP", "outer": "外网"}


def read_lines(path):
    with open(path, "rb") as f:
        text = f.read().decode("gbk")
    assert text.endswith("\r\n"), path
    return text[:-2].split("\r\n")


def flow_probes(folder):
    """(time, latency or None) for each probe line of the flow file."""
    lines = read_lines(os.path.join(folder, "1.流水记录.txt"))
    assert lines[0] == "开始进行测试..." and lines[-1] == "停止网络测试。", lines
    probes = []
    for line in lines[1:-1]:
        m = re.fullmatch(STAMP + r"    (?:响应时间：(\d+)ms|超时或出现故障)", line)
        assert m, line
        probes.append((m.group(1), int(m.group(2)) if m.group(2) else None))
    return probes


def record_lines(folder, name, title):
    lines = read_lines(os.path.join(folder, name))
    assert lines[0] == title, lines
    return lines[1:]


def nearest_rank(values, q):
    values = sorted(values)
    return values[max(1, math.ceil(q * len(values))) - 1]


def check_target(key, folder, events, stop):
    probes = [e for e in events if e["event"] == "probe" and e["target"] == key]
    flow = flow_probes(folder)
    assert len(probes) == len(flow) == 5, (len(probes), len(flow))
    for seq, (event, (time, latency)) in enumerate(zip(probes, flow), 1):
        assert event["seq"] == seq and event["time"] == time, event
        assert event["rtt_ms"] == latency, (event, latency)
        if latency is None:
            assert (event["result"], event["status"], event["status_text"]) == (
                "timeout", 11010, "请求超时"), event
            assert event["bucket"] == 8
        else:
            assert (event["result"], event["status"], event["status_text"]) == (
                "reply", 0, "网络可通"), event
    closes = {kind: [e for e in events if e["event"] == "episode_close"
                     and e["target"] == key and e["kind"] == kind]
              for kind in ("high_ping", "timeout")}
    opens = {kind: [e for e in events if e["event"] == "episode_open"
                    and e["target"] == key and e["kind"] == kind]
             for kind in ("high_ping", "timeout")}
    name = TARGETS[key]
    files = {"high_ping": ("2.大ping值记录.txt", name + "高ping值列表"),
             "timeout": ("3.超时丢包记录.txt", name + "超时/丢包列表")}
    for kind, (file_name, title) in files.items():
        lines = record_lines(folder, file_name, title)
        assert len(closes[kind]) == len(lines) == len(opens[kind]), (key, kind, lines)
        for opened, closed, line in zip(opens[kind], closes[kind], lines):
            assert opened["start"] == closed["start"]
            expected = "发生在:%s  约:%d.%03d秒" % (
                closed["start"], closed["duration_ms"] // 1000, closed["duration_ms"] % 1000)
            assert line == expected, (line, expected)
    replies = [lat for _, lat in flow if lat is not None]
    figures = stop[key]
    assert figures["probes"] == len(flow) and figures["replies"] == len(replies)
    assert figures["losses"] == len(flow) - len(replies)
    for field, q in (("median_ms", 0.5), ("p95_ms", 0.95), ("p99_ms", 0.99)):
        assert figures[field] == nearest_rank(replies, q), (field, figures)
    assert figures["max_ms"] == max(replies) and figures["min_ms"] == min(replies)
    diffs = [abs(b - a) for a, b in zip(replies, replies[1:])]
    assert abs(figures["jitter_ms"] - sum(diffs) / len(diffs)) < 1e-9, figures
    runs = "".join("x" if lat is None else "." for _, lat in flow).split(".")
    assert figures["longest_loss_run"] == max(len(r) for r in runs)
    with open(os.path.join(folder, "0.测试结果.txt"), "rb") as f:
        result = f.read().decode("gbk")
    counts = [int(c) for c in re.findall(r"数：(\d+)", result)]
    assert figures["buckets"] == counts, (figures["buckets"], counts)
    for kind in ("high_ping", "timeout"):
        assert figures["episodes"][kind] == {"opened": len(opens[kind]),
                                             "closed": len(closes[kind])}
    return closes


def main():
    work = tempfile.mkdtemp()
    try:
        out = subprocess.run([sys.argv[1], work], check=True, capture_output=True).stdout
        lines = out.split(b"\n")
        assert lines[-1] == b"", "the stream ends with a line end"
        events = [json.loads(line.decode("utf-8")) for line in lines[:-1]]
        if shutil.which("jq"):
            subprocess.run(["jq", "-e", "-c", "."], input=out, check=True,
                           capture_output=True)
        assert events[0]["event"] == "start" and events[-1]["event"] == "stop", events
        (session,) = os.listdir(os.path.join(work, "log"))
        assert events[0]["log_directory"].endswith(session), events[0]
        assert events[0]["gateway"] == "gw" and events[0]["outer"] == "ww"
        for key, name in TARGETS.items():
            closes = check_target(key, os.path.join(work, "log", session, name), events,
                                  events[-1])
            # The gateway's last 600 ms reply opened a high-ping episode that the stop closed.
            at_stop = [e["at_stop"] for e in closes["high_ping"]]
            assert at_stop == ([False, True] if key == "gateway" else []), at_stop
        # The diagnosis: the outer host's two time-outs in a row are one outage, listed with
        # its verdict and its times.
        diagnosis = events[-1]["diagnosis"]
        verdicts = ("local", "beyond_gateway", "mixed", "gateway_only", "unknown")
        assert diagnosis["outer_losses"] == 2, diagnosis
        assert sum(diagnosis["outer_losses_by_verdict"].values()) == 2, diagnosis
        assert diagnosis["verdict"] in verdicts, diagnosis
        assert sum(diagnosis["outages"].values()) == 1, diagnosis
        (outage,) = [s for s in diagnosis["stretches"] if s["kind"] == "outage"]
        assert outage["lost_probes"] == 2 and outage["verdict"] in verdicts, outage
        assert outage["duration_ms"] >= 0 and not outage["open_at_end"], outage
        assert outage["start"] <= events[-1]["time"], outage
    finally:
        shutil.rmtree(work)
    print("ok: %d events" % len(events))


main()
