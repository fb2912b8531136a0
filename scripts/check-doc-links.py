#!/usr/bin/env python3
"""Fails when a page of the documentation (README.md, docs/*.md) points at something that is not
there:
- a relative link whose file or folder does not exist;
- a line anchor (`[`Name`](../src/File.cpp#L42)`) whose line does not hold the name the link shows:
  the link's text is the backticked name of what the line declares, defines or does, and the line
  must hold the name's last part (`apply` for `BarController::apply`, `Lifetime` for
  `Platform::Lifetime<T>`) as a word;
- a backticked path of the repository (`src/Platform/X11/`, `scripts/test.sh`) that does not exist.

usage: check-doc-links.py [--root DIR] [PAGE...]   (default: DIR's README.md and docs/*.md; DIR is
this repository unless given)
"""
import glob
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
LINK = re.compile(r"\[((?:[^\[\]]|\[[^\]]*\])*)\]\(([^()\s]+)\)")
CODE_PATH = re.compile(r"`((?:src|tests|scripts|docs|scenarios|data|cmake|bench|fuzz|tools)/[\w./-]*)`")
FENCE = re.compile(r"^\s*```")


def last_part(name):
    """The word a line must hold for a link that shows `name`."""
    name = re.sub(r"<.*>", "", name)  # template arguments
    name = re.sub(r"\(.*\)", "", name)  # a call's parentheses
    parts = [p for p in re.split(r"::|\.|->", name) if p]
    return parts[-1].strip() if parts else ""


def check_page(page):
    problems = []
    base = os.path.dirname(page)
    rel = os.path.relpath(page, ROOT)
    in_fence = False
    with open(page, encoding="utf-8") as f:
        page_lines = f.read().split("\n")
    for number, text in enumerate(page_lines, 1):
        if FENCE.match(text):
            in_fence = not in_fence
            continue
        if in_fence:
            continue
        where = f"{rel}:{number}"
        text = re.sub(r"``.*?``", "", text)  # an example written as code is no link
        for shown, target in LINK.findall(text):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target) or target.startswith("#"):
                continue  # a web address or a place in the same page
            path, _, anchor = target.partition("#")
            full = os.path.normpath(os.path.join(base, path))
            if not os.path.exists(full):
                problems.append(f"{where}: {target}: no such file")
                continue
            if not anchor:
                continue
            m = re.fullmatch(r"L(\d+)", anchor)
            if not m:
                problems.append(f"{where}: {target}: an anchor is a line, #L<number>")
                continue
            name = re.fullmatch(r"`([^`]+)`", shown.strip())
            if not name or "/" in name.group(1):
                problems.append(f"{where}: {target}: a line's link shows the backticked name the line holds, "
                                f"not '{shown}'")
                continue
            word = last_part(name.group(1))
            line = int(m.group(1))
            with open(full, encoding="utf-8") as f:
                lines = f.read().split("\n")
            if not word or line > len(lines) or not re.search(r"(?<!\w)" + re.escape(word) + r"(?!\w)",
                                                                 lines[line - 1]):
                found = [i + 1 for i, l in enumerate(lines) if word and re.search(r"\b" + re.escape(word) + r"\b", l)]
                # Where the name is declared or defined first, then the nearest: a line that moved
                # has most often moved a little.
                defines = re.compile(r"(\b(class|struct|enum|namespace)\s+|::|^\S.*\s)" + re.escape(word) + r"\b")
                found.sort(key=lambda i: (not defines.search(lines[i - 1]), abs(i - line)))
                hint = f" (it is on line {', '.join(map(str, found[:3]))})" if found else ""
                problems.append(f"{where}: {target}: line {line} does not hold `{word}`{hint}")
        for path in CODE_PATH.findall(text):
            if not os.path.exists(os.path.join(ROOT, path)):
                problems.append(f"{where}: `{path}`: no such file or folder")
    return problems


def main(argv):
    global ROOT
    if len(argv) >= 2 and argv[0] == "--root":
        ROOT = os.path.abspath(argv[1])
        argv = argv[2:]
    pages = [os.path.abspath(p) for p in argv] or (
        [os.path.join(ROOT, "README.md")] + sorted(glob.glob(os.path.join(ROOT, "docs", "*.md"))))
    problems = [p for page in pages for p in check_page(page)]
    if problems:
        print("Links of the documentation that point at nothing:")
        print("\n".join(problems))
        return 1
    print("Every link of the documentation points at what it names.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
