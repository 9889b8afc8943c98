#!/usr/bin/python3
"""What a screen reader sees of the document view, read over the AT-SPI bus
while the user types: its role, name and states, its text, caret and
selection, the events typing and moving send, and EditableText.

    atspi_view.py CHECK...   checks: see main(); exits 1 on the first failure
"""
import subprocess
import sys
import time

import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi, GLib

UNTITLED = '(無題)'


def fail(message):
    print('FAIL: ' + message, file=sys.stderr)
    sys.exit(1)


def spin(seconds, until=lambda: False):
    """Runs the main loop (events arrive there) until `until` holds."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        if until():
            return True
        time.sleep(0.02)
    return until()


def find(node, test, depth=0):
    if node is None or depth > 30:
        return None
    try:
        if test(node):
            return node
        for i in range(node.get_child_count()):
            found = find(node.get_child_at_index(i), test, depth + 1)
            if found:
                return found
    except GLib.Error:
        return None
    return None


def the_application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app and app.get_name() in ('koromi', 'KOROMI', 'ＫＯＲＯＭＩ'):
            return app
    return None


def the_view():
    app = the_application()
    if not app:
        return None
    return find(app, lambda n: n.get_role() == Atspi.Role.TEXT and n.get_name() == UNTITLED)


def xdotool(*args):
    subprocess.run(['xdotool', *args], check=True)


def at_offset(view, offset, boundary):
    # Qt's bridge answers the boundary form of the look-up, which Orca uses.
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter('ignore', DeprecationWarning)
        return Atspi.Text.get_text_at_offset(view, offset, boundary)


def text_of(view):
    return Atspi.Text.get_text(view, 0, -1)


def main():
    view = None
    spin(30, lambda: (globals().__setitem__('found', the_view()) or found) is not None)
    view = globals().get('found')
    if not view:
        app = the_application()
        fail('no text object named %s (application: %s)' % (UNTITLED, app.get_name() if app else None))
    states = view.get_state_set()
    for state in (Atspi.StateType.EDITABLE, Atspi.StateType.MULTI_LINE, Atspi.StateType.FOCUSABLE):
        if not states.contains(state):
            fail('the view lacks the state %s' % state.value_nick)
    if 'EditableText' not in view.get_interfaces():
        fail('the view offers no EditableText')
    print('role text, name %s, editable, multi-line' % UNTITLED)

    events = []
    listener = Atspi.EventListener.new(lambda e: events.append((e.type, e.detail1, e.detail2, e.any_data)))
    for kind in ('object:text-changed:insert', 'object:text-changed:delete',
                 'object:text-caret-moved', 'object:text-selection-changed'):
        listener.register(kind)
    spin(0.5)

    xdotool('type', '--delay', '40', 'hello world')
    xdotool('key', '--delay', '40', 'Return')
    xdotool('type', '--delay', '40', 'second')
    expected = 'hello world\r\nsecond'
    if not spin(10, lambda: text_of(view) == expected):
        fail('the text reads %r, not %r' % (text_of(view), expected))
    inserted = ''.join(str(d) for t, _, _, d in events if t == 'object:text-changed:insert')
    if inserted.replace('\r\n', '\n') != expected.replace('\r\n', '\n'):
        fail('the insert events carried %r' % inserted)
    if not spin(5, lambda: any(t == 'object:text-caret-moved' and d1 == len(expected)
                               for t, d1, _, _ in events)):
        fail('no caret-moved event to %d: %r' % (len(expected), events[-5:]))
    if Atspi.Text.get_caret_offset(view) != len(expected):
        fail('the caret reads %d' % Atspi.Text.get_caret_offset(view))
    print('typing: text, insert events and caret-moved events read back')

    line = at_offset(view, 14, Atspi.TextBoundaryType.LINE_START)
    if line.content.rstrip('\r\n') != 'second' or line.start_offset != 13:
        fail('the line at 14 reads %r from %d' % (line.content, line.start_offset))
    word = at_offset(view, 2, Atspi.TextBoundaryType.WORD_START)
    if word.content.strip() != 'hello':
        fail('the word at 2 reads %r' % word.content)
    char = at_offset(view, 6, Atspi.TextBoundaryType.CHAR)
    if char.content != 'w':
        fail('the character at 6 reads %r' % char.content)
    print('line, word and character look-ups')

    events.clear()
    xdotool('key', '--delay', '40', 'shift+Home')
    if not spin(5, lambda: Atspi.Text.get_n_selections(view) == 1):
        fail('Shift+Home made no selection')
    selected = Atspi.Text.get_selection(view, 0)
    if (selected.start_offset, selected.end_offset) != (13, len(expected)):
        fail('the selection reads %d..%d' % (selected.start_offset, selected.end_offset))
    if not spin(5, lambda: any(t == 'object:text-selection-changed' for t, _, _, _ in events)):
        fail('no selection-changed event')
    print('selection and selection-changed event')

    events.clear()
    xdotool('key', '--delay', '40', 'BackSpace')
    if not spin(5, lambda: any(t == 'object:text-changed:delete' and d == 'second'
                               for t, _, _, d in events)):
        fail('no delete event carrying the deleted text: %r' % events)
    Atspi.EditableText.insert_text(view, 0, '>', 1)
    if not spin(5, lambda: text_of(view) == '>hello world\r\n'):
        fail('EditableText inserted nothing: %r' % text_of(view))
    print('delete event and EditableText')

    # Popup menus are no children of the application; a reader learns of
    # them from their events.
    shown = []
    menu_listener = Atspi.EventListener.new(
        lambda e: shown.append((e.type, e.source.get_role() if e.source else None)))
    for kind in ('object:state-changed', 'window', 'focus:', 'object:selection-changed'):
        menu_listener.register(kind)
    spin(0.3)
    xdotool('key', '--delay', '40', 'shift+F10')
    menu_roles = (Atspi.Role.POPUP_MENU, Atspi.Role.MENU, Atspi.Role.MENU_ITEM)
    if not spin(10, lambda: any(role in menu_roles for _, role in shown)):
        fail('Shift+F10 showed no context menu: %r' % shown)
    xdotool('key', 'Escape')
    spin(0.5)
    shown.clear()
    xdotool('key', '--delay', '40', 'Menu')
    if not spin(10, lambda: any(role in menu_roles for _, role in shown)):
        fail('the Menu key showed no context menu: %r' % shown)
    xdotool('key', 'Escape')
    print('Shift+F10 and the Menu key open the context menu')


if __name__ == '__main__':
    main()
