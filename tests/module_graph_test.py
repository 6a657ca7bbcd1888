#!/usr/bin/env python3
"""The module structure of src/: no include cycle between modules, and each folder a layer.

A module is a file path without its extension (rules/position.h and rules/position.cpp are the
module "rules/position"); its folder is its layer. The test reads every `#include "..."` line,
builds the graph of modules, and fails
- on any cycle between modules, printing it;
- on an include of a module outside the folders its layer may include (LAYERS): the position and
  move rules at the bottom, what the searches share above them, the two searches (neither reaching
  into the other) and the learning tools above that, the front ends at the top;
- on a source file outside the layer folders, or an include that names no folder;
- on an include of the process's game position (rules/game_position) from the rules, the shared
  layer or the playing search: those work on the position they are handed, so that several searches
  run at once.

Before the real tree it checks itself on small fixtures, so that a checker that sees nothing
cannot pass.

Usage: module_graph_test.py [--src DIR]
"""
import argparse
import os
import re
import sys

# Layer -> the layers its modules may include (besides their own).
# The rules at the bottom; above them what both searches share but the rules do not need (limits,
# listener, clock, table memory); the two searches side by side, neither using the other; the
# learning tools over both; the front ends at the top.
LAYERS = {
    "rules": set(),
    "common": {"rules"},
    "classic": {"common", "rules"},
    "play": {"common", "rules"},
    "learn": {"classic", "common", "play", "rules"},
    "front": {"classic", "common", "learn", "play", "rules"},
}
# The process's one game position, and the layers that may work on it by name.
GAME_POSITION = "rules/game_position"
GAME_POSITION_USERS = {"classic", "learn", "front"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def module_of(path):
    """The module of a file path relative to src/."""
    return os.path.splitext(path)[0].replace(os.sep, "/")


def layer_of(module):
    """The folder (layer) of a module, or None when it has none."""
    return module.split("/")[0] if "/" in module else None


def read_graph(files):
    """Module -> set of modules it includes, from {path relative to src/: text}."""
    graph = {}
    for name, text in files.items():
        module = module_of(name)
        edges = graph.setdefault(module, set())
        for line in text.splitlines():
            match = INCLUDE.match(line)
            if match:
                target = module_of(match.group(1))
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


def layer_faults(graph):
    """Every include that leaves what its module's layer may include, as lines of text."""
    found = []
    for module in sorted(graph):
        layer = layer_of(module)
        if layer not in LAYERS:
            found.append(f"module {module} is in no layer folder ({', '.join(sorted(LAYERS))})")
            continue
        for target in sorted(graph[module]):
            target_layer = layer_of(target)
            if target_layer != layer and target_layer not in LAYERS[layer]:
                found.append(f"{layer} module {module} includes {target}")
            elif target == GAME_POSITION and layer not in GAME_POSITION_USERS:
                found.append(f"{layer} module {module} includes the game position {target}")
    return found


def problems(files):
    """Every structural fault of a tree, as lines of text."""
    graph = read_graph(files)
    found = []
    cycle = find_cycle(graph)
    if cycle:
        found.append("include cycle: " + " -> ".join(cycle))
    found += layer_faults(graph)
    return found


def self_check():
    """The checker must see a cycle, a rules module that includes the search or the shared layer, a
    file outside the layers and the playing search reaching into the classic one."""
    cyclic = {"rules/a.h": '#include "rules/b.h"\n', "rules/b.cpp": '#include "rules/a.h"\n'}
    upward = {"rules/position.cpp": '#include "rules/position.h"\n#include "classic/search.h"\n',
              "classic/search.h": ""}
    loose = {"helper.h": ""}
    sideways = {"play/search.cpp": '#include "classic/eval.h"\n', "classic/eval.h": ""}
    below_shared = {"rules/fen.cpp": '#include "common/clock.h"\n', "common/clock.h": ""}
    assert any("cycle" in p for p in problems(cyclic)), "the checker misses a cycle"
    assert any("includes classic/search" in p for p in problems(upward)), "the checker misses an upward include"
    assert any("no layer" in p for p in problems(loose)), "the checker misses a file outside the layers"
    assert any("includes classic/eval" in p for p in problems(sideways)), "the checker lets one search use the other"
    assert any("includes common/clock" in p for p in problems(below_shared)), "the checker lets the rules use the shared layer"
    for module in ("play/search.cpp", "rules/makemove.cpp", "common/clock.cpp"):
        named = {module: '#include "rules/game_position.h"\n', "rules/game_position.h": ""}
        assert any("the game position" in p for p in problems(named)), \
            f"the checker lets {module} use the game position"
    clean = {"rules/position.h": '#include "rules/types.h"\n', "rules/types.h": "",
             "front/uci.cpp": '#include "classic/search.h"\n', "classic/search.h": '#include "rules/game_position.h"\n',
             "rules/game_position.h": '#include "rules/position.h"\n'}
    assert problems(clean) == [], "the checker flags a clean tree"


def read_tree(src):
    """{path relative to src/: text} of every header and source file under src."""
    files = {}
    for folder, _, names in os.walk(src):
        for name in names:
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    files[os.path.relpath(path, src)] = f.read()
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src"))
    args = parser.parse_args()
    self_check()
    files = read_tree(args.src)
    found = problems(files)
    for line in found:
        print(line)
    if found:
        return 1
    print("%d modules, no include cycle, every include within its layer's reach" % len(read_graph(files)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
