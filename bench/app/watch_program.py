#!/usr/bin/env python3
"""Watches a running program for bench/app's scripts: when it became usable and idle, and its
peak memory. Not a test.

    watch_program.py PID WINDOW-ID XPING SECONDS LAUNCHED-US

PID is the program, WINDOW-ID its mapped top-level window, XPING the notavo-xping helper,
SECONDS how long to watch, LAUNCHED-US the launch time (EPOCHREALTIME in microseconds).
Prints "usable_s idle_s peak_kb" (times from the launch; "-" when never reached):
  usable: the answer to the first ping after which every ping is answered within 100 ms;
  idle:   the first moment after which the program uses less than 3 % of one core over a
          second (sampled every 50 ms from /proc/PID/stat);
  peak:   VmHWM from /proc/PID/status at the end.
"""
import os
import subprocess
import sys
import time

pid, window, xping, seconds, launched_us = sys.argv[1:6]
seconds = float(seconds)
launched = int(launched_us) / 1e6
tick = os.sysconf("SC_CLK_TCK")


def cpu_seconds():
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick


start = time.time()
probe = subprocess.Popen([xping, window, str(seconds), "50"], stdout=subprocess.PIPE, text=True)
samples = []
while time.time() - start < seconds:
    try:
        samples.append((time.time(), cpu_seconds()))
    except OSError:
        break
    time.sleep(0.05)
pings = [tuple(map(float, line.split())) for line in probe.communicate()[0].splitlines()]
peak = "-"
try:
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                peak = line.split()[1]
except OSError:
    pass

usable = "-"
for i, (sent, rtt) in enumerate(pings):
    if all(r < 100 for _, r in pings[i:]):
        usable = f"{start - launched + (sent + rtt) / 1000:.2f}"
        break

idle = "-"
for i, (t, cpu) in enumerate(samples):
    later = [s for s in samples[i:] if s[0] - t <= 1.0]
    if later[-1][0] - t < 0.95:
        break
    if later[-1][1] - cpu < 0.03:
        idle = f"{t - launched:.2f}"
        break
if os.environ.get("NOTAVO_WATCH_DEBUG"):
    print(pings[:40], file=sys.stderr)
print(usable, idle, peak)
