#!/usr/bin/env python3
"""File activity for scripts/folder-load.sh, in FOLDER:
  fill COUNT      makes COUNT files dated a second apart, the newest last
  arrivals SECONDS RATE   adds RATE new files a second
  growth SECONDS          appends 64 KiB to one file every 50 ms, as a download does
Prints "done" when the activity is over."""
import os
import sys
import time

folder, mode = sys.argv[1], sys.argv[2]
if mode == "fill":
    count = int(sys.argv[3])
    base = time.time() - count - 3600
    for i in range(count):
        path = os.path.join(folder, f"file{i:06d}.dat")
        with open(path, "wb"):
            pass
        os.utime(path, (base + i, base + i))
elif mode == "arrivals":
    seconds, rate = float(sys.argv[3]), float(sys.argv[4])
    start, n = time.monotonic(), 0
    while time.monotonic() - start < seconds:
        with open(os.path.join(folder, f"arrival{n:06d}.dat"), "wb") as f:
            f.write(b"x" * 1024)
        n += 1
        time.sleep(max(0.0, start + n / rate - time.monotonic()))
elif mode == "growth":
    seconds = float(sys.argv[3])
    start, n = time.monotonic(), 0
    with open(os.path.join(folder, "download.part"), "ab") as f:
        while time.monotonic() - start < seconds:
            f.write(b"x" * 65536)
            f.flush()
            n += 1
            time.sleep(max(0.0, start + n * 0.05 - time.monotonic()))
print("done", flush=True)
