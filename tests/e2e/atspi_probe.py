#!/usr/bin/python3
"""Reads a running program through AT-SPI, as a screen reader does.

    atspi_probe.py wait APP SECONDS         until APP shows a window on the accessibility bus
    atspi_probe.py tabs APP                 the page tabs: one line "name<TAB>selected|-<TAB>showing|-"
    atspi_probe.py buttons APP              the names of the tab strip's buttons, one a line
    atspi_probe.py editor APP               the name of the focused editor (text role)
    atspi_probe.py select APP TITLE         the tab's first action (as a click on it)
    atspi_probe.py action APP ROLE NAME     the first action of the first showing ROLE named NAME
    atspi_probe.py tree APP [WINDOW]        the whole tree, one line per object
    atspi_probe.py unnamed APP [WINDOW]     the controls without a name; exit 1 when there are any

APP is the application's name on the bus (Notavo); WINDOW limits the walk to the top-level
window of that title. Exit status 2: the program is not on the bus or the object is missing.
"""
import sys
import time

import pyatspi

# A screen reader announces these by their names; without one, only "button" or "edit".
NAMED_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_SLIDER, pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TREE,
    pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_PAGE_TAB_LIST, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM,
    pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_MENU, pyatspi.ROLE_PROGRESS_BAR,
    pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_NOTIFICATION,
}
# Their children are data (rows, cells, items), named by their text.
DATA_ROLES = {
    pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE,
    pyatspi.ROLE_TABLE, pyatspi.ROLE_COMBO_BOX,
}
# Parts of other controls that screen readers do not name.
UNNAMED_ROLES = {pyatspi.ROLE_SCROLL_BAR, pyatspi.ROLE_SEPARATOR}


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == name:
            return app
    return None


def windows(app, title=None):
    return [w for w in app if w is not None and (title is None or w.name == title)]


def walk(node, depth=0, into_data=True):
    yield node, depth
    if not into_data and node.getRole() in DATA_ROLES:
        return
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1, into_data)


def states(node):
    s = node.getState()
    return {"selected": s.contains(pyatspi.STATE_SELECTED),
            "showing": s.contains(pyatspi.STATE_SHOWING),
            "focused": s.contains(pyatspi.STATE_FOCUSED),
            "focusable": s.contains(pyatspi.STATE_FOCUSABLE)}


def tab_list(app):
    for window in windows(app):
        for node, _ in walk(window, into_data=False):
            if node.getRole() == pyatspi.ROLE_PAGE_TAB_LIST and node.name == "页面":
                return node
    return None


def need(thing, what):
    if thing is None:
        print("atspi_probe: %s not found" % what, file=sys.stderr)
        sys.exit(2)
    return thing


def describe(node):
    return "%s '%s'" % (node.getRoleName(), node.name)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    command, app_name = argv[1], argv[2]

    if command == "wait":
        deadline = time.monotonic() + float(argv[3])
        while time.monotonic() < deadline:
            try:
                app = find_app(app_name)
                if app is not None and app.childCount > 0:
                    return 0
            except Exception:  # the bus or the program still starting
                pass
            time.sleep(0.2)
        return 2

    app = need(find_app(app_name), "the program " + app_name)
    if command == "tabs":
        tabs = need(tab_list(app), "the page tab list")
        for tab in tabs:
            if tab.getRole() == pyatspi.ROLE_PAGE_TAB:
                s = states(tab)
                print("%s\t%s\t%s" % (tab.name, "selected" if s["selected"] else "-",
                                      "showing" if s["showing"] else "-"))
        return 0
    if command == "buttons":
        tabs = need(tab_list(app), "the page tab list")
        for child in tabs:
            if child.getRole() == pyatspi.ROLE_PUSH_BUTTON:
                print(child.name)
        return 0
    if command == "editor":
        for window in windows(app):
            for node, _ in walk(window, into_data=False):
                if node.getRole() == pyatspi.ROLE_TEXT and states(node)["focused"]:
                    print(node.name)
                    return 0
        return need(None, "a focused editor")
    if command == "select":
        tabs = need(tab_list(app), "the page tab list")
        for tab in tabs:
            if tab.getRole() == pyatspi.ROLE_PAGE_TAB and tab.name == argv[3]:
                tab.queryAction().doAction(0)
                return 0
        return need(None, "the tab " + argv[3])
    if command == "action":
        role, name = argv[3], argv[4]
        for window in windows(app):
            for node, _ in walk(window, into_data=False):
                if node.getRoleName() == role and node.name == name:
                    node.queryAction().doAction(0)
                    return 0
        return need(None, "%s '%s'" % (role, name))
    if command in ("tree", "unnamed"):
        title = argv[3] if len(argv) > 3 else None
        found = need(windows(app, title) or None, "the window " + str(title))
        unnamed = 0
        for window in found:
            for node, depth in walk(window, into_data=command == "tree"):
                role = node.getRole()
                if command == "tree":
                    s = states(node)
                    flags = "".join(k[0] for k in ("selected", "showing", "focused") if s[k])
                    print("%s%s [%s]" % ("  " * depth, describe(node), flags))
                    continue
                if role in UNNAMED_ROLES or node.name.strip():
                    continue
                if role in NAMED_ROLES or states(node)["focusable"]:
                    unnamed += 1
                    parent = node.parent
                    print("unnamed: %s in %s" % (describe(node),
                                                 describe(parent) if parent else "-"))
        return 1 if unnamed else 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
