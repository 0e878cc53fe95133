#!/usr/bin/env python3
"""make_session.py DIR DAYS [SEED]: writes a synthetic session log directory DIR (the flow
files of both targets, GBK, CR LF, one probe a second) of DAYS days (a fraction is fine), with
episodes of each kind at known places. Prints one line per planned episode:
  <kind> <first second> <seconds>   kind: shared (both lose), provider (outer only),
                                     gateway (gateway only), slow (outer high ping)
"""
import os
import random
import sys

START = 1_600_000_000 - 1_600_000_000 % 86400  # 2020-09-13 00:00:00, as a wall clock


def stamp(second):
    import time
    return time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(second))


def plan(total, rng):
    """Non-overlapping trouble stretches, about one every three hours, at least 60 s apart."""
    events, at = [], 300
    kinds = ["shared", "provider", "gateway", "slow"]
    while True:
        at += rng.randint(1800, 3 * 3600) if total > 20000 else rng.randint(90, 150)
        length = rng.randint(8, 40)
        if at + length + 60 >= total:
            return events
        events.append((kinds[len(events) % 4], at, length))
        at += length


def write(directory, total, events):
    trouble = {}
    for kind, first, length in events:
        for s in range(first, first + length):
            trouble[s] = kind
    rng = random.Random(7)
    os.makedirs(os.path.join(directory, "IP"), exist_ok=True)
    os.makedirs(os.path.join(directory, "外网"), exist_ok=True)
    files = [open(os.path.join(directory, "IP", "1.流水记录.txt"), "wb"),
             open(os.path.join(directory, "外网", "1.流水记录.txt"), "wb")]
    start = "开始进行测试...\r\n".encode("gbk")
    reply = "    响应时间：".encode("gbk")
    lost = "    超时或出现故障\r\n".encode("gbk")
    for f in files:
        f.write(start)
    # Cache the date part: formatting is the slow step.
    day_text, day = None, -1
    chunks = [[], []]
    for s in range(total):
        second = START + s
        if second // 86400 != day:
            day = second // 86400
            day_text = stamp(day * 86400)[:11]
        rest = second % 86400
        text = ("%s%02d:%02d:%02d" % (day_text, rest // 3600, rest // 60 % 60, rest % 60)).encode()
        kind = trouble.get(s)
        g_lost = kind in ("shared", "gateway")
        o_lost = kind in ("shared", "provider")
        chunks[0].append(text + (lost if g_lost else reply + b"%dms\r\n" % rng.randint(1, 3)))
        if o_lost:
            chunks[1].append(text + lost)
        else:
            ms = rng.randint(700, 900) if kind == "slow" else rng.randint(20, 60)
            chunks[1].append(text + reply + b"%dms\r\n" % ms)
        if len(chunks[0]) >= 100000:
            for f, c in zip(files, chunks):
                f.write(b"".join(c))
                c.clear()
    stop = "停止网络测试。\r\n".encode("gbk")
    for f, c in zip(files, chunks):
        f.write(b"".join(c))
        f.write(stop)
        f.close()


def main():
    directory, days = sys.argv[1], float(sys.argv[2])
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    total = int(days * 86400)
    events = plan(total, rng)
    write(directory, total, events)
    for kind, first, length in events:
        print(kind, START + first, length)


if __name__ == "__main__":
    main()
