#!/usr/bin/python3
"""Reads Fernlark's accessible tree the way a screen reader does (pyatspi on
the accessibility bus of DBUS_SESSION_BUS_ADDRESS) and acts on it.

  atspi_reader.py registry               succeeds once the registry answers
  atspi_reader.py dump                   one line per object:
                                         depth role [name] {states} (description) =value/min..max/step
  atspi_reader.py do ROLE NAME           the default action of the first such object
  atspi_reader.py set ROLE NAME VALUE    the Value interface's current value
  atspi_reader.py extents ROLE NAME      its extents on the screen: x y width height
  atspi_reader.py focus SECONDS          after "ready", every focus event for SECONDS:
                                         role [name] for each
Exit status 3 when Fernlark is not among the applications, 4 when the
object is not found.
"""
import sys
import time

import pyatspi
from gi.repository import GLib

STATES = {
    pyatspi.STATE_CHECKED: "checked", pyatspi.STATE_SELECTED: "selected",
    pyatspi.STATE_ENABLED: "enabled", pyatspi.STATE_SENSITIVE: "sensitive",
    pyatspi.STATE_FOCUSABLE: "focusable", pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_EDITABLE: "editable", pyatspi.STATE_SHOWING: "showing",
    pyatspi.STATE_ACTIVE: "active", pyatspi.STATE_CHECKABLE: "checkable",
}


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(100):
        for app in desktop:
            if app is not None and app.name == "Fernlark":
                return app
        time.sleep(0.1)
    sys.exit(3)


def states(acc):
    have = acc.getState()
    return ",".join(name for state, name in sorted(STATES.items()) if have.contains(state))


def walk(acc, depth=0):
    yield depth, acc
    for child in acc:
        if child is not None:
            yield from walk(child, depth + 1)


def line(depth, acc):
    text = "%d %s [%s] {%s}" % (depth, acc.getRoleName(), acc.name, states(acc))
    if acc.description:
        text += " (%s)" % acc.description
    try:
        value = acc.queryValue()
        text += " =%g/%g..%g/%g" % (value.currentValue, value.minimumValue, value.maximumValue, value.minimumIncrement)
    except NotImplementedError:
        pass
    if acc.getRoleName() in ("entry", "combo box"):
        try:
            text += " text='%s'" % acc.queryText().getText(0, -1)
        except NotImplementedError:
            pass
    return text


def find(app, role, name):
    for _, acc in walk(app):
        if acc.getRoleName() == role and acc.name == name:
            return acc
    sys.exit(4)


def main():
    command = sys.argv[1]
    if command == "registry":
        print(pyatspi.Registry.getDesktop(0).childCount)
        return
    app = application()
    if command == "dump":
        for depth, acc in walk(app):
            print(line(depth, acc))
    elif command == "do":
        acc = find(app, sys.argv[2], sys.argv[3])
        print("done" if acc.queryAction().doAction(0) else "refused")
    elif command == "set":
        acc = find(app, sys.argv[2], sys.argv[3])
        acc.queryValue().currentValue = float(sys.argv[4])
        print("set")
    elif command == "extents":
        acc = find(app, sys.argv[2], sys.argv[3])
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print("%d %d %d %d" % (e.x, e.y, e.width, e.height))
    elif command == "focus":
        seconds = float(sys.argv[2])

        def on_focus(event):
            if event.detail1 == 1:
                print("%s [%s]" % (event.source.getRoleName(), event.source.name), flush=True)

        pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
        GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
        GLib.idle_add(lambda: print("ready", flush=True) and False)
        pyatspi.Registry.start()


if __name__ == "__main__":
    main()
