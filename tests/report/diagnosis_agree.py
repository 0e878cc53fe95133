#!/usr/bin/env python3
"""Checks one pair of lab sessions (diagnosis_lab.sh): `--plain --report` and `--json --report`.

For each session, its own outputs must agree on every outage of the outer host: the terminal's
"== 诊断 ==" block or the JSON stop event's `diagnosis`, and the page written from its log
directory (verdict, start stamp, "约 N 秒", open at the end, lost probes). Every outage must lie
within the bounds the session's own flow file allows, and, with --window, within the times the
fault was injected and lifted. The expected answer (--verdict, --gateway, --text) must hold for
both sessions. Prints what each session said, then every failed check; exits 1 on any.
"""
import argparse
import datetime
import glob
import html
import json
import os
import re
import sys

VERDICT_KEYS = ["local", "beyond_gateway", "mixed", "gateway_only", "unknown"]
VERDICT_LABELS = ["本地（网关之前）", "网关之外", "混合", "仅网关", "无法判断"]
STAMP = r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d"
OPEN_MARK = "（到结束）"

FAILURE_WAIT_MS = 5000  # a lost probe is stamped after its full time-out

failures = []


def fail(session, text):
    failures.append(f"{session}: {text}")


def duration_text(ms):
    s = (ms + 500) // 1000
    if s < 60:
        return f"{s} 秒"
    if s < 3600:
        return f"{s // 60} 分 {s % 60} 秒"
    if s < 86400:
        return f"{s // 3600} 小时 {s // 60 % 60} 分"
    return f"{s // 86400} 天 {s // 3600 % 24} 小时"


def duration_bounds(text):
    """The durations in ms that duration_text shows as `text`, or None for another text."""
    forms = [(r"(\d+) 秒", (1,), 1), (r"(\d+) 分 (\d+) 秒", (60, 1), 1),
             (r"(\d+) 小时 (\d+) 分", (3600, 60), 60), (r"(\d+) 天 (\d+) 小时", (86400, 3600), 3600)]
    for pattern, units, step in forms:
        m = re.fullmatch(pattern, text)
        if m:
            s = sum(int(v) * u for v, u in zip(m.groups(), units))
            return s * 1000 - 500, (s + step) * 1000 - 501
    return None


def stamp_ms(text):
    """A stamp on the stamps' own clock (wall time read as if it were UTC), in ms."""
    t = datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S")
    return int((t - datetime.datetime(1970, 1, 1)).total_seconds()) * 1000


def stamp_text(ms):
    return (datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=ms // 1000)).strftime(
        "%Y-%m-%d %H:%M:%S")


# --- reading the outputs -------------------------------------------------------------------

def read_terminal(path):
    """The plain session's diagnosis block, log directory and report path."""
    text = open(path, encoding="utf-8").read()
    lines = text.split("\n")
    out = {"log": None, "report": None, "headline": None, "summary": None, "outages": None}
    for line in lines:
        if line.startswith("log: "):
            out["log"] = line[5:]
        elif line.startswith("report: "):
            out["report"] = line[8:]
    if "== 诊断 ==" not in lines:
        return out
    block = lines[lines.index("== 诊断 ==") + 1:]
    out["headline"] = block[0] if block else None
    start = next((i for i, l in enumerate(block) if l.startswith("外网中断 ")), None)
    if start is None:
        return out
    out["summary"] = block[start]
    outages = []
    for line in block[start + 1:]:
        m = re.fullmatch(rf"  ({STAMP})  约 (.*?)({OPEN_MARK})?  (.+)", line)
        if not m:
            if line.startswith("  (另有"):
                out["left_out"] = line
            break
        outages.append({"start": m.group(1), "duration": m.group(2), "open": bool(m.group(3)),
                        "verdict": label_index(m.group(4))})
    out["outages"] = outages
    return out


def label_index(label):
    return VERDICT_LABELS.index(label) if label in VERDICT_LABELS else None


def read_json(path):
    """The JSON session's start, stop and report events."""
    events = {}
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if not line:
            continue
        event = json.loads(line)
        if event.get("event") in ("start", "stop", "report"):
            events[event["event"]] = event
    return events


