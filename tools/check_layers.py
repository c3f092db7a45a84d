#!/usr/bin/env python3
"""Checks the include graph of the program's folders: no include from a lower layer to a higher one, and no
circle between folders (builtins/<area> count as folders of their own); within the folders of FILE_GRAPHS, no
circle between their units either (a header and its source file are one unit). Exits 1 and names every offence.
The build holds the same layers (cmake/layers.cmake): there a header of a layer that a library does not link is
not found at all."""
import os
import re
import sys

# Layers from the top; a folder may include its own layer's other folders (if no circle forms) and every
# layer below.
LAYERS = [["app"], ["shell"], ["exec"], ["builtins/text", "builtins/desktop", "builtins/screen", "builtins/excel"],
          ["expr"], ["runtime"], ["platform"]]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# Folders whose parts talk through narrow calls and signals: no unit includes one that includes it back.
FILE_GRAPHS = ["shell"]


def folder_of(path):
    parts = path.split("/")
    if parts[0] == "builtins" and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0]


def includes(root, path):
    """The includes of path (relative to root) that name a file of the tree, as paths relative to root."""
    found = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as handle:
        for line in handle:
            match = INCLUDE.match(line)
            if not match:
                continue
            for candidate in (match.group(1), os.path.join(os.path.dirname(path), match.group(1))):
                candidate = os.path.normpath(candidate)
                if os.path.isfile(os.path.join(root, candidate)):
                    found.append(candidate)
                    break
    return found


def unit_circles(root, folder):
    """The circles of includes between the units of folder, each as a sorted list of unit names."""
    edges = {}
    for base, _, files in os.walk(os.path.join(root, folder)):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(base, name), root)
            unit = os.path.splitext(path)[0]
            for target in includes(root, path):
                target_unit = os.path.splitext(target)[0]
                if target_unit != unit and folder_of(target) == folder:
                    edges.setdefault(unit, set()).add(target_unit)
    # Tarjan's strongly connected components: every component of more than one unit is a circle.
    index, low, stack, on_stack, circles = {}, {}, [], set(), []
    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in edges.get(node, ()):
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
                circles.append(sorted(component))
    for node in sorted(edges):
        if node not in index:
            visit(node)
    return circles


def main(root):
    edges, offences = {}, []
    for top in {f.split("/")[0] for f in RANK}:
        for base, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(base, name), root)
                source = folder_of(path)
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as handle:
                    for number, line in enumerate(handle, 1):
                        match = INCLUDE.match(line)
                        if not match or "/" not in match.group(1):
                            continue
                        target = folder_of(match.group(1))
                        if target not in RANK or target == source:
                            continue
                        edges.setdefault(source, set()).add(target)
                        if RANK[target] < RANK[source]:
                            offences.append(f"{path}:{number}: {source} includes the higher {target}")
    # Circles between folders of one layer (the ranks rule out every other circle).
    def reach(start, node, seen):
        for nxt in edges.get(node, ()):
            if nxt == start:
                return True
            if nxt not in seen:
                seen.add(nxt)
                if reach(start, nxt, seen):
                    return True
        return False
    for folder in sorted(edges):
        if reach(folder, folder, set()):
            offences.append(f"{folder} is part of a circle of includes")
    for folder in FILE_GRAPHS:
        for circle in unit_circles(root, folder):
            offences.append(f"{folder}: a circle of includes between {', '.join(circle)}")
    for offence in offences:
        print(offence)
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
