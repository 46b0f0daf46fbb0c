#!/usr/bin/python3
"""The real program under a compositor's own keys and clicks, read from the
screen as a user sees it: after each of the compositor's requests to make
the window large (its maximize and full-screen keys, a double click on the
caption) the program still runs, its window is back at its size, every
control is drawn (no black box where one should be), and its title bar
looks active; with another window in front it looks inactive, and active
again once it has the focus back.

Run it under tests/desktop/run-under-weston --x11 or run-under-mutter [--gnome-shell] (see
title_bar.py for how the screen is read and the input given).

Usage: desktop_keys.py weston|mutter|gnome-shell <program>
"""
import os
import re
import subprocess
import sys
import threading

import title_bar
from title_bar import CLIENT_WIDTH, Screen, client_area, enter_at, xdotool

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
from screen import TEMPO_BOX, undrawn, when  # noqa: E402

DEADLINE = 5  # for the compositor's answer and the window's next picture


def fail(message):
    print(f"desktop_keys: {message}", file=sys.stderr)
    sys.exit(1)


def chord(*keys):
    """Keys pressed together, the modifiers held a moment as a hand holds
    them (a shorter press can miss a compositor's binding)."""
    modifiers, key = keys[:-1], keys[-1]
    steps = []
    for m in modifiers:
        steps += ["keydown", m]
    steps += ["sleep", "0.15", "key", key, "sleep", "0.15"]
    for m in reversed(modifiers):
        steps += ["keyup", m]
    xdotool(*steps)


def bar_ink(screen, client):
    """The darkest pixel of the title bar's text and glyphs, as the sum of
    its channels, or None where the bar holds none."""
    _, ink = title_bar.ink_of(screen, client)
    # The caption and the buttons, without the icon at the left.
    parts = title_bar.clusters(ink)[1:]
    if not parts:
        return None
    return min(sum(screen.pixel(x, y)) for part in parts for x, y in part)


def looks_active(screen, client):
    """The bar's ink is the active text colour (black) rather than the
    inactive grey (190, 190, 190)."""
    ink = bar_ink(screen, client)
    return ink is not None and ink < 3 * 100


def window_state(screen):
    """What is wrong with the window on the screen, or None: it must be at
    its size, every control drawn, the bar active."""
    client = client_area(screen)
    if client is None:
        return "no window of its width on the screen"
    left, top, _ = client
    wrong = undrawn(screen, left, top)
    if wrong:
        return wrong
    box = [screen.pixel(left + x, top + 57) for x in range(80, 240)]
    if box.count(TEMPO_BOX) < 100:
        return "the tempo box not filled"
    if not looks_active(screen, client):
        return f"the title bar inactive (its darkest ink {bar_ink(screen, client)})"
    return None


