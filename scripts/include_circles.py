#!/usr/bin/env python3
"""Lists include circles between the files of a source folder (default src/gui): groups of files whose
headers reach each other through #include "..." lines. Exits 1 when there is one."""
import os
import re
import sys

INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def graph(src, folder):
    edges = {}
    for d, _, files in os.walk(os.path.join(src, folder)):
        for f in files:
            path = os.path.join(d, f)
            own = os.path.splitext(os.path.relpath(path, src))[0]  # a header and its .cpp are one node
            with open(path, encoding="utf-8", errors="replace") as text:
                for line in text:
                    m = INCLUDE.match(line)
                    if m and m.group(1).startswith(folder + "/"):
                        other = os.path.splitext(m.group(1))[0]
                        if other != own:
                            edges.setdefault(own, set()).add(other)
    return edges


def circles(edges):
    # Tarjan's strongly connected components, without recursion.
    index, low, on, stack, found, counter = {}, {}, set(), [], [], 0
    for root in sorted(edges):
        if root in index:
            continue
        work = [(root, iter(sorted(edges.get(root, ()))))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on.add(root)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                elif child in on:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    found.append(sorted(group))
    return found


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "gui"
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    found = circles(graph(src, folder))
    for group in found:
        print("include circle: " + " <-> ".join(group))
    if not found:
        print("no include circles under src/" + folder)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
