#!/usr/bin/env python3
"""Parses every header alone, so that one that stops standing on its own includes fails.

usage: check-includes.py COMPILE_COMMANDS ROOT... [--cxx clang++] [--jobs N] [--mode headers|sources]

Each file is included from an otherwise empty translation unit with the flags of every target (so
a header is parsed as any of its users would), syntax only.

Most of that time went to parsing the same headers (the standard library, Qt, and ours that many
others include) hundreds of times over, so the files are parsed after a precompiled set of library
headers, chosen per file from a few sets built once, and files that include one another are
parsed in one translation unit, each after the one it includes. That hides nothing: a file gets a
set only when every header in it is one that the file includes anyway, by its own includes or
those of our headers it includes (lines inside #if blocks do not count, since they may not be
compiled), and a file follows another in a parse only when it includes that one anyway, has the
same set, and has all its includes before its own code, so that its code sees the same
declarations and macros as alone. A file that forgot a header is therefore never given that
header, and still fails as it would alone. Only the order in which a file's includes are read may
differ, as it does in the batched build; a header of ours goes before another only when it is
guarded and defines no macro, so that reading it early changes nothing that follows. When such a
parse fails, each of its files is parsed alone to name the one at fault.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
CONDITION_OPEN = re.compile(r"^\s*#\s*if(n?def)?\b")
CONDITION_CLOSE = re.compile(r"^\s*#\s*endif\b")
GUARD = re.compile(r"^\s*#\s*ifndef\s+(\w+)\s*$")
GUARD_DEFINE = re.compile(r"^\s*#\s*define\s+(\w+)\s*$")
PRAGMA_ONCE = re.compile(r"^\s*#\s*pragma\s+once\b")
MACRO = re.compile(r"^\s*#\s*(define|undef)\b")
# Directives that may stand among the includes without being code of the file's own.
QUIET = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif|else|endif)\b")
# How long one header of ours takes to parse, in parses of a standard library header.
OWN_WEIGHT = 2
# Precompiled sets at most, and how much a set must save (in parses of its own headers) to be built.
MAX_SETS = 16
MIN_GAIN = 2


def read_flags(compile_commands, roots):
    """Include folders and definitions of every target, in first-seen order, and the sources."""
    flags, sources = [], []
    include_dirs = []  # (kind, absolute folder): kind is "quote" for -I, "system" for -isystem
    for c in json.load(open(compile_commands)):
        args = shlex.split(c["command"]) if "command" in c else list(c["arguments"])
        directory = c.get("directory", os.getcwd())
        i = 1
        while i < len(args):
            a = args[i]
            pair = None
            if a in ("-I", "-isystem", "-D") and i + 1 < len(args):
                pair = [a, args[i + 1]]
                i += 2
            elif a.startswith("-isystem") and len(a) > len("-isystem"):
                pair = ["-isystem", a[len("-isystem"):]]
                i += 1
            elif a.startswith(("-I", "-D")) and len(a) > 2:
                pair = [a[:2], a[2:]]
                i += 1
            else:
                if a.startswith("-std=") and a not in flags:
                    flags.append(a)
                i += 1
                continue
            if pair[0] != "-D":
                pair[1] = os.path.normpath(os.path.join(directory, pair[1]))
                kind = "quote" if pair[0] == "-I" else "system"
                if (kind, pair[1]) not in include_dirs:
                    include_dirs.append((kind, pair[1]))
            if not any(flags[j:j + 2] == pair for j in range(0, len(flags) - 1)):
                flags += pair
        f = os.path.relpath(os.path.join(directory, c["file"]), os.getcwd())
        if any(f.startswith(r.rstrip("/") + "/") for r in roots) and f not in sources:
            sources.append(f)
    # Quoted folders are searched before system ones, as the compiler does.
    include_dirs.sort(key=lambda d: d[0] != "quote")
    return flags, sources, [d for _, d in include_dirs]


class IncludeGraph:
    """Which library headers each of our files is sure to include, directly or through ours."""

    def __init__(self, roots, include_dirs):
        self.roots = [os.path.abspath(r) for r in roots]
        self.include_dirs = include_dirs
        self.spelling = {}  # library header id -> how it was first written
        self._closure = {}
        self._ours_closure = {}
        # Per file: guarded (#pragma once or a classic guard), defines a macro of its own, and has
        # all its includes before any code of its own.
        self.guarded, self.macros, self.includes_first = {}, {}, {}

    def ours(self, path):
        return any(path.startswith(r + os.sep) for r in self.roots)

    def _resolve(self, current, quote, name):
        folders = ([os.path.dirname(current)] if quote == '"' else []) + self.include_dirs
        for folder in folders:
            candidate = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(candidate):
                return candidate
        return None

    def _scan(self, path):
        """Our files and library headers that `path` includes outside any #if block."""
        ours, library = [], []
        depth, guard = 0, None
        guarded = macros = False
        code_seen, includes_first = False, True
        in_comment = False
        with open(path, errors="replace") as f:
            lines = f.readlines()
        for n, line in enumerate(lines):
            stripped = line.strip()
            # Whether this line is code of the file's own (not a comment, include or condition).
            if in_comment:
                if "*/" in stripped:
                    in_comment = False
                    stripped = stripped.split("*/", 1)[1].strip()
                else:
                    stripped = ""
            if stripped.startswith("/*") and "*/" not in stripped:
                in_comment = True
                stripped = ""
            is_code = bool(stripped) and not stripped.startswith(("//", "/*")) and not (
                INCLUDE.match(line) or QUIET.match(line) or PRAGMA_ONCE.match(line))
            if PRAGMA_ONCE.match(line):
                guarded = True
            if guard is None and depth == 0 and GUARD.match(line):
                # A classic include guard spans the file: what is inside it is always compiled.
                following = next((l for l in lines[n + 1:] if l.strip()), "")
                m = GUARD_DEFINE.match(following)
                if m and m.group(1) == GUARD.match(line).group(1):
                    guard = m.group(1)
                    guarded = True
                    continue
            if guard is not None and GUARD_DEFINE.match(line) and GUARD_DEFINE.match(line).group(1) == guard:
                continue
            if MACRO.match(line):
                macros = True
            if INCLUDE.match(line) and code_seen:
                includes_first = False
            code_seen = code_seen or is_code
            if CONDITION_OPEN.match(line):
                depth += 1
                continue
            if CONDITION_CLOSE.match(line):
                depth = max(0, depth - 1)
                continue
            m = INCLUDE.match(line)
            if not m or depth > 0:
                continue
            resolved = self._resolve(path, m.group(1), m.group(2))
            if resolved and self.ours(resolved):
                ours.append(resolved)
            else:
                # A library header is known by its file where the flags find it (so <QString> and
                # <QtCore/QString> are one), else by its name (the standard library's own folders).
                key = resolved or "<" + m.group(2) + ">"
                self.spelling.setdefault(key, m.group(2))
                library.append(key)
        self.guarded[path], self.macros[path], self.includes_first[path] = guarded, macros, includes_first
        return ours, library

    def library_closure(self, path):
        self._walk(os.path.abspath(path))
        return self._closure[os.path.abspath(path)]

    def ours_closure(self, path):
        """Our headers that `path` is sure to include, directly or through ours."""
        self._walk(os.path.abspath(path))
        return self._ours_closure[os.path.abspath(path)]

    def _walk(self, path):
        if path in self._closure:
            return
        self._closure[path] = frozenset()  # a cycle adds nothing new
        self._ours_closure[path] = frozenset()
        ours, library = self._scan(path)
        found, found_ours = set(library), set(ours)
        for o in ours:
            self._walk(o)
            found |= self._closure[o]
            found_ours |= self._ours_closure[o]
        self._closure[path] = frozenset(found)
        self._ours_closure[path] = frozenset(found_ours)

    def can_lead(self, path):
        """Whether our `path` may be parsed before, in one translation unit, a file that includes it."""
        path = os.path.abspath(path)
        self._walk(path)
        return self.guarded[path] and not self.macros[path] and path not in self._ours_closure[path]


