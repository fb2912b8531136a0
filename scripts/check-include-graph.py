#!/usr/bin/env python3
"""Fails when the folders of src include each other in a cycle, when a file outside the bars'
coordinator includes it, other than the places that make bars, or when one of the parts the
coordinator wires includes another: each part stands on their shared floor alone.

A folder is the directory a file stands in (src/Platform and src/Platform/Support are two), and it
includes another when one of its files has an `#include "..."` of a file of src in the other. Each
cycle found is named folder by folder ("UI/Bar/Actions → UI/Bar/Coordinator → UI/Bar/Actions") with
one include line behind each step.

--known FILE (- for the standard input) lists includes still tolerated while they are taken out, one "src/path -> Included/Path.h"
a line (# comments and blank lines skipped): they are left out of both rules, and one that no longer
occurs fails too, so that the list only shrinks.

--composer HEADER (of ROOT, repeatable) names a class that composes rooms of its own folder: the
headers it includes, each with its source file, and all they include in turn. No room may reach the
composer's header again through its includes, however long the chain, since every file that
includes the room would then parse the composer and all its rooms; a file in one folder with the
others, this knot is invisible to the folder rule. Facilities built on the composer (files it only
reaches from its own source) may include it.

usage: check-include-graph.py [--known FILE] [--top FOLDER] [--parts FOLDER...]
                              [--composer HEADER]... [--top-users PATH... --] [ROOT]
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def includes(root):
    """(file, line number, included path) of every include of a file of ROOT, by include path."""
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m and os.path.isfile(os.path.join(root, m.group(1))):
                        yield path, number, m.group(1)


def room_knots(root, edges, composer):
    """The rooms of `composer` (see --composer) that reach it, each as the chain of includes from
    the room to the composer's header."""
    def sibling(header):
        source = header[:-2] + ".cpp" if header.endswith(".h") else None
        return source if source and os.path.isfile(os.path.join(root, source)) else None

    def chain(start):
        """The shortest chain of includes from `start` to the composer, or None."""
        came_from, frontier = {start: None}, [start]
        while frontier:
            nxt_frontier = []
            for node in frontier:
                for nxt in edges.get(node, ()):
                    if nxt in came_from:
                        continue
                    came_from[nxt] = node
                    if nxt == composer:
                        path = [nxt]
                        while came_from[path[-1]] is not None:
                            path.append(came_from[path[-1]])
                        return list(reversed(path))
                    nxt_frontier.append(nxt)
            frontier = nxt_frontier
        return None

    rooms, frontier = set(), [composer]
    while frontier:
        node = frontier.pop()
        for nxt in edges.get(node, ()):
            if nxt == composer:
                continue
            for room in (nxt, sibling(nxt)):
                if room and room not in rooms:
                    rooms.add(room)
                    frontier.append(room)
    return [knot for knot in map(chain, sorted(rooms)) if knot]


def read_known(path):
    known = []
    with (sys.stdin if path == "-" else open(path, encoding="utf-8")) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                file, _, included = (part.strip() for part in line.partition("->"))
                known.append((file, included))
    return known


def strong_components(graph):
    """Tarjan's strongly connected components of more than one folder."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph.get(node, ())):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                component.append(top)
                if top == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def shortest_cycle(graph, component):
    """The shortest way from the component's first folder back to itself, inside the component."""
    start, inside = component[0], set(component)
    came_from, frontier = {start: None}, [start]
    while frontier:
        nxt_frontier = []
        for node in frontier:
            for nxt in sorted(graph[node]):
                if nxt == start:
                    path = [node]
                    while came_from[path[-1]] is not None:
                        path.append(came_from[path[-1]])
                    return list(reversed(path)) + [start]
                if nxt in inside and nxt not in came_from:
                    came_from[nxt] = node
                    nxt_frontier.append(nxt)
        frontier = nxt_frontier
    return [start]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--known")
    parser.add_argument("--top", default="UI/Bar/Coordinator")
    parser.add_argument("--top-users", nargs="*", default=[])
    parser.add_argument("--parts", nargs="*", default=[])
    parser.add_argument("--composer", action="append", default=[])
    parser.add_argument("root", nargs="?", default="src")
    args = parser.parse_args()
    known = read_known(args.known) if args.known else []
    known_set, seen = set(known), set()
    graph, example, errors, edges = {}, {}, [], {}
    top_dir = os.path.join(args.root, args.top) + "/"
    for path, number, included in includes(args.root):
        edges.setdefault(os.path.relpath(path, args.root), []).append(included)
        if (path, included) in known_set:
            seen.add((path, included))
            continue
        here = os.path.relpath(os.path.dirname(path), args.root)
        there = os.path.dirname(included)
        if here != there:
            graph.setdefault(here, set()).add(there)
            example.setdefault((here, there), f"{path}:{number} includes {included}")
        if (included.startswith(args.top + "/") and not path.startswith(top_dir)
                and not any(path.startswith(user) for user in args.top_users)):
            errors.append(f"{path}:{number} includes the coordinator: {included}")
        if here != there and here in args.parts and there in args.parts:
            errors.append(f"{path}:{number} includes another part of the bars: {included}")
    for composer in args.composer:
        if not os.path.isfile(os.path.join(args.root, composer)):
            errors.append(f"{composer}: no such composer header")
        for knot in room_knots(args.root, edges, composer):
            errors.append(f"{os.path.join(args.root, knot[0])} reaches its composer {composer}: "
                          + " → ".join(os.path.basename(step) for step in knot))
    for component in strong_components(graph):
        cycle = shortest_cycle(graph, component)
        errors.append("Folders include each other: " + " → ".join(cycle))
        errors += [f"  {example[step]}" for step in zip(cycle, cycle[1:])]
    errors += [f"{file} -> {included}: listed as known but no longer there; drop it from the list"
               for file, included in known if (file, included) not in seen]
    into_top = sum(1 for _, included in known if included.startswith(args.top + "/"))
    if known:
        print(f"Known includes still tolerated: {into_top} of the coordinator by its parts, "
              f"{len(known) - into_top} more closing folder cycles (the list only shrinks).")
    if errors:
        print("\n".join(errors))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
