#!/usr/bin/python3
"""The real program under an X11 window manager's own frame, read from the
screen: the frame's buttons, and the manager's own ways to make the window
large (a double click on the caption, its maximize button where it draws
one, a request to maximize or go full screen as a pager or a key binding
sends it) leave the window at its size and place, every control drawn, and
the program running.

The buttons are told apart by comparison: a resizable window of the same
title under the same manager and theme (GTK's) has a maximize button, the
second from the right in each manager's default layout (openbox NLIMC,
xfwm4 O|SHMC, KWin's Breeze IAX); this window must have one button fewer.
openbox 3.6 keeps the button of its layout whenever another button lies
between it and the caption (its minimize does), drawn in its theme's
"disabled" look, which Clearlooks makes the same as the others: the
window's hints cannot take it away, so under openbox the test clicks it
and reads that it does nothing.

Run it under tests/desktop/run-under-x11-wm.
Usage: x11_frame.py openbox|xfwm4|kwin_x11 <program>
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
import screen  # noqa: E402

CLIENT = screen.CLIENT_SIZE
HEADER = (255, 255, 0)  # the heading band across the top of the client area
DEADLINE = 10
# Where the manager draws a maximize button that does nothing, as its
# choice: the test then clicks it.
KEEPS_DISABLED_BUTTON = {"openbox"}

REFERENCE = """
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
window = Gtk.Window(title="Ravolt")
window.set_default_size(267, 255)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
"""


def fail(message):
    print(f"x11_frame: {message}", file=sys.stderr)
    sys.exit(1)


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True,
                          timeout=20).stdout


def window_of(process):
    try:
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                str(process.pid)], capture_output=True, text=True, timeout=20)
    except subprocess.TimeoutExpired:
        fail("no window appeared on the X server in 20 s")
    if not found.stdout.split():
        fail(f"no window appeared: {found.stderr}")
    return found.stdout.split()[0]


def frame_of(window):
    """The title bar above the window, once the manager has framed it (its
    _NET_FRAME_EXTENTS set, with a title bar): (left, top, right, bottom),
    as wide as the window, the frame's borders left out."""
    def title_bar_height():
        extents = run("xprop", "-id", window, "_NET_FRAME_EXTENTS")
        return int(extents.split("=")[1].split(",")[2]) if "=" in extents else 0

    top = harness.wait_until(title_bar_height, DEADLINE)
    if not top:
        fail("the manager framed no title bar around the window: "
             f"{run('xprop', '-id', window, '_NET_FRAME_EXTENTS').strip()}")
    info = run("xwininfo", "-id", window)
    x = int(info.split("Absolute upper-left X:")[1].split()[0])
    y = int(info.split("Absolute upper-left Y:")[1].split()[0])
    width = int(info.split("Width:")[1].split()[0])
    height = int(info.split("Height:")[1].split()[0])
    return x, y - top, x + width - 1, y - 1


def buttons(shot, bar):
    """The glyphs in the right third of the title bar, as (left, right)
    columns from the window's right edge: columns that hold a pixel unlike
    its row's commonest colour, in runs split by two clear columns."""
    left, top, right, bottom = bar
    rows = range(top + 2, bottom - 1)
    common = {}
    for y in rows:
        counts = {}
        for x in range(left, right + 1):
            counts[shot.pixel(x, y)] = counts.get(shot.pixel(x, y), 0) + 1
        common[y] = max(counts, key=counts.get)

    def inked(x):
        return any(sum(abs(a - b) for a, b in zip(shot.pixel(x, y), common[y])) > 90
                   for y in rows)
    start = left + (right - left) * 2 // 3
    found, run_start, clear = [], None, 0
    for x in range(start, right + 1):
        if inked(x):
            if run_start is None:
                run_start = x
            clear, last = 0, x
        elif run_start is not None:
            clear += 1
            if clear >= 2:
                found.append((right - last, right - run_start))
                run_start = None
    if run_start is not None:
        found.append((right - last, right - run_start))
    return sorted(found)  # from the right