def weight(key):
    # Roughly how long a header takes to parse, in parses of a standard library header: Qt's pull
    # in much of their module, widgets the most.
    if key.startswith("<"):
        return 1
    for module, w in (("QtWidgets", 12), ("QtGui", 8), ("QtCore", 6), ("QtDBus", 8), ("QtTest", 10)):
        if "/" + module + "/" in key:
            return w
    return 4


def choose_sets(closures):
    """A few sets of library headers, each a subset of what many files include, picked greedily."""
    keys = sorted({k for c in closures for k in c})
    bit = {k: 1 << i for i, k in enumerate(keys)}
    weights = {b: weight(k) for k, b in bit.items()}

    def mask(keys_):
        m = 0
        for k in keys_:
            m |= bit[k]
        return m

    def cost(m):
        return sum(w for b, w in weights.items() if m & b)

    files = [mask(c) for c in closures]
    groups = {}
    for m in files:
        groups[m] = groups.get(m, 0) + 1
    distinct = [m for m in groups if m]
    # What files share: each file's set, what two files have in common, the slow library headers
    # alone and the slow part of each file's set.
    heavy = 0
    for k, b in bit.items():
        if weight(k) > 1:
            heavy |= b
    candidates = set(distinct) | {b for b in bit.values() if b & heavy} | {m & heavy for m in distinct}
    candidates.discard(0)
    for i, a in enumerate(distinct):
        for b in distinct[i + 1:]:
            if a & b:
                candidates.add(a & b)
    candidates = [(m, cost(m)) for m in candidates]
    best = {m: 0 for m in groups}  # saving per distinct closure with the sets chosen so far
    chosen = []
    for _ in range(MAX_SETS):
        top, top_gain = None, 0
        for m, c in candidates:
            gain = sum(n * (c - best[g]) for g, n in groups.items() if c > best[g] and m & ~g == 0)
            if gain > top_gain:
                top, top_gain = (m, c), gain
        if top is None or top_gain < MIN_GAIN * top[1]:
            break
        chosen.append(top[0])
        for g in groups:
            if top[1] > best[g] and top[0] & ~g == 0:
                best[g] = top[1]
    return [[k for k in keys if m & bit[k]] for m in chosen], files, mask


