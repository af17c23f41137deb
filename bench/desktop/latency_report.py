#!/usr/bin/python3
"""Matches the range texts the program showed (readout_probe.py) against the lines the
simulated sensor sent (HALVENMARK_SIM_TRACE) and prints how long a reading took from the byte
that ends its line leaving the device to its text on screen: count, p50, p99, worst.
Usage: latency_report.py TRACE_FILE SEEN_FILE"""
import bisect
import re
import sys


def main():
    sent = {}  # range value -> sorted end times of the lines that carried it
    with open(sys.argv[1]) as trace:
        for line in trace:
            end, _serial, data = line.rstrip("\n").split("\t", 2)
            match = re.match(r"R(\d+)", data)
            if match:
                sent.setdefault(int(match.group(1)), []).append(float(end))
    latencies = []
    unmatched = 0
    with open(sys.argv[2]) as seen:
        for line in seen:
            when, text = line.rstrip("\n").split("\t", 1)
            match = re.match(r"(\d+) mm$", text)
            ends = sent.get(int(match.group(1)), []) if match else []
            i = bisect.bisect_right(ends, float(when))
            if i == 0 or float(when) - ends[i - 1] > 1.0:
                unmatched += 1
                continue
            latencies.append(float(when) - ends[i - 1])
    if not latencies:
        print("no reading matched (%d texts seen)" % unmatched)
        return 1
    latencies.sort()

    def percentile(p):
        return latencies[min(len(latencies) - 1, int(p / 100 * len(latencies)))] * 1000

    print("byte to screen: %d readings, p50 %.1f ms, p99 %.1f ms, worst %.1f ms (%d texts unmatched)"
          % (len(latencies), percentile(50), percentile(99), latencies[-1] * 1000, unmatched))
    return 0


if __name__ == "__main__":
    sys.exit(main())
