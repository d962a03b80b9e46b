#!/usr/bin/env python3
"""Fails when modules of src/ include each other in a circle.

A module is a header and its source file (Foo.h + Foo.cpp). Module A depends on module B when
either file of A includes B's header. A circle (A -> B -> ... -> A) means neither can be
understood, tested or changed without the other; the script prints each circle it finds.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def modules(src):
    """Maps a module name ("gui/notes/MainFrm") to the files that make it up."""
    found = {}
    for folder, _, files in os.walk(src):
        for name in files:
            stem, ext = os.path.splitext(name)
            if ext not in ('.h', '.cpp'):
                continue
            rel = os.path.relpath(os.path.join(folder, stem), src)
            found.setdefault(rel, []).append(os.path.join(folder, name))
    return found


def graph(src):
    mods = modules(src)
    edges = {}
    for mod, files in mods.items():
        deps = set()
        for path in files:
            with open(path, encoding='utf-8', errors='replace') as f:
                for inc in INCLUDE.findall(f.read()):
                    stem = os.path.splitext(inc)[0]
                    if stem in mods and stem != mod:
                        deps.add(stem)
        edges[mod] = sorted(deps)
    return edges


def cycles(edges):
    """Strongly connected components with more than one module (Tarjan, iterative)."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = 0
    for root in sorted(edges):
        if root in index:
            continue
        work = [(root, 0)]
        while work:
            node, i = work.pop()
            if i == 0:
                index[node] = low[node] = counter
                counter += 1
                stack.append(node)
                on_stack.add(node)
            recurse = False
            deps = edges[node]
            while i < len(deps):
                nxt = deps[i]
                i += 1
                if nxt not in index:
                    work.append((node, i))
                    work.append((nxt, 0))
                    recurse = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if recurse:
                continue
            if low[node] == index[node]:
                component = []
                while True:
                    top = stack.pop()
                    on_stack.discard(top)
                    component.append(top)
                    if top == node:
                        break
                if len(component) > 1:
                    result.append(sorted(component))
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
    return result


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    src = os.path.join(root, 'src')
    edges = graph(src)
    found = cycles(edges)
    for component in found:
        members = set(component)
        print('modules including each other: ' + ', '.join(component))
        for mod in component:
            inside = [d for d in edges[mod] if d in members]
            print('  %s -> %s' % (mod, ', '.join(inside)))
    if found:
        return 1
    print('include circles: none')
    return 0


if __name__ == '__main__':
    sys.exit(main())
