#!/usr/bin/env python3
"""Include cycles between the program's own units.

A unit is a header and its source file (ui/label.h with ui/label.cpp). Unit A
depends on unit B when a file of A includes B's header. Every group of units
that depend on each other round a cycle is printed with the includes that
close it, and the exit status is 1 when there is one.

    python3 scripts/include_cycles.py [folder ...]    (default: core ui app)
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def units(root, folders):
    """Map each unit (path without extension) to the units its files include."""
    deps = {}
    for folder in folders:
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                unit = os.path.splitext(os.path.relpath(path, root))[0]
                with open(path, encoding="utf-8") as f:
                    included = INCLUDE.findall(f.read())
                found = deps.setdefault(unit, {})
                for header in included:
                    target = os.path.splitext(header)[0]
                    if target != unit:
                        found.setdefault(target, []).append(os.path.relpath(path, root) + " -> " + header)
    return deps


def cycles(deps):
    """Strongly connected groups of more than one unit (Tarjan)."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in deps.get(v, {}):
            if w not in deps:
                continue
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(deps):
        if v not in index:
            visit(v)
    return groups


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folders = sys.argv[1:] or ["core", "ui", "app"]
    deps = units(root, folders)
    groups = cycles(deps)
    for group in groups:
        print("cycle: " + " <-> ".join(group))
        for unit in group:
            for target, lines in sorted(deps[unit].items()):
                if target in group:
                    for line in lines:
                        print("    " + line)
    if not groups:
        print("no include cycles in " + ", ".join(folders))
    return 1 if groups else 0


if __name__ == "__main__":
    sys.exit(main())