def read_page(path):
    text = open(path, encoding="utf-8").read()
    page = {"verdict_class": None, "verdict_text": None, "outages": None}
    m = re.search(r'<p class="verdict v(\d)" id="verdict">(.*?)</p>', text)
    if m:
        page["verdict_class"] = int(m.group(1))
        page["verdict_text"] = html.unescape(m.group(2))
    table = re.search(r'<table id="stretches">(.*?)</table>', text)
    if not table:
        return page
    rows = re.findall(
        r'<tr class="v(\d)"><td>\d+</td><td class="l">外网</td><td class="l">(.*?)</td>'
        rf'<td class="l">({STAMP})</td><td>约 (.*?)({OPEN_MARK})?</td><td>(\d+)</td>'
        r'<td class="l vd">(.*?)</td></tr>', table.group(1))
    page["outages"] = [
        {"start": start, "duration": html.unescape(duration), "open": bool(open_mark),
         "verdict": int(cls), "label_verdict": label_index(html.unescape(label)),
         "lost": int(lost)}
        for cls, kind, start, duration, open_mark, lost, label in rows if kind == "中断"]
    return page


def read_flow(log, folder):
    """(stamp ms, latency ms or -1) per probe line of the folder's flow files, in order."""
    probes = []
    files = sorted(glob.glob(os.path.join(log, folder, "*.流水记录.txt")),
                   key=lambda f: int(os.path.basename(f).split(".")[0]))
    for f in files:
        for line in open(f, encoding="gbk", newline="").read().split("\r\n"):
            m = re.fullmatch(rf"({STAMP})    (?:响应时间：(\d+)ms|(超时或出现故障))", line)
            if m:
                probes.append((stamp_ms(m.group(1)), -1 if m.group(3) else int(m.group(2))))
    return probes


def lost_runs(probes):
    """Each run of lost probes: (last good before or None, the lost ones, first good after or None)."""
    runs, i = [], 0
    while i < len(probes):
        if probes[i][1] >= 0:
            i += 1
            continue
        j = i
        while j < len(probes) and probes[j][1] < 0:
            j += 1
        runs.append((probes[i - 1] if i > 0 else None, probes[i:j],
                     probes[j] if j < len(probes) else None))
        i = j
    return runs


# --- the checks ----------------------------------------------------------------------------

def check_against_page(session, outages, page):
    """The session's own list and its page: the same outages, texts byte for byte."""
    if page["outages"] is None:
        fail(session, "the page has no table of outages (id=\"stretches\")")
        return
    if len(outages) != len(page["outages"]):
        fail(session, f"{len(outages)} outages listed, the page lists {len(page['outages'])}")
        return
    for n, (o, p) in enumerate(zip(outages, page["outages"]), 1):
        for key in ("start", "duration", "open", "verdict"):
            if o[key] != p[key]:
                fail(session, f"outage {n}: {key} {o[key]!r}, on the page {p[key]!r}")
        if p["label_verdict"] != p["verdict"]:
            fail(session, f"outage {n}: the page's row class v{p['verdict']} and its label differ")
        if "lost" in o and o["lost"] != p["lost"]:
            fail(session, f"outage {n}: {o['lost']} lost probes, on the page {p['lost']}")


def flow_bounds(log, outages):
    """Per outage, the bounds of its start and end (ms) that its probes allow, or a problem.

    Stamps are whole seconds taken when a probe was handled: a reply just after its send, a
    loss 5 s after it. So the last good probe before the outage was sent no earlier than its
    stamp's second (less its round trip), and the first lost one before its stamp's second
    ended less 5 s: the start lies between. Likewise the end: the first good probe after was
    sent before its stamp's second ended, and the outage lasted at least until the last lost
    probe's time-out (its stamp, with up to a second's overrun of the wait). An outage open at
    the end lasts at least until the last probe that either target handled.
    """
    outer = read_flow(log, "外网")
    gateway = read_flow(log, "IP")
    runs = lost_runs(outer)
    if len(runs) != len(outages):
        return None, f"the flow file has {len(runs)} runs of lost probes, {len(outages)} outages listed"
    latest = max(stamp for stamp, _ in outer + gateway)
    bounds = []
    for before, lost, after in runs:
        start_low = before[0] - before[1] if before else None
        start_high = lost[0][0] + 1000 - FAILURE_WAIT_MS - 1
        end_low = lost[-1][0] - 1000
        end_high = after[0] + 1000 - after[1] - 1 if after else None
        if not after:
            end_low = max(end_low, latest)
        bounds.append({"start": (start_low, start_high), "end": (end_low, end_high),
                       "lost": len(lost), "open": after is None})
    return bounds, None


def within(value_range, bound):
    """Whether a value known to lie in value_range may lie within bound (None: no limit)."""
    low, high = bound
    return (low is None or value_range[1] >= low) and (high is None or value_range[0] <= high)


