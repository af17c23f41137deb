#!/usr/bin/python3
"""Watches the running program's "Range" read-out over the accessibility bus, as a screen
reader would, and writes every text it takes with the wall time the change was seen, one
"TIME<TAB>TEXT" line each. Usage: readout_probe.py SECONDS OUT_FILE"""
import os
import sys
import time

# The window and text look-ups are the accessibility check's own.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from atspi_check import TITLE, program_window, text_of  # noqa: E402
from gi.repository import Atspi, GLib  # noqa: E402

READOUT = "Range"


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
