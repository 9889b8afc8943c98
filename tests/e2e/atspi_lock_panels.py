#!/usr/bin/python3
"""What a screen reader reads of the status bar's lock panels: prints
"CAPS=on NUM=off", each panel on while enabled (it dims while its lock is
off); exits 1 while the program or its panels are not on the bus."""
import sys

import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi, GLib


def labels(node, found, depth=0):
    if node is None or depth > 30:
        return
    try:
        if node.get_role() == Atspi.Role.LABEL and node.get_name() in ('CAPS', 'NUM'):
            found[node.get_name()] = node.get_state_set().contains(Atspi.StateType.ENABLED)
        for i in range(node.get_child_count()):
            labels(node.get_child_at_index(i), found, depth + 1)
    except GLib.Error:
        pass


def main():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app and app.get_name() == 'koromi':
            found = {}
            labels(app, found)
            if len(found) == 2:
                print(' '.join('%s=%s' % (k, 'on' if found[k] else 'off') for k in ('CAPS', 'NUM')))
                return
    sys.exit(1)


if __name__ == '__main__':
    main()