def check_times(session, outages, bounds, window, open_at_end):
    """Start and end of each outage within its probes' bounds; the injected one within the
    fault's window. A terminal's outage is known to the second (its start stamp) and to half a
    second (its rounded duration); a JSON one to the millisecond."""
    for n, (o, b) in enumerate(zip(outages, bounds), 1):
        start = o["start_range"]
        dur = o["duration_range"]
        end = (start[0] + dur[0], start[1] + dur[1])
        if not within(start, b["start"]):
            fail(session, f"outage {n}: start {o['start']} ({start}) outside what its probes allow {b['start']}")
        if not within(end, b["end"]):
            fail(session, f"outage {n}: end {end} outside what its probes allow {b['end']}")
        if o["open"] != b["open"]:
            fail(session, f"outage {n}: open at the end {o['open']}, its flow file says {b['open']}")
        if "lost" in o and o["lost"] != b["lost"]:
            fail(session, f"outage {n}: {o['lost']} lost probes, its flow file holds {b['lost']}")
    if not window:
        return
    if len(outages) != 1:
        return  # counted elsewhere
    o = outages[0]
    on_before, on_after, off_before, off_after = window
    # The first lost probe is the first one sent after the fault took effect (on_before at the
    # earliest, and at most a pause of 1 s after on_after); the last good one was sent at most
    # about a pause before that. 0.5 s more below and 2 s more above for a busy machine.
    start_bound = (on_before - 1500, on_after + 3000)
    if open_at_end:
        # To the stop: the end is the last probe handled before it, and the gateway's probes
        # are handled once a second or so, so it lies in the last 2 s before the stop (1 s more
        # for a busy machine), never after it. Together with the start, the duration is at
        # least (stop - injection) - 6 s and at most (stop - injection) + 1.5 s.
        end_bound = (off_before - 3000, off_after)
    else:
        # The first good probe is the first one sent after the fault was lifted: a probe sent
        # just before waits its 5 s time-out and a 1 s pause first. 2 s more for a busy machine.
        end_bound = (off_before - 1500, off_after + 8000)
    start = o["start_range"]
    end = (start[0] + o["duration_range"][0], start[1] + o["duration_range"][1])
    duration_bound = (end_bound[0] - start_bound[1], end_bound[1] - start_bound[0])
    if not within(start, start_bound):
        fail(session, f"the outage starts at {start}, the fault began in {(on_before, on_after)}: "
                      f"outside {start_bound}")
    if not within(end, end_bound):
        fail(session, f"the outage ends at {end}, the fault ended in {(off_before, off_after)}: "
                      f"outside {end_bound}")
    if not within(o["duration_range"], duration_bound):
        fail(session, f"the outage lasts {o['duration_range']} ms, outside {duration_bound}")


def check_answer(session, outages, headline_key, args):
    if headline_key != args.verdict:
        fail(session, f"verdict {headline_key}, expected {args.verdict}")
    want = VERDICT_KEYS.index(args.verdict)
    for n, o in enumerate(outages, 1):
        if o["verdict"] != want:
            got = VERDICT_KEYS[o["verdict"]] if o["verdict"] is not None else "?"
            fail(session, f"outage {n} ({o['start']}): {got}, expected {args.verdict}")
    if args.outages is not None and len(outages) != args.outages:
        fail(session, f"{len(outages)} outages, expected {args.outages}")
    elif len(outages) < args.min_outages:
        fail(session, f"{len(outages)} outages, expected at least {args.min_outages}")
    if args.open_at_end and not (outages and outages[-1]["open"]):
        fail(session, "the last outage is not open at the end")
    if not args.open_at_end and any(o["open"] for o in outages):
        fail(session, "an outage is listed open at the end")


def check_plain(args, window):
    session = "plain"
    t = read_terminal(args.plain)
    print(f"{session}: {t['headline']}")
    print(f"{session}: {t['summary']}")
    for o in t["outages"] or []:
        print(f"{session}:   {o['start']}  {o['duration']}{OPEN_MARK if o['open'] else ''}  "
              f"{VERDICT_KEYS[o['verdict']] if o['verdict'] is not None else '?'}")
    if t["report"] is None or t["log"] is None:
        fail(session, "no log directory or report path printed")
        return
    page = read_page(t["report"])
    headline_key = (VERDICT_KEYS[page["verdict_class"]]
                    if page["verdict_class"] is not None and page["verdict_class"] < 5 else "none")
    if t["outages"] is None:
        fail(session, "the terminal's diagnosis block lists no outages")
        check_answer(session, [], headline_key, args)
        return
    if "left_out" in t:
        fail(session, f"the terminal left outages out: {t['left_out']}")
    outages = t["outages"]
    if t["headline"] != page["verdict_text"]:
        fail(session, f"terminal headline {t['headline']!r}, page {page['verdict_text']!r}")
    # "外网中断 N 次: 本地（网关之前） n, ..." counts what the list shows.
    counts = {}
    for o in outages:
        counts[o["verdict"]] = counts.get(o["verdict"], 0) + 1
    summary = f"外网中断 {len(outages)} 次" + "".join(
        (": " if i == 0 else ", ") + f"{VERDICT_LABELS[v]} {counts[v]}"
        for i, v in enumerate(sorted(k for k in counts if k is not None)))
    if t["summary"] != summary:
        fail(session, f"summary {t['summary']!r}, the list makes it {summary!r}")
    check_against_page(session, outages, page)
    check_answer(session, outages, headline_key, args)
    if args.text and args.text not in (t["headline"] or ""):
        fail(session, f"the terminal's diagnosis does not say {args.text!r}")
    for o in outages:
        o["start_range"] = (stamp_ms(o["start"]), stamp_ms(o["start"]) + 999)
        o["duration_range"] = duration_bounds(o["duration"])
        if o["duration_range"] is None:
            fail(session, f"a duration that reads {o['duration']!r}")
            return
    bounds, problem = flow_bounds(t["log"], outages)
    if problem:
        fail(session, problem)
    else:
        check_times(session, outages, bounds, window, args.open_at_end)


