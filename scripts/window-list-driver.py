#!/usr/bin/env python3
"""Window-list load for scripts/window-list-load.sh: opens COUNT small windows and keeps them, prints
"opened", waits until the file GO exists, prints "churn", then opens and closes one more window RATE
times a second (default 10) for SECONDS, prints "done" and keeps its windows until it is ended."""
import os
import sys
import time
import tkinter as tk

count, go, seconds = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
rate = float(sys.argv[4]) if len(sys.argv) > 4 else 10
root = tk.Tk()
root.title("load")
root.geometry("200x100+40+40")
kept = []
for i in range(count):
    w = tk.Toplevel(root)
    w.title(f"kept {i}")
    w.geometry(f"60x40+{(i * 37) % 2400}+{(i * 23) % 900}")
    kept.append(w)
    if i % 100 == 0:
        root.update()
root.update()
print("opened", flush=True)
state = {"phase": "settle", "n": 0, "start": time.monotonic(), "window": None}


def step():
    now = time.monotonic()
    if state["phase"] == "settle":
        if os.path.exists(go):
            print("churn", flush=True)
            state.update(phase="churn", start=now)
        root.after(100, step)
        return
    if state["phase"] == "churn":
        if now - state["start"] >= seconds:
            if state["window"] is not None:
                state["window"].destroy()
            print("done", flush=True)
            state["phase"] = "done"
            return
        # Half a period open, half closed: RATE windows come and go each second.
        if state["window"] is None:
            state["window"] = tk.Toplevel(root)
            state["window"].title("churn")
            state["window"].geometry("120x80+300+300")
        else:
            state["window"].destroy()
            state["window"] = None
        state["n"] += 1
        root.after(max(1, int(500 / rate)), step)


root.after(100, step)
root.mainloop()
