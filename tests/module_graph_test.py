#!/usr/bin/env python3
"""The module structure of src/: no include cycle between modules, and the board at the bottom.

A module is a file stem (position.h and position.cpp are the module "position"). The test reads
every `#include "..."` line, builds the graph of modules, and fails
- on any cycle between modules, printing it;
- on a board module that includes, directly or through others, any module outside the board:
  the position and move rules sit below move ordering, the search, notation and the front ends.

Before the real tree it checks itself on two small fixtures, so that a checker that sees
nothing cannot pass.

Usage: module_graph_test.py [--src DIR]
"""
import argparse
import os
import re
import sys

# The board: geometry and encodings, square sets, keys, the position, attack detection, make and take
# back, legality without making.
BOARD_MODULES = {"types", "chars", "geometry", "squaresets", "keys", "position", "attacks", "makemove", "legality"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_graph(files):
    """Module -> set of modules it includes, from {file name: text}."""
    graph = {}
    for name, text in files.items():
        module = os.path.splitext(name)[0]
        edges = graph.setdefault(module, set())
        for line in text.splitlines():
            match = INCLUDE.match(line)
            if match:
                target = os.path.splitext(os.path.basename(match.group(1)))[0]
                if target != module:
                    edges.add(target)
    for targets in list(graph.values()):
        for t in targets:
            graph.setdefault(t, set())
    return graph


def find_cycle(graph):
    """One cycle as a list of modules (first == last), or None."""
    state = {}
    stack = []

    def visit(m):
        state[m] = "open"
        stack.append(m)
        for t in sorted(graph[m]):
            if state.get(t) == "open":
                return stack[stack.index(t):] + [t]
            if t not in state:
                found = visit(t)
                if found:
                    return found
        stack.pop()
        state[m] = "done"
        return None

    for m in sorted(graph):
        if m not in state:
            found = visit(m)
            if found:
                return found
    return None


def board_escapes(graph):
    """(board module, chain of includes) for every board module that reaches a module outside the board."""
    escapes = []
    for start in sorted(BOARD_MODULES & set(graph)):
        seen = {start: None}
        queue = [start]
        while queue:
            m = queue.pop(0)
            for t in sorted(graph[m]):
                if t in seen:
                    continue
                seen[t] = m
                if t not in BOARD_MODULES:
                    chain = [t]
                    while seen[chain[-1]] is not None:
                        chain.append(seen[chain[-1]])
                    escapes.append((start, list(reversed(chain))))
                    queue = []
                    break
                queue.append(t)
    return escapes


def problems(files):
    """Every structural fault of a tree, as lines of text."""
    graph = read_graph(files)
    found = []
    cycle = find_cycle(graph)
    if cycle:
        found.append("include cycle: " + " -> ".join(cycle))
    for start, chain in board_escapes(graph):
        found.append("board module %s reaches %s: %s" % (start, chain[-1], " -> ".join(chain)))
    return found


def self_check():
    """The checker must see a cycle and a board module that includes the search."""
    cyclic = {"a.h": '#include "b.h"\n', "b.cpp": '#include "a.h"\n'}
    upward = {"position.cpp": '#include "position.h"\n#include "helper.h"\n', "helper.h": '#include "search.h"\n'}
    assert any("cycle" in p for p in problems(cyclic)), "the checker misses a cycle"
    assert any("reaches helper" in p for p in problems(upward)), "the checker misses a board module leaving the board"
    assert problems({"position.h": '#include "types.h"\n', "types.h": ""}) == [], "the checker flags a clean tree"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src"))
    args = parser.parse_args()
    self_check()
    files = {}
    for name in sorted(os.listdir(args.src)):
        if name.endswith((".h", ".cpp")):
            with open(os.path.join(args.src, name), encoding="utf-8") as f:
                files[name] = f.read()
    found = problems(files)
    for line in found:
        print(line)
    if found:
        return 1
    print("%d modules, no include cycle, the board includes only the board" % len(read_graph(files)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
