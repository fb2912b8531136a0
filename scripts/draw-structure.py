#!/usr/bin/env python3
"""Draws the folders of src/ as text: each folder with its files, and the include arrows between
folders with how many #include lines each carries. Reads the working tree, or a commit's tree.

usage: draw-structure.py [COMMIT]
"""
import collections
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# The floors from the ground up (the model and the platform side by side); an arrow to a floor
# above its own, or sideways between the two, runs the wrong way.
FLOORS = ["Base", "Model", "Platform", "Settings", "Engine", "UI", "Setup", "App"]
RANK = {"Base": 0, "Model": 1, "Platform": 1, "Settings": 2, "Engine": 3, "UI": 4, "Setup": 5, "App": 6}


def files_of(commit):
    """{path under src/: text} of the working tree or of a commit."""
    out = {}
    if commit:
        names = subprocess.run(["git", "-C", ROOT, "ls-tree", "-r", "--name-only", commit, "src"],
                               capture_output=True, text=True, check=True).stdout.split()
        for name in names:
            if name.endswith((".h", ".cpp")):
                out[name[4:]] = subprocess.run(["git", "-C", ROOT, "show", f"{commit}:{name}"],
                                               capture_output=True, text=True, check=True).stdout
        return out
    for root, _, names in os.walk(os.path.join(ROOT, "src")):
        for name in names:
            if name.endswith((".h", ".cpp")):
                path = os.path.join(root, name)
                with open(path, encoding="utf-8") as f:
                    out[os.path.relpath(path, os.path.join(ROOT, "src"))] = f.read()
    return out


def floor_of(folder):
    top = folder.split("/")[0]
    return FLOORS.index(top) if top in FLOORS else -1


def wrong_way(source, target):
    """'up' or 'side' for an arrow that runs against the floors, else ''."""
    s, t = source.split("/")[0], target.split("/")[0]
    if s == t or s not in RANK or t not in RANK:
        return ""
    return "up" if RANK[t] > RANK[s] else "side" if RANK[t] == RANK[s] else ""


def wrap(text, width=80):
    """Lines of at most width characters, broken after commas so that no folder name is cut."""
    lines, current = [], ""
    for part in text.split(", ") if text else []:
        if current and len(current) + len(part) + 2 > width:
            lines.append(current + ",")
            current = part
        else:
            current = f"{current}, {part}" if current else part
    return lines + [current] if current else [""]


def draw(commit):
    files = files_of(commit)
    folder = lambda path: os.path.dirname(path) or "."
    counts = collections.Counter(folder(p) for p in files)
    arrows = collections.Counter()
    for path, text in files.items():
        for inc in INCLUDE.findall(text):
            target = inc if inc in files else os.path.normpath(os.path.join(folder(path), inc))
            if target in files and folder(target) != folder(path):
                arrows[(folder(path), folder(target))] += 1
    lines = [f"src/ at {commit or 'the working tree'}: {len(files)} files in {len(counts)} folders, "
             f"{sum(arrows.values())} includes between folders along {len(arrows)} arrows"]
    lines.append("")
    # Floor by floor: how many includes run from each floor (row) to each other (column).
    tops = [f for f in FLOORS if any(c.split("/")[0] == f for c in counts)]
    matrix = collections.Counter()
    for (a, b), n in arrows.items():
        if a.split("/")[0] != b.split("/")[0]:
            matrix[(a.split("/")[0], b.split("/")[0])] += n
    lines.append("floor to floor (#include lines; a row includes the columns)")
    lines.append(" " * 10 + "".join(f"{t:>9}" for t in tops) + "    files")
    for a in reversed(tops):
        files_in = sum(n for c, n in counts.items() if c.split("/")[0] == a)
        cells = "".join(f"{(matrix[(a, b)] or '.'):>9}" for b in tops)
        lines.append(f"{a:<10}{cells}    {files_in:>5}")
    lines.append("")
    lines.append("folder (files)                  includes from it, to folder (#include lines)")
    shown = set(counts)
    for name in list(counts):
        parts = name.split("/")
        shown.update("/".join(parts[:k]) for k in range(1, len(parts)))
    for name in sorted(shown, key=lambda f: (floor_of(f), f)):
        label = "  " * name.count("/") + name.split("/")[-1] + (f" ({counts[name]})" if counts[name] else "/")
        out = sorted(((t, n) for (f, t), n in arrows.items() if f == name), key=lambda x: (-x[1], x[0]))
        text = ", ".join(f"{t} {n}" + (f" [{wrong_way(name, t)}]" if wrong_way(name, t) else "") for t, n in out)
        first, *rest = wrap(text)
        lines.append(f"{label:<32}-> {first}" if first else label)
        lines.extend(" " * 35 + r for r in rest)
    wrong = collections.Counter()
    for (f, t), n in arrows.items():
        if wrong_way(f, t):
            wrong[wrong_way(f, t)] += n
    lines.append("")
    lines.append("[up] an include of a floor above its own, [side] one between the model and the platform")
    lines.append(f"(floors from the ground: Base, Model | Platform, Settings, Engine, UI, Setup, App): "
                 f"{wrong['up']} up, {wrong['side']} sideways")
    return "\n".join(lines)


if __name__ == "__main__":
    print(draw(sys.argv[1] if len(sys.argv) > 1 else None))
