#!/usr/bin/python3
"""Asks a window to close the way a window manager does: a WM_PROTOCOLS client message
carrying WM_DELETE_WINDOW. Usage: close_window.py TITLE_PREFIX"""
import sys

from Xlib import X, display, protocol


def find_windows(root, prefix):
    found = []
    stack = [root]
    while stack:
        window = stack.pop()
        try:
            name = window.get_wm_name()
            children = window.query_tree().children
        except Exception:
            continue
        if isinstance(name, bytes):
            name = name.decode("utf-8", "replace")
        if name and name.startswith(prefix):
            found.append(window)
        stack.extend(children)
    return found


def main():
    prefix = sys.argv[1]
    d = display.Display()
    windows = find_windows(d.screen().root, prefix)
    if not windows:
        print("no window titled " + prefix, file=sys.stderr)
        return 1
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    for window in windows:
        event = protocol.event.ClientMessage(
            window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
    d.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
