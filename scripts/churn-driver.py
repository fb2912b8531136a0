#!/usr/bin/env python3
"""Window churn for scripts/churn.sh: opens and closes top-level windows at RATE a second (default
40) for SECONDS, retitling a few as it goes, with a handful of windows always open, then closes them
all. One process owns every window, so the churn is of windows, not of apps."""
import random
import sys
import tkinter as tk

seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 600
rate = float(sys.argv[2]) if len(sys.argv) > 2 else 40
root = tk.Tk()
root.title("churn")
root.geometry("200x100+40+40")
rng = random.Random(30)
windows = []
count = 0
step_ms = max(1, int(1000 / rate))
end_steps = int(seconds * rate)


def step():
    global count
    if count >= end_steps:
        for w in windows:
            w.destroy()
        root.destroy()
        return
    count += 1
    # Keep between 4 and 12 windows: open when few, close when many, else either.
    if len(windows) < 4 or (len(windows) < 12 and rng.random() < 0.5):
        w = tk.Toplevel(root)
        w.title(f"churn {count}")
        w.geometry(f"{rng.randint(120, 400)}x{rng.randint(80, 300)}+{rng.randint(0, 3400)}+{rng.randint(0, 700)}")
        windows.append(w)
    else:
        windows.pop(rng.randrange(len(windows))).destroy()
    if windows and count % 5 == 0:
        windows[rng.randrange(len(windows))].title(f"churn {count} renamed")
    root.after(step_ms, step)


root.after(step_ms, step)
root.mainloop()
print(count)