def check_json(args, window):
    session = "json"
    events = read_json(args.json)
    stop = events.get("stop", {})
    d = stop.get("diagnosis")
    if d is None:
        fail(session, "the stop event has no diagnosis")
        return
    print(f"{session}: verdict {d.get('verdict')}, gateway {d.get('gateway')}, "
          f"outages {d.get('outages', d.get('episodes'))}")
    for s in d.get("stretches", []):
        print(f"{session}:   {s}")
    report = events.get("report", {}).get("path")
    log = events.get("start", {}).get("log_directory")
    if not report or not log:
        fail(session, "no report path or log directory in the events")
        return
    page = read_page(report)
    if args.gateway and d.get("gateway") != args.gateway:
        fail(session, f"gateway {d.get('gateway')!r}, expected {args.gateway!r}")
    if "stretches" not in d:
        fail(session, "the diagnosis lists no stretches")
        check_answer(session, [], d.get("verdict"), args)
        return
    if d.get("stretches_left_out"):
        fail(session, f"{d['stretches_left_out']} stretches left out")
    outages = []
    for s in d["stretches"]:
        if s["kind"] != "outage":
            continue
        if s["start"] != stamp_text(s["start_ms"]):
            fail(session, f"start {s['start']!r} is not start_ms {s['start_ms']}")
        outages.append({"start": s["start"], "duration": duration_text(s["duration_ms"]),
                        "open": s["open_at_end"], "verdict": VERDICT_KEYS.index(s["verdict"]),
                        "lost": s["lost_probes"],
                        "start_range": (s["start_ms"], s["start_ms"]),
                        "duration_range": (s["duration_ms"], s["duration_ms"])})
    by = {k: 0 for k in VERDICT_KEYS}
    for o in outages:
        by[VERDICT_KEYS[o["verdict"]]] += 1
    if d.get("outages") != by:
        fail(session, f"outages by verdict {d.get('outages')}, the list makes it {by}")
    check_against_page(session, outages, page)
    page_key = (VERDICT_KEYS[page["verdict_class"]]
                if page["verdict_class"] is not None and page["verdict_class"] < 5 else "none")
    if page_key != d.get("verdict"):
        fail(session, f"verdict {d.get('verdict')}, the page's {page_key}")
    check_answer(session, outages, d.get("verdict"), args)
    if args.text and args.text not in (page["verdict_text"] or ""):
        fail(session, f"the page's verdict does not say {args.text!r}")
    bounds, problem = flow_bounds(log, outages)
    if problem:
        fail(session, problem)
    else:
        check_times(session, outages, bounds, window, args.open_at_end)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--plain", required=True, help="the plain session's standard output")
    parser.add_argument("--json", required=True, help="the JSON session's standard output")
    parser.add_argument("--verdict", required=True, choices=VERDICT_KEYS,
                        help="the verdict of the session and of every outage")
    parser.add_argument("--gateway", help="the JSON diagnosis' gateway")
    parser.add_argument("--text", help="said in the terminal's headline and on both pages")
    parser.add_argument("--outages", type=int, help="exactly this many outages")
    parser.add_argument("--min-outages", type=int, default=1)
    parser.add_argument("--open-at-end", action="store_true", help="the last outage still open")
    parser.add_argument("--window", help="ms on the stamps' clock: fault on (before, after), "
                        "fault off or the stop (before, after)")
    args = parser.parse_args()
    window = [int(x) for x in args.window.split(",")] if args.window else None
    if window and len(window) != 4:
        parser.error("--window takes four times")
    check_plain(args, window)
    check_json(args, window)
    for f in failures:
        print(f"FAIL {f}", file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
