#!/usr/bin/python3
# Prints what a screen reader finds of one program through AT-SPI: one line per object, indented by
# its depth, "role<TAB>name". Nothing when the program is not (yet) on the accessibility bus.
#   atspi-tree.py PROGRAM_NAME
import sys

import pyatspi


def walk(node, depth, out):
    if node is None or depth > 12:
        return
    try:
        role = node.getRoleName()
        name = node.name or ""
        count = node.childCount
    except Exception:
        return
    out.append("  " * depth + role + "\t" + name)
    for i in range(min(count, 200)):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        walk(child, depth + 1, out)


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    out = []
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == sys.argv[1]:
            walk(app, 0, out)
    print("\n".join(out))


main()
