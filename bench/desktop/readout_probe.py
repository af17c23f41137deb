#!/usr/bin/python3
"""Watches the running program's "Range" read-out over the accessibility bus, as a screen
reader would, and writes every text it takes with the wall time the change was seen, one
"TIME<TAB>TEXT" line each. Usage: readout_probe.py SECONDS OUT_FILE"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

TITLE = "Velmoran Halvenmark"
READOUT = "Range"


def program_window():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        for j in range(app.get_child_count() if app else 0):
            window = app.get_child_at_index(j)
            if window and window.get_role() == Atspi.Role.FRAME and window.get_name().startswith(TITLE):
                return window
    return None


def text_of(node):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def main():
    seconds, out_path = float(sys.argv[1]), sys.argv[2]
    deadline = time.monotonic() + 30
    while program_window() is None:
        if time.monotonic() > deadline:
            print("no window titled " + TITLE, file=sys.stderr)
            return 1
        time.sleep(0.2)
    seen = []
    last = [None]

    def on_change(event):
        source = event.source
        if source is None or source.get_name() != READOUT:
            return
        now = time.time()
        text = text_of(source)
        if text and text != last[0]:
            last[0] = text
            seen.append((now, text))

    listener = Atspi.EventListener.new(on_change)
    listener.register("object:text-changed:insert")
    loop = GLib.MainLoop()
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()
    with open(out_path, "w") as out:
        for when, text in seen:
            out.write("%.6f\t%s\n" % (when, text))
    return 0


if __name__ == "__main__":
    sys.exit(main())
