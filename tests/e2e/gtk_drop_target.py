#!/usr/bin/python3
"""A window of another toolkit (GTK 3) that takes dropped text, as a text
editor or a browser's box would. It prints "shown" when it is up, "over"
when a drag first moves over it, and each drop as one JSON string, so that
line ends and Japanese text arrive exactly as they were dropped.

    gtk_drop_target.py X Y   the window, titled "drop target", at X, Y
"""
import json
import sys

import gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gdk, Gtk


def hovered(widget, context, x, y, time):
    """A drag over the window: said once, so that the test lets go only when
    the window has answered the source."""
    if not getattr(widget, 'said_over', False):
        widget.said_over = True
        print('over', flush=True)
    return False


def dropped(widget, context, x, y, data, info, time):
    text = data.get_text()
    print(json.dumps(text), flush=True)
    Gtk.drag_finish(context, text is not None, False, time)


def main():
    window = Gtk.Window(title='drop target')
    window.set_default_size(300, 300)
    window.move(int(sys.argv[1]), int(sys.argv[2]))
    area = Gtk.EventBox()
    area.drag_dest_set(Gtk.DestDefaults.ALL, [], Gdk.DragAction.COPY)
    area.drag_dest_add_text_targets()
    area.connect('drag-motion', hovered)
    area.connect('drag-data-received', dropped)
    window.add(area)
    window.connect('destroy', Gtk.main_quit)
    window.show_all()
    print('shown', flush=True)
    Gtk.main()


if __name__ == '__main__':
    main()
