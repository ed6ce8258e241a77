#!/usr/bin/env python3
"""Checks the include graph of the source tree.

Usage: tools/check_include_graph.py [tree]   (default: the tree this script is in)

Every `#include "name"` of a .h/.cpp under the tree is resolved the way the
build resolves it: first beside the including file, then through the include
folders of its tree (a file name is unique inside one program, kit or library
tree; where two trees hold the same name, the includer's own tree wins).

Reports, and exits with status 1 when it finds any:
  - a loop of headers including each other;
  - an include from a lower layer to a higher one (support < tesslib < kits <
    programs), or from one program or kit into another (kits/common serves
    every kit; the library's windowed message variants include their kit);
  - a kit header included by an engine (the engine folders listed below).
Test, benchmark and fuzz sources are not checked (they may include across
layers); build folders are skipped.
"""
import os
import re
import sys
from collections import defaultdict

TREE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))

LAYERS = {"support": 0, "tesslib": 1, "kits": 2}
PROGRAMS = {"pravon", "plotvue", "fourier", "kovrep", "sxredux", "dikhot", "gvalenzo"}
# Folders whose sources make up an engine: no kit header may reach them.
ENGINE_DIRS = [
    "pravon/core", "pravon/run", "pravon/input", "pravon/setup", "pravon/calc",
    "pravon/magnetic", "pravon/lsq", "pravon/output", "dikhot/core",
]
# The library's windowed message variants: each its own library, linked only
# with its kit (the link-time choice of io_messages), so they may include it.
KIT_VARIANTS = {"tesslib/TSLB_io_messrw.cpp", "tesslib/TSLB_io_messwin.cpp"}
# What every kit shares.
KIT_COMMON = "kits/common"
SKIP_DIRS = {".git", "tests", "bench", "fuzz", "tools", "examples"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def unit_of(rel):
    """(layer, unit): the layer number and the program, kit or library the file belongs to."""
    parts = rel.split("/")
    top = parts[0]
    if top in LAYERS:
        if top == "kits" and len(parts) > 2:
            return LAYERS[top], "kits/" + parts[1]
        return LAYERS[top], top
    if top in PROGRAMS:
        return 3, top
    return None, None


def sources():
    for root, dirs, files in os.walk(TREE):
        rel_root = os.path.relpath(root, TREE)
        dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith("build")]
        for f in files:
            if f.endswith((".h", ".cpp")):
                yield os.path.normpath(os.path.join(rel_root, f))


def main():
    files = sorted(sources())
    by_name = defaultdict(list)
    for f in files:
        by_name[os.path.basename(f)].append(f)

    def resolve(includer, name):
        beside = os.path.normpath(os.path.join(os.path.dirname(includer), name))
        if beside in by_name.get(os.path.basename(name), []):
            return beside
        found = [f for f in by_name.get(os.path.basename(name), []) if f.endswith(name)]
        if not found:
            return None  # a system or outside header
        _, own = unit_of(includer)
        mine = [f for f in found if unit_of(f)[1] == own]
        return (mine or found)[0]

    graph = {}
    problems = []
    for f in files:
        with open(os.path.join(TREE, f), encoding="utf-8", errors="replace") as fh:
            names = INCLUDE.findall(fh.read())
        layer, unit = unit_of(f)
        targets = []
        for n in names:
            t = resolve(f, n)
            if t is None:
                continue
            targets.append(t)
            t_layer, t_unit = unit_of(t)
            if layer is None or t_layer is None:
                continue
            if f in KIT_VARIANTS and t_layer == 2:
                continue
            if t_layer > layer:
                problems.append(f"layer: {f} includes {t} (a higher layer)")
            elif t_layer == layer and layer >= 2 and t_unit != unit and t_unit != KIT_COMMON:
                problems.append(f"across: {f} includes {t} (another {'kit' if layer == 2 else 'program'})")
            if t_layer == 2 and any(f.startswith(d + "/") for d in ENGINE_DIRS):
                problems.append(f"engine: {f} includes the kit header {t}")
        graph[f] = targets

    # Loops: strongly connected components of more than one file (or a file including itself).
    index, low, on_stack, stack, loops = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        # Iterative Tarjan, so deep include chains do not hit the recursion limit.
        work = [(v, iter(graph.get(v, ())))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        while work:
            node, it = work[-1]
            advanced = False
            for w in it:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, iter(graph.get(w, ()))))
                    advanced = True
                    break
                if w in on_stack:
                    low[node] = min(low[node], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                comp = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    comp.append(w)
                    if w == node:
                        break
                if len(comp) > 1 or node in graph.get(node, ()):
                    loops.append(sorted(comp))

    for v in graph:
        if v not in index:
            visit(v)
    for comp in loops:
        problems.append("loop: " + " -> ".join(comp))

    for p in problems:
        print(p)
    print(f"{len(files)} sources, {sum(len(t) for t in graph.values())} includes checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