class Log:
    """The program's Wayland messages (WAYLAND_DEBUG), read as they come:
    what orders the reads of the screen after the compositor's answer."""

    def __init__(self, process):
        self.lines = []
        self.thread = threading.Thread(target=self._read, args=(process.stderr,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for line in stream:
            self.lines.append(line)

    def mark(self):
        return len(self.lines)

    def since(self, mark, pattern):
        return any(re.search(pattern, line) for line in self.lines[mark:])

    def errors(self):
        return "".join(line for line in self.lines if not line.startswith("["))


# A configure of the whole output or most of it: the compositor's maximize
# or full screen. An object is named interface@id up to libwayland 1.22,
# interface#id from 1.23 (Debian 13) on.
LARGE_CONFIGURE = r"xdg_toplevel[@#]\d+\.configure\(([4-9]\d\d|\d{4,}), \d+,"
# The presses of the left button: the first press on the caption starts a
# move, and the compositor's move takes the release that follows, or not,
# by how soon the move reaches it.
CLICKS = r"wl_pointer[@#]\d+\.button\(\d+, \d+, 272, 1\)"


def await_message(process, log, mark, pattern, what, count=1, timeout=DEADLINE):
    """Waits until the program has been told `pattern` `count` times since
    `mark`, failing at once if it has ended."""
    def told():
        return sum(bool(re.search(pattern, line)) for line in log.lines[mark:]) >= count
    got = harness.wait_until(told, timeout, process=process)
    if got is None:
        fail(f"the program ended on {what}, status {process.returncode}: {log.errors()}")
    if not got:
        seen = "".join(line for line in log.lines[mark:] if "pointer" in line)[-3000:]
        fail(f"no answer of the compositor's seen {timeout} s after {what}; "
             f"of the pointer, the program was told:\n{seen}")


def await_window(process, log, what):
    """Waits until the window is back whole, failing at once if the program
    has ended; returns the client area."""
    def whole(shot):
        if process.poll() is not None:
            fail(f"the program ended on {what}, status {process.returncode}: {log.errors()}")
        return window_state(Screen(shot)) is None
    _, shot = when(whole, lambda shot: f"{window_state(Screen(shot))} after {what}",
                   timeout=DEADLINE)
    return client_area(Screen(shot))


def pointer_off(client):
    """The pointer away from the window: the compositor draws it into its
    picture."""
    enter_at(title_bar.away_from(client))


def output_mode(width, height):
    """The compositor's word to the program that its output has this size."""
    return rf"wl_output[@#]\d+\.mode\(\d+, {width}, {height},"


def resize_output(width, height):
    """Weston's window on the X server resized, as a user drags its edge:
    weston's X11 back end takes the window's new size as its output's."""
    children = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True,
                              text=True, check=True, timeout=10).stdout
    found = re.search(r"(0x[0-9a-f]+) \"Weston Compositor", children)
    if found is None:
        fail(f"no window of weston's on the X server: {children}")
    xdotool("windowsize", found.group(1), width, height)


def double_click_caption(client):
    left, top, _ = client
    enter_at((left + 40, top - 15))
    xdotool("click", "--repeat", "2", "--delay", "80", "1")


# Each action with the Wayland message that shows the compositor has
# answered it (or None where it is to refuse: mutter does not maximize a
# window of a fixed size), and how many of them.
ACTIONS = {
    "weston": [
        ("the maximize key (Super+Shift+M)", lambda c: chord("super", "shift", "m"),
         LARGE_CONFIGURE, 1),
        ("the full-screen key (Super+Shift+F)", lambda c: chord("super", "shift", "f"),
         LARGE_CONFIGURE, 1),
        ("a double click on the caption", double_click_caption, CLICKS, 2),
        ("the maximize key again", lambda c: chord("super", "shift", "m"), LARGE_CONFIGURE, 1),
        ("the full-screen key again", lambda c: chord("super", "shift", "f"),
         LARGE_CONFIGURE, 1),
        # The output grown and shrunk back (still wider than the corner the
        # pointer is moved off to), and the large states on it at its new
        # size.
        ("the output grown to 960x680", lambda c: resize_output(960, 680),
         output_mode(960, 680), 1),
        ("the maximize key on the grown output", lambda c: chord("super", "shift", "m"),
         LARGE_CONFIGURE, 1),
        ("the full-screen key on the grown output", lambda c: chord("super", "shift", "f"),
         LARGE_CONFIGURE, 1),
        ("the output back at 800x600", lambda c: resize_output(800, 600),
         output_mode(800, 600), 1),
    ],
    "mutter": [
        ("the maximize key (Super+Up)", lambda c: chord("super", "Up"), None, 0),
        ("the maximize toggle (Alt+F10)", lambda c: chord("alt", "F10"), None, 0),
        ("a double click on the caption", double_click_caption, CLICKS, 2),
    ],
}
# GNOME Shell is mutter with GNOME's desktop on it: the same bindings.
ACTIONS["gnome-shell"] = ACTIONS["mutter"]


def bands(screen):
    """The client areas of every window of the program on the screen, as
    title_bar.client_area gives one: the top rows of the heading bands."""
    found = []
    packed = bytes(title_bar.HEADER) * CLIENT_WIDTH
    width = screen.width * 3
    for y in range(1, title_bar.OUTPUT[1]):
        row = screen.data[y * width:y * width + title_bar.OUTPUT[0] * 3]
        at = row.find(packed)
        while at >= 0:
            x = at // 3
            # The band is some 40 rows high; the yellow line above the
            # result, as wide, is 2.
            if (at % 3 == 0 and screen.pixel(x, y - 1) != title_bar.HEADER and
                    y + 10 < screen.height and screen.pixel(x, y + 10) == title_bar.HEADER and
                    screen.pixel(x + CLIENT_WIDTH, y) != title_bar.HEADER and
                    (x == 0 or screen.pixel(x - 1, y) != title_bar.HEADER)):
                found.append((x, y, x + CLIENT_WIDTH - 1))
            at = row.find(packed, at + 1)
    return found


def drag(start, by):
    """A drag with the pointer kept inside the compositor's window: weston's
    X11 seat gives the keyboard back to the window that had it when the
    pointer left, whenever the pointer comes back in."""
    steps = ["mousemove", *start, "sleep", "0.1", "mousedown", "1", "sleep", "0.1"]
    for i in range(1, 7):
        steps += ["mousemove", start[0] + by[0] * i // 6, start[1] + by[1] * i // 6,
                  "sleep", "0.05"]
    xdotool(*steps, "mouseup", "1")


def check(desktop, program):
    environment = dict(os.environ, WAYLAND_DEBUG="client")
    process = subprocess.Popen([program], stderr=subprocess.PIPE, text=True, env=environment)
    log = Log(process)
    second = None
    try:
        client = await_window(process, log, "the start")
        print(f"desktop_keys: at the start: at {client[:2]}, every control drawn, bar active")
        for what, act, answer, count in ACTIONS[desktop]:
            pointer_off(client)
            mark = log.mark()
            act(client)
            if answer:
                await_message(process, log, mark, answer, what, count)
            pointer_off(client)
            client = await_window(process, log, what)
            print(f"desktop_keys: after {what}: back at {client[:2]}, every control drawn")

        # Another window in front takes the focus: the bar turns inactive.
        # A second start of the program is that window, moved off the first
        # by its own caption where the compositor put it over it.
        pointer_off(client)
        second = subprocess.Popen([program], stderr=subprocess.DEVNULL)
        other = title_bar.wait_for("no second window on the screen",
                                   lambda: [b for b in bands(Screen()) if b != client], DEADLINE)
        other = other[0]
        if abs(other[0] - client[0]) < CLIENT_WIDTH + 10 and abs(other[1] - client[1]) < 300:
            # The two to opposite corners of the output.
            corner = (title_bar.OUTPUT[0] - CLIENT_WIDTH - 10, title_bar.OUTPUT[1] - 265)
            if client[0] > title_bar.AREA[0] + title_bar.AREA[2] // 2:
                corner = (title_bar.AREA[0] + 10, title_bar.AREA[1] + 40)
            drag((other[0] + 40, other[1] - 15), (corner[0] - other[0], corner[1] - other[1]))

        def inactive():
            screen = Screen()
            ink = bar_ink(screen, client)
            return ink is not None and ink > 3 * 150
        title_bar.wait_for(lambda: "the first window's bar still active with another in front "
                           f"(its darkest ink {bar_ink(Screen(), client)})", inactive, DEADLINE)
        print("desktop_keys: with another window in front, the bar is inactive")
        # A click into the first window gives it the focus back.
        enter_at((client[0] + 200, client[1] + 150))
        xdotool("click", "1")
        pointer_off(client)
        title_bar.wait_for("the bar not active again after a click into the window",
                           lambda: looks_active(Screen(), client), DEADLINE)
        print("desktop_keys: clicked into, the bar is active again")
    finally:
        for p in (second, process):
            if p is not None:
                title_bar.stop(p)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ACTIONS:
        fail(f"usage: desktop_keys.py {'|'.join(ACTIONS)} <program>")
    check(sys.argv[1], sys.argv[2])


if __name__ == "__main__":
    main()