def compile_one(cxx, flags_file, paths, pch, log):
    unit = "".join('#include "%s"\n' % os.path.abspath(p) for p in paths)
    command = [cxx, "-x", "c++", "-fsyntax-only", "@" + flags_file]
    if pch:
        command += ["-include-pch", pch]
    with open(log, "w") as out:
        done = subprocess.run(command + ["-"], input=unit.encode(), stdout=out, stderr=subprocess.STDOUT)
    return done.returncode == 0


def choose_groups(graph, files, set_of):
    """Files parsed one after another in one translation unit: each includes the one before it,
    and all are parsed after the same precompiled set (`set_of` gives each file's best)."""
    index = {os.path.abspath(f): i for i, f in enumerate(files)}

    def value(path):
        # What the next file of the group no longer parses itself.
        return sum(weight(k) for k in graph.library_closure(path)) + OWN_WEIGHT * (
            1 + len(graph.ours_closure(path)))

    links = []  # (saving, earlier file, later file)
    for i, f in enumerate(files):
        path = os.path.abspath(f)
        if not graph.includes_first[path]:
            continue
        for o in graph.ours_closure(path):
            if (o in index and o != path and graph.can_lead(o) and path not in graph.ours_closure(o)
                    and set_of[index[o]] == set_of[i]):
                links.append((value(o), o, index[o], i))
    before, after = {}, {}
    for _, _, a, b in sorted(links, reverse=True):
        if a not in after and b not in before:
            after[a], before[b] = b, a
    groups = []
    for i in range(len(files)):
        if i in before:
            continue
        group = [i]
        while group[-1] in after:
            group.append(after[group[-1]])
        groups.append(group)
    return groups


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("compile_commands")
    parser.add_argument("roots", nargs="+")
    parser.add_argument("--cxx", default="clang++")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--mode", choices=("headers", "sources"), default="headers")
    args = parser.parse_args()

    flags, sources, include_dirs = read_flags(args.compile_commands, args.roots)
    files = []
    for top in args.roots:
        for base, _, names in os.walk(top):
            files += [os.path.join(base, n) for n in names if n.endswith(".h")]
    if args.mode == "sources":
        files += sources
    files.sort()

    graph = IncludeGraph(args.roots, include_dirs)
    closures = [graph.library_closure(f) for f in files]
    sets, masks, mask = choose_sets(closures)
    costs = [sum(weight(k) for k in s) for s in sets]

    def best_set(i):
        if not graph.includes_first[os.path.abspath(files[i])]:
            return None
        fits = [(c, n) for n, (s, c) in enumerate(zip(sets, costs)) if mask(s) & ~masks[i] == 0]
        return max(fits)[1] if fits else None

    set_of = [best_set(i) for i in range(len(files))]
    groups = choose_groups(graph, files, set_of)

    work = tempfile.mkdtemp(prefix="check-includes-")
    flags_file = os.path.join(work, "flags")
    with open(flags_file, "w") as f:
        f.write(" ".join(shlex.quote(x) for x in flags) + "\n")

    def build_set(n):
        header = os.path.join(work, "set%d.h" % n)
        with open(header, "w") as f:
            for key in sets[n]:
                f.write("#include <%s>\n" % graph.spelling[key])
        pch = header + ".pch"
        done = subprocess.run([args.cxx, "-x", "c++-header", "@" + flags_file, header, "-o", pch],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # A set that does not build is only left out: its files are parsed without one.
        return pch if done.returncode == 0 else None

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        built = list(pool.map(build_set, range(len(sets))))

        def pch_of(i):
            return built[set_of[i]] if set_of[i] is not None else None

        def check(g):
            pch = pch_of(groups[g][0])
            log = os.path.join(work, "%d.log" % g)
            if compile_one(args.cxx, flags_file, [files[i] for i in groups[g]], pch, log):
                return [(True, pch, log)] * len(groups[g])
            if len(groups[g]) == 1:
                return [(False, pch, log)]
            # Which file failed: each alone, after its own set.
            alone = []
            for i in groups[g]:
                pch = pch_of(i)
                log = os.path.join(work, "%d.%d.log" % (g, i))
                alone.append((compile_one(args.cxx, flags_file, [files[i]], pch, log), pch, log))
            return alone

        # The longest groups first, so that none is left running alone at the end.
        order = sorted(range(len(groups)), key=lambda g: -len(groups[g]))
        results = [None] * len(files)
        for g, res in zip(order, pool.map(check, order)):
            for i, r in zip(groups[g], res):
                results[i] = r

    failed = 0
    for path, (ok, pch, log) in zip(files, results):
        if ok:
            continue
        failed += 1
        print("%s does not stand on its own includes:" % path)
        with open(log) as f:
            print("".join(f.readlines()[:20]), end="")
    used = sum(1 for _, pch, _ in results if pch)
    shutil.rmtree(work, ignore_errors=True)
    if failed:
        return 1
    print("Every file of %d stands on its own includes (%s; %d parsed after one of %d precompiled sets "
          "of library headers they include; %d after another file they include, in one parse)." % (
              len(files), args.mode, used, len([b for b in built if b]), len(files) - len(groups)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