def client_area(shot):
    """(left, top) of the program's client area on the screen, or None:
    the heading band's top row, as wide as the client area."""
    packed = bytes(HEADER) * CLIENT[0]
    for y in range(shot.height):
        row = shot.rows(0, y, shot.width - 1, y)[0]
        at = row.find(packed)
        while at >= 0 and at % 3:
            at = row.find(packed, at + 1)
        if at >= 0:
            x = at // 3
            if (x + CLIENT[0] >= shot.width or shot.pixel(x + CLIENT[0], y) != HEADER) and \
                    (x == 0 or shot.pixel(x - 1, y) != HEADER):
                return x, y
    return None


def wrong_with(shot, where):
    """What is wrong with the window on the screen, or None: at its place
    and size, every control drawn."""
    client = client_area(shot)
    if client is None:
        return "no window of its width on the screen"
    if where is not None and client != where:
        return f"the window at {client}, not at {where}"
    return screen.undrawn(shot, *client)


def await_window(process, where, what):
    """The window whole on the screen (and settled: a manager's frame and
    the window's picture drawn), the program running; its client area."""
    def whole(shot):
        if process.poll() is not None:
            fail(f"the program ended on {what}, status {process.returncode}")
        return wrong_with(shot, where) is None
    shot = screen.settled(lambda s: f"{wrong_with(s, where)}, after {what}", whole,
                          timeout=DEADLINE)
    return client_area(shot)


def click(x, y, count=1):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "--repeat", str(count),
                    "--delay", "80", "1"], check=True, timeout=10)
    # The pointer away, where no frame reaches, so no hover look stays.
    subprocess.run(["xdotool", "mousemove", "1020", "760"], check=True, timeout=10)


def reference_buttons():
    process = subprocess.Popen([sys.executable, "-c", REFERENCE])
    try:
        window = window_of(process)
        bar = frame_of(window)
        shot = screen.settled("the reference window's frame",
                              lambda s: len(buttons(s, bar)) >= 2, timeout=DEADLINE)
        return buttons(shot, bar)
    finally:
        harness.stop(process, "the reference window", must_end=True)


def wmctrl(window, *action):
    subprocess.run(["wmctrl", "-i", "-r", window, *action], check=True, timeout=10)


def check(manager, program):
    reference = reference_buttons()
    print(f"x11_frame: a resizable window's buttons (from the right): {reference}")
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
    process = subprocess.Popen([program], env=environment)
    try:
        window = window_of(process)
        bar = frame_of(window)
        where = await_window(process, None, "the start")
        shot = screen.settled("the window's frame", timeout=DEADLINE)
        own = buttons(shot, bar)
        print(f"x11_frame: this window's buttons: {own}")
        # The managers close the row up where a button is left out: the
        # count tells, not the places.
        at_maximize = []
        if len(own) == len(reference) and manager in KEEPS_DISABLED_BUTTON:
            at_maximize = [own[1]]
        elif len(own) != len(reference) - 1:
            fail(f"{len(own)} buttons, not one fewer (the maximize) than a resizable "
                 f"window's {len(reference)}")

        actions = [
            ("a double click on the caption",
             lambda: click(bar[0] + 60, (bar[1] + bar[3]) // 2, count=2)),
            ("a request to maximize (wmctrl)",
             lambda: wmctrl(window, "-b", "add,maximized_vert,maximized_horz")),
            ("a request for full screen (wmctrl)",
             lambda: wmctrl(window, "-b", "add,fullscreen")),
        ]
        if at_maximize:
            middle = bar[2] - (at_maximize[0][0] + at_maximize[0][1]) // 2
            actions.insert(0, ("a click on the maximize button",
                               lambda: click(middle, (bar[1] + bar[3]) // 2)))
        for what, act in actions:
            act()
            # A manager may take the window large for a moment and the
            # window asks back: what is read is where it comes to rest.
            await_window(process, where, what)
            state = run("xprop", "-id", window, "_NET_WM_STATE")
            if "MAXIMIZED" in state or "FULLSCREEN" in state:
                fail(f"after {what} the manager still holds the window large: {state.strip()}")
            print(f"x11_frame: after {what}: back at {where}, every control drawn")
    finally:
        harness.stop(process)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("openbox", "xfwm4", "kwin_x11"):
        fail("usage: x11_frame.py openbox|xfwm4|kwin_x11 <program>")
    check(sys.argv[1], sys.argv[2])


if __name__ == "__main__":
    main()
