#!/usr/bin/python3
"""Drives the running program from another process through the accessibility bus, as a
screen reader or a desktop automation tool does: finds its window, chooses the sensor on the
search screen if that screen is up, reads "Range", presses "Teach" and waits for its outcome
in "Log", then presses "Clear History" and reads "History Cleared" in "Log". It runs the
chart's "Save Chart As..." action, which must answer at once (as a button's Press does) and
then open the file dialog, and cancels that dialog. Then it toggles
check boxes, which assistive technology does without a click, and expects what a click
does: "Basic Mode" shrinks the window to 890x485 and hides the controls below the graph,
and back to 1250x950 with them; "Analog Envelope" and "Range History" untick each other.
Only names, roles, states, text, sizes and actions are used, never object names or
positions.
Usage: atspi_check.py [TIMEOUT_SECONDS]  (exit status 0 when every step succeeds)"""
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# get_action_name is marked deprecated, but this library version offers nothing in its place.
warnings.simplefilter("ignore", DeprecationWarning)

TITLE = "Velmoran Halvenmark"
TEXT_ROLES = (Atspi.Role.TEXT, Atspi.Role.ENTRY)


class CheckFailed(Exception):
    pass


def say(message):
    print(message, flush=True)


def poll(what, probe, timeout):
    """probe() until it returns something other than None, or fail after timeout seconds."""
    end = time.monotonic() + timeout
    while True:
        try:
            found = probe()
        except gi.repository.GLib.Error:
            found = None  # the tree changed under the walk; look again
        if found is not None:
            return found
        if time.monotonic() > end:
            raise CheckFailed("timed out waiting for " + what)
        time.sleep(0.2)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def descendants(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def program_window():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        for j in range(app.get_child_count() if app else 0):
            window = app.get_child_at_index(j)
            if window and window.get_role() == Atspi.Role.FRAME and window.get_name().startswith(TITLE):
                return window
    return None


def find_shown(window, roles, name):
    """The control a screen reader would reach: shown, with this role and name."""
    window.clear_cache()
    for node in descendants(window):
        if node.get_role() in roles and node.get_name() == name and showing(node):
            return node
    return None


def text_of(node):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def do_named_action(node, action):
    for i in range(Atspi.Action.get_n_actions(node)):
        if Atspi.Action.get_action_name(node, i) == action:
            Atspi.Action.do_action(node, i)
            return
    raise CheckFailed("%s has no %s action" % (node.get_name(), action))


def press(window, name, timeout):
    button = poll('"%s" button' % name, lambda: find_shown(window, (Atspi.Role.PUSH_BUTTON,), name), timeout)
    do_named_action(button, "Press")
    say('pressed "%s"' % name)


def shown_dialog(window):
    application = window.get_application()
    application.clear_cache()
    for i in range(application.get_child_count()):
        child = application.get_child_at_index(i)
        if child is not None and child.get_role() in (Atspi.Role.DIALOG, Atspi.Role.FILE_CHOOSER) and showing(child):
            return child
    return None


def check_chart_save_dialog(window, timeout):
    """The chart's action answers while its dialog opens after it, not when the dialog closes."""
    chart = poll("the chart", lambda: next((n for n in descendants(window) if n.get_role() == Atspi.Role.CHART), None),
                 timeout)
    try:
        do_named_action(chart, "Save Chart As...")
    except gi.repository.GLib.Error as error:
        raise CheckFailed('"Save Chart As..." held the caller instead of answering: %s' % error.message)
    say('"Save Chart As..." answered')
    dialog = poll("the file dialog", lambda: shown_dialog(window), timeout)
    say('dialog "%s" opened' % dialog.get_name())
    press(dialog, "Cancel", timeout)
    poll("the file dialog to close", lambda: True if shown_dialog(window) is None else None, timeout)
    say("dialog cancelled")


def first_row(sensors):
    return sensors.get_child_at_index(0) if sensors.get_child_count() else None


def choose_sensor_if_asked(window, timeout):
    """The search screen shows when the program did not connect on its own."""
    sensors = find_shown(window, (Atspi.Role.LIST,), "Sensors")
    if sensors is None:
        return
    row = poll('a row in "Sensors"', lambda: first_row(sensors), timeout)
    say('search screen: choosing "%s"' % row.get_name().strip())
    do_named_action(row, "Toggle")
    press(window, "Select", timeout)


def reading_in(display):
    text = text_of(display)
    return text if text and text != "Loading" else None


def log_text(window):
    log = find_shown(window, TEXT_ROLES, "Log")
    return text_of(log) if log is not None else None


def log_shows(window, wanted):
    text = log_text(window)
    return text if text is not None and wanted in text else None


def checked(node):
    return node.get_state_set().contains(Atspi.StateType.CHECKED)


def toggle(window, name, timeout):
    box = poll('"%s" check box' % name, lambda: find_shown(window, (Atspi.Role.CHECK_BOX,), name), timeout)
    do_named_action(box, "Toggle")
    say('toggled "%s"' % name)


def window_size(window):
    extents = Atspi.Component.get_extents(window, Atspi.CoordType.SCREEN)
    return (extents.width, extents.height)


def shown_or_hidden(shown):
    return "shown" if shown else "hidden"


def ticked_or_not(ticked):
    return "ticked" if ticked else "unticked"


def check_basic_mode(window, timeout):
    """Ticked: the small window without the controls pane; unticked: the full one with it."""
    for ticked, size in ((True, (890, 485)), (False, (1250, 950))):
        toggle(window, "Basic Mode", timeout)
        pane_shown = not ticked

        def settled():
            box = find_shown(window, (Atspi.Role.CHECK_BOX,), "Basic Mode")
            pane = find_shown(window, (Atspi.Role.PUSH_BUTTON,), "Clear History")
            if box is None or checked(box) != ticked:
                return None
            if window_size(window) != size or (pane is not None) != pane_shown:
                return None
            return True

        wanted = '"Basic Mode" %s: window %dx%d, controls pane %s' % (
            ticked_or_not(ticked), size[0], size[1], shown_or_hidden(pane_shown))
        poll(wanted, settled, timeout)
        say(wanted)


def check_box_states(window, names):
    boxes = [find_shown(window, (Atspi.Role.CHECK_BOX,), name) for name in names]
    return None if None in boxes else tuple(checked(box) for box in boxes)


def check_graph_mode_pair(window, timeout):
    """Ticking one box of the pair unticks the other."""
    pair = ("Analog Envelope", "Range History")
    for name, wanted in ((pair[0], (True, False)), (pair[1], (False, True))):
        toggle(window, name, timeout)
        states = '"%s" %s, "%s" %s' % (pair[0], ticked_or_not(wanted[0]), pair[1], ticked_or_not(wanted[1]))
        poll(states, lambda: True if check_box_states(window, pair) == wanted else None, timeout)
        say(states)


def main():
    timeout = float(sys.argv[1]) if len(sys.argv) > 1 else 30
    window = poll("the program's window on the accessibility bus", program_window, timeout)
    say('window: "%s"' % window.get_name())
    choose_sensor_if_asked(window, timeout)

    range_display = poll('"Range"', lambda: find_shown(window, TEXT_ROLES, "Range"), timeout)
    reading = poll('a reading in "Range"', lambda: reading_in(range_display), timeout)
    say('"Range" reads "%s"' % reading)

    # Connecting clears the history too. The teach's outcome ("Teach Complete!" or "Teach
    # Failed!") comes after anything the program asked of the sensor before, so the
    # "History Cleared" that follows can only answer the press.
    press(window, "Teach", timeout)
    outcome = poll('the teach\'s outcome in "Log"', lambda: log_shows(window, "Teach"), timeout)
    say('"Log" reads "%s"' % outcome.strip())
    press(window, "Clear History", timeout)
    cleared = poll('"History Cleared" in "Log"', lambda: log_shows(window, "History Cleared"), timeout)
    say('"Log" reads "%s"' % cleared.strip())

    check_chart_save_dialog(window, timeout)
    check_basic_mode(window, timeout)
    check_graph_mode_pair(window, timeout)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except CheckFailed as failure:
        print("FAILED: " + str(failure), file=sys.stderr)
        sys.exit(1)
