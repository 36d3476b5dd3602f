#!/usr/bin/env python3
"""Which source folder includes which.

Reads every #include "folder/file" of the sources under src/ and prints, for each folder, the
folders it includes. With --allowed FILE, checks the graph against a table of the folders each
folder may include (lines "folder: other other ..."; "#" starts a comment) and fails, naming the
file and line, on any include the table does not allow, and on any folder it does not list.

A folder is the first part of a path under src/ (online/clients is part of online); the sound
synthesis in assets/sound is the folder "sound".
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    return path.split("/", 1)[0]


def read_graph(root):
    """(graph, where): graph maps folder -> set of folders it includes; where maps (from, to) to
    the first file:line that makes that edge."""
    graph, where = {}, {}
    src = os.path.join(root, "src")
    for dirpath, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".cpp", ".hpp", ".inl", ".in")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, src)
            here = folder_of(rel)
            graph.setdefault(here, set())
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or "/" not in m.group(1):
                        continue  # a file beside this one
                    there = folder_of(m.group(1))
                    if there == here:
                        continue
                    graph[here].add(there)
                    where.setdefault((here, there), f"src/{rel}:{number}")
    return graph, where


def read_allowed(path):
    allowed = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            name, _, rest = line.partition(":")
            allowed[name.strip()] = set(rest.split())
    return allowed


def cycles(graph):
    """Pairs of folders that reach each other, each pair once."""
    reach = {}
    for start in graph:
        seen, todo = set(), list(graph[start])
        while todo:
            n = todo.pop()
            if n in seen:
                continue
            seen.add(n)
            todo.extend(graph.get(n, ()))
        reach[start] = seen
    return sorted({tuple(sorted((a, b))) for a in graph for b in reach[a] if a != b and a in reach.get(b, ())})


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--allowed", help="table of the folders each folder may include")
    args = parser.parse_args()
    graph, where = read_graph(args.root)
    for here in sorted(graph):
        print(f"{here:<11} includes {' '.join(sorted(graph[here])) or '-'}")
    loops = cycles(graph)
    for a, b in loops:
        print(f"cycle: {a} <-> {b} ({where.get((a, b)) or 'through others'}; "
              f"{where.get((b, a)) or 'through others'})")
    if not args.allowed:
        return 0
    allowed = read_allowed(args.allowed)
    bad = 0
    for here in sorted(graph):
        if here not in allowed:
            print(f"error: folder {here} is not in {args.allowed}", file=sys.stderr)
            bad += 1
            continue
        for there in sorted(graph[here] - allowed[here]):
            print(f"error: {where[(here, there)]}: {here} may not include {there}", file=sys.stderr)
            bad += 1
    if loops:
        print(f"error: {len(loops)} folder cycle(s)", file=sys.stderr)
        bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
