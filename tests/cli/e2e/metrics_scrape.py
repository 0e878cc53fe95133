#!/usr/bin/python3
"""quorvane with --metrics-listen and --metrics-file in a lab's client namespace (run by
tests/hosts/with-lab.sh) against the scripted responder: every scrape during the session and
every read of the textfile parses whole, with the families, types and labels expected, and
the last figures match the session's flow, record and result files.
Usage: metrics_scrape.py QUORVANE"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

from prometheus_client.parser import text_string_to_metric_families

PORT = 9464  # the lab's client namespace has nothing else listening
TARGETS = {"gateway": "IP", "outer": "外网"}
FAMILIES = {  # name as the parser gives it: type, labels besides target
    "quorvane_target_info": ("gauge", {"address"}),
    "quorvane_rtt_seconds": ("histogram", set()),
    "quorvane_average_rtt_seconds": ("gauge", set()),
    "quorvane_rtt_quantile_seconds": ("summary", {"quantile"}),
    "quorvane_rtt_max_seconds": ("gauge", set()),
    "quorvane_jitter_seconds": ("gauge", set()),
    "quorvane_probes": ("counter", {"result", "code"}),
    "quorvane_longest_loss_run_probes": ("gauge", set()),
    "quorvane_episodes_opened": ("counter", {"kind"}),
    "quorvane_episodes_closed": ("counter", {"kind"}),
    "quorvane_episode_open": ("gauge", {"kind"}),
    "quorvane_last_probe_time_seconds": ("gauge", set()),
    "quorvane_outage_seconds": ("counter", {"verdict"}),
    # The route watch's, with logging on (outer target only).
    "quorvane_route_number": ("gauge", set()),
    "quorvane_route_hop_loss_ratio": ("gauge", {"hop"}),
    "quorvane_route_hop_rtt_average_seconds": ("gauge", {"hop"}),
}
SESSION_FAMILIES = {  # families of the session as a whole, without a target
    "quorvane_build_info": ("gauge", {"version"}),
    "quorvane_start_time_seconds": ("gauge", set()),
    "quorvane_diagnosis_verdict": ("gauge", {"verdict"}),
    "quorvane_gateway_reference": ("gauge", {"reference"}),
}
ALWAYS = {"quorvane_target_info", "quorvane_rtt_seconds", "quorvane_average_rtt_seconds",
          "quorvane_probes", "quorvane_longest_loss_run_probes", "quorvane_episodes_opened",
          "quorvane_episodes_closed", "quorvane_episode_open", "quorvane_last_probe_time_seconds",
          "quorvane_outage_seconds"}


def parse(text):
    """{(sample name, frozenset of labels): value}, after checking names, types and labels."""
    families = {f.name: f for f in text_string_to_metric_families(text)}
    assert ALWAYS | set(SESSION_FAMILIES) <= set(families), sorted(families)
    samples = {}
    for name, family in families.items():
        if name in SESSION_FAMILIES:
            kind, labels = SESSION_FAMILIES[name]
            assert family.type == kind, (name, family.type)
            for s in family.samples:
                assert set(s.labels) == labels, (s.name, s.labels)
                samples[(s.name, frozenset(s.labels.items()))] = s.value
            continue
        assert name in FAMILIES, name
        kind, labels = FAMILIES[name]
        assert family.type == kind, (name, family.type)
        for s in family.samples:
            extra = set(s.labels) - {"target"} - ({"le"} if s.name.endswith("_bucket") else set())
            # A summary's _sum and _count carry no quantile.
            wanted = labels - {"quantile"} if s.name.endswith(("_sum", "_count")) else labels
            assert s.labels["target"] in TARGETS and extra == wanted, (s.name, s.labels)
            samples[(s.name, frozenset(s.labels.items()))] = s.value
    for target in TARGETS:  # both targets in every family that has no optional figure
        for name in ALWAYS:
            assert any(dict(k[1]).get("target") == target for k in samples
                       if k[0].startswith(name)), (name, target)
    return samples


def value(samples, name, **labels):
    return samples.get((name, frozenset(labels.items())), 0.0)


def read_gbk_lines(path):
    with open(path, "rb") as f:
        return f.read().decode("gbk").split("\r\n")[:-1]


def check_against_files(samples, session_dir, stdout):
    for target, folder in TARGETS.items():
        d = os.path.join(session_dir, folder)
        flow = read_gbk_lines(os.path.join(d, "1.流水记录.txt"))[1:-1]
        replies = [int(m.group(1)) for m in (re.search(r"响应时间：(\d+)ms", l) for l in flow) if m]
        losses = sum("超时或出现故障" in l for l in flow)
        assert len(replies) + losses == len(flow) == 6, flow
        got_replies = value(samples, "quorvane_probes_total", target=target, result="reply",
                            code="0")
        got_timeouts = value(samples, "quorvane_probes_total", target=target, result="timeout",
                             code="11010")
        assert (got_replies, got_timeouts) == (len(replies), losses), (target, flow)
        assert value(samples, "quorvane_rtt_seconds_count", target=target) == len(replies)
        assert abs(value(samples, "quorvane_rtt_seconds_sum", target=target)
                   - sum(replies) / 1000) < 1e-9
        with open(os.path.join(d, "0.测试结果.txt"), "rb") as f:
            counts = [int(c) for c in re.findall(r"数：(\d+)", f.read().decode("gbk"))]
        cumulative = 0
        for le, count in zip(["0.08", "0.16", "0.24", "0.4", "0.64", "0.999"], counts):
            cumulative += count
            assert value(samples, "quorvane_rtt_seconds_bucket", target=target,
                         le=le) == cumulative, (target, le, counts)
        assert value(samples, "quorvane_rtt_seconds_bucket", target=target,
                     le="+Inf") == len(replies)
        for kind, name in (("high_ping", "2.大ping值记录.txt"), ("timeout", "3.超时丢包记录.txt")):
            episodes = len(read_gbk_lines(os.path.join(d, name))) - 1
            for metric in ("quorvane_episodes_opened_total", "quorvane_episodes_closed_total"):
                assert value(samples, metric, target=target, kind=kind) == episodes, (
                    target, kind, metric)
            assert value(samples, "quorvane_episode_open", target=target, kind=kind) == 0
    # The gateway's average as the caption of the final report shows it.
    shown = re.search(r"IP地址测试结果   平均速度：(\d+)ms", stdout).group(1)
    average = value(samples, "quorvane_average_rtt_seconds", target="gateway") * 1000
    assert int(shown) == int(average + 0.5), (shown, average)


def check_readme_families():
    """README's list of metric families names exactly the families served."""
    readme = os.path.join(os.path.dirname(__file__), "..", "..", "..", "README.md")
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    paragraph = text[text.index("Metric families"):]
    paragraph = paragraph[:paragraph.index("\n\n")]
    listed = {re.sub(r"_total$", "", n) for n in re.findall(r"`(quorvane_[a-z_]+)", paragraph)}
    served = set(FAMILIES) | set(SESSION_FAMILIES)
    assert listed == served, (sorted(listed ^ served))


def check_fleet_figures(samples, quorvane, started, ended):
    """Build, start and freshness; the gateway's one lost probe as its own outage, with the
    outer host answering throughout (so nothing before the gateway)."""
    version = subprocess.run([quorvane, "-V"], capture_output=True, text=True).stdout.split()[1]
    assert value(samples, "quorvane_build_info", version=version) == 1, version
    start = value(samples, "quorvane_start_time_seconds")
    assert started <= start <= ended, (started, start, ended)
    for target in TARGETS:
        last = value(samples, "quorvane_last_probe_time_seconds", target=target)
        assert start < last <= ended, (target, start, last, ended)
    verdicts = {v: value(samples, "quorvane_diagnosis_verdict", verdict=v) for v in
                ("local", "beyond_gateway", "mixed", "gateway_only", "unknown", "none")}
    assert verdicts["none"] == 1 and sum(verdicts.values()) == 1, verdicts
    down = {t: {v: value(samples, "quorvane_outage_seconds_total", target=t, verdict=v)
                for v in verdicts if v != "none"} for t in TARGETS}
    assert sum(down["outer"].values()) == 0, down
    assert 5 <= down["gateway"]["gateway_only"] <= 7, down
    assert sum(down["gateway"].values()) == down["gateway"]["gateway_only"], down


def main():
    check_readme_families()
    quorvane = sys.argv[1]
    subprocess.run([os.path.join(os.environ["QV_LAB_HOSTS_DIR"], "responder.sh"),
                    "20,300,drop,20,20,20"], check=True)
    work = tempfile.mkdtemp()
    prom = os.path.join(work, "quorvane.prom")
    try:
        started = time.time()
        proc = subprocess.Popen(
            [quorvane, "--dir", work, "--plain", "--gateway", os.environ["QV_LAB_RSP_ADDR"],
             "--outer", os.environ["QV_LAB_TARGET"], "--count", "6", "--log", "--record", "all",
             "--threshold", "100", "--ignore", "0", "--metrics-listen", "127.0.0.1:%d" % PORT,
             "--metrics-file", prom],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        file_reads = []
        reading = threading.Event()

        def read_textfile():  # whatever moment it is read, the file is whole
            while not reading.is_set():
                try:
                    with open(prom) as f:
                        file_reads.append(parse(f.read()))
                except FileNotFoundError:
                    pass
                time.sleep(0.01)

        reader = threading.Thread(target=read_textfile)
        reader.start()
        scrapes = []
        while proc.poll() is None:
            try:
                with urllib.request.urlopen("http://127.0.0.1:%d/metrics" % PORT,
                                            timeout=2) as r:
                    assert r.headers["Content-Type"].startswith("text/plain; version=0.0.4")
                    scrapes.append(parse(r.read().decode("utf-8")))
            except OSError:
                pass  # not listening yet, or already gone
            time.sleep(0.2)
        reading.set()
        reader.join()
        out, err = proc.communicate()
        assert proc.returncode == 0, err.decode()
        (session_dir,) = glob.glob(os.path.join(work, "log", "*"))
        final = parse(open(prom).read())
        check_against_files(final, session_dir, out.decode())
        check_fleet_figures(final, quorvane, started, time.time())

        # Scrapes during the session: counts only grow, and some came before the end.
        probes = [sum(v for k, v in s.items() if k[0] == "quorvane_probes_total")
                  for s in scrapes]
        assert probes == sorted(probes) and probes[-1] <= 12, probes
        assert any(0 < p < 12 for p in probes), probes
        assert len(file_reads) > 10, len(file_reads)
        print("ok: %d scrapes, %d textfile reads" % (len(scrapes), len(file_reads)))
    finally:
        shutil.rmtree(work)


main()
