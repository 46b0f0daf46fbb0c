#!/usr/bin/python3
"""The real program under a Wayland compositor that frames or tiles its
windows itself (KWin, sway), driven with the compositor's own keys and
requests, and read from the screen as a user sees it: after each one the
program still runs, its window is back at its size (and at its place,
where the compositor leaves it floating), and every control is drawn.

KWin: Meta+PgUp (maximize) and Meta+Left/Right (quick tiling). A resizable
window (GTK's) is driven with the same keys first and must be maximized and
tiled by them: the keys reach KWin's bindings, so that a window left alone
is one KWin refuses to make large. KWin draws the frame: its title bar above
the window has one button fewer (the maximize) than the resizable one's.
sway: tiled (`floating disable`, and its floating toggle key) and full
screen (its key, and `fullscreen enable`): sway draws its own title bar
above the window, and the window leaves the full-screen state.

The order of the reads: the program's Wayland messages (WAYLAND_DEBUG) show
when the compositor has answered, and a Shift pressed after each of
KWin's keys reaches the program only once KWin has acted on the key.

Run it under tests/desktop/run-under-kwin or run-under-sway.
Usage: compositor_frame.py kwin|sway <program>
"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
import screen  # noqa: E402
import x11_frame  # noqa: E402
from desktop_keys import LARGE_CONFIGURE, Log, chord  # noqa: E402

DEADLINE = 10
# KWin's output: its window at the top left of the X screen. Its desktop,
# with no shell to draw one, is black.
KWIN_OUTPUT = (0, 0, 800, 600)
# sway's default colours of a focused window's title bar (client.focused).
SWAY_TITLE = (0x28, 0x55, 0x77)
# A Shift pressed and released, as the program is told it.
SHIFT_PRESSED = r"wl_keyboard[@#]\d+\.key\(\d+, \d+, 42, 1\)"
CONFIGURE = r"xdg_toplevel[@#]\d+\.configure\("


def fail(message):
    print(f"compositor_frame: {message}", file=sys.stderr)
    sys.exit(1)


def await_window(process, log, where, what):
    """The window whole on the screen and settled, at `where` (a place, or
    a set of the places it may be at) unless None, the program running;
    its client area."""
    places = where if isinstance(where, set) else {where}

    def wrong(shot):
        wrong = x11_frame.wrong_with(shot, None)
        if wrong is None and where is not None and x11_frame.client_area(shot) not in places:
            return f"the window at {x11_frame.client_area(shot)}, not at {' or '.join(map(str, places))}"
        return wrong

    def whole(shot):
        if process.poll() is not None:
            fail(f"the program ended on {what}, status {process.returncode}: {log.errors()}")
        return wrong(shot) is None
    shot = screen.settled(lambda s: f"{wrong(s)}, after {what}", whole, timeout=DEADLINE)
    return x11_frame.client_area(shot)


def await_message(process, log, mark, pattern, what):
    deadline = time.monotonic() + DEADLINE
    while not log.since(mark, pattern):
        if process.poll() is not None:
            fail(f"the program ended on {what}, status {process.returncode}: {log.errors()}")
        if time.monotonic() > deadline:
            fail(f"no answer of the compositor's to {what} in {DEADLINE} s")
        time.sleep(0.05)


def start(program):
    environment = dict(os.environ, WAYLAND_DEBUG="client", LC_ALL="C.UTF-8")
    process = subprocess.Popen([program], stderr=subprocess.PIPE, text=True, env=environment)
    return process, Log(process)


# --- KWin --------------------------------------------------------------------

def drawn(shot, area=KWIN_OUTPUT):
    """(left, top, right, bottom) of what KWin has drawn on its black
    desktop within area: the one window there and its frame; or None."""
    left, top, width, height = area
    return shot.differs_from(shot.painted((left, top, left + width - 1, top + height - 1),
                                          (0, 0, 0)), area)


def reference_window():
    """A resizable window driven with KWin's keys: what they do to a
    window that may be made large, and its frame's buttons."""
    process = subprocess.Popen([sys.executable, "-c", x11_frame.REFERENCE],
                               env=dict(os.environ, GDK_BACKEND="wayland"))
    try:
        box = screen.settled("no window of GTK's on KWin's desktop",
                             lambda s: drawn(s) is not None, timeout=DEADLINE)
        box = drawn(box)
        shot = screen.read()
        # The title bar: the rows down to where the window's own colour
        # starts, read at the middle of the window.
        middle = ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
        inside = shot.pixel(*middle)
        bottom = next(y for y in range(box[1], box[3]) if
                      all(shot.pixel(x, y) == inside for x in range(box[0] + 2, box[0] + 20)))
        bar = (box[0], box[1], box[2], bottom - 1)
        buttons = x11_frame.buttons(shot, bar)
        if len(buttons) < 2:
            fail(f"KWin drew no frame with buttons around a resizable window: {buttons}")
        for what, keys, expected in [
                ("Meta+PgUp", ("super", "Prior"), lambda b: b[2] - b[0] + 1 == KWIN_OUTPUT[2]),
                ("Meta+PgUp again", ("super", "Prior"), lambda b: b == box),
                ("Meta+Left", ("super", "Left"),
                 lambda b: b[0] == 0 and b[2] < KWIN_OUTPUT[2] // 2 + 2),
                ("Meta+Right", ("super", "Right"),
                 lambda b: b[0] >= KWIN_OUTPUT[2] // 2 - 2 and b[2] == KWIN_OUTPUT[2] - 1)]:
            chord(*keys)
            screen.settled(lambda s: f"KWin's {what} did not act on a resizable window "
                           f"(at {drawn(s)})", lambda s: drawn(s) and expected(drawn(s)),
                           timeout=DEADLINE)
            print(f"compositor_frame: {what} on a resizable window: at {drawn(screen.read())}")
        return buttons
    finally:
        harness.stop(process)
        # Gone, and KWin's desktop empty again (run-under-kwin makes the
        # pointer transparent).
        screen.settled(lambda s: f"something left on KWin's desktop at {drawn(s)}",
                       lambda s: drawn(s) is None, timeout=DEADLINE)


KWIN_KEYS = [("Meta+PgUp (maximize)", ("super", "Prior")),
             ("Meta+PgUp again", ("super", "Prior")),
             ("Meta+Left (tile left)", ("super", "Left")),
             ("Meta+Right (tile right)", ("super", "Right")),
             ("Meta+Right again", ("super", "Right"))]


def check_kwin(program):
    reference = reference_window()
    print(f"compositor_frame: a resizable window's buttons (from the right): {reference}")
    process, log = start(program)
    try:
        where = await_window(process, log, None, "the start")
        shot = screen.read()
        # The window and its frame, and only them.
        box = drawn(shot, (where[0] - 20, where[1] - 60, x11_frame.CLIENT[0] + 40, 60))
        bar = (box[0], box[1], box[2], where[1] - 1)
        # The frame as wide as the window, or an outline of a pixel wider
        # (KWin 6's Breeze).
        if (bar[3] - bar[1] < 15 or not 0 <= where[0] - box[0] <= 1 or
                not 0 <= box[2] - (where[0] + x11_frame.CLIENT[0] - 1) <= 1):
            fail(f"no title bar of KWin's over the window: drawn {box}, client area at {where}")
        own = x11_frame.buttons(shot, bar)
        print(f"compositor_frame: at the start: at {where}, framed by KWin, buttons {own}")
        if len(own) != len(reference) - 1:
            fail(f"{len(own)} buttons on KWin's frame, not one fewer (the maximize) than a "
                 f"resizable window's {len(reference)}")
        for what, keys in KWIN_KEYS:
            mark = log.mark()
            chord(*keys)
            subprocess.run(["xdotool", "key", "shift"], check=True, timeout=10)
            await_message(process, log, mark, SHIFT_PRESSED, f"{what} and a Shift after it")
            await_window(process, log, where, what)
            asked = "asked large" if log.since(mark, LARGE_CONFIGURE) else "not asked large"
            print(f"compositor_frame: after {what} ({asked}): back at {where}, "
                  "every control drawn")
    finally:
        harness.stop(process)


# --- sway --------------------------------------------------------------------

def sway_node(pid):
    tree = json.loads(subprocess.run(["swaymsg", "-t", "get_tree"], capture_output=True,
                                     text=True, check=True, timeout=10).stdout)
    nodes = [tree]
    while nodes:
        node = nodes.pop()
        if node.get("pid") == pid:
            return node
        nodes += node.get("nodes", []) + node.get("floating_nodes", [])
    fail(f"no window of pid {pid} in sway's tree")


def swaymsg(*command):
    subprocess.run(["swaymsg", *command], capture_output=True, check=True, timeout=10)


def sway_places(node):
    """Where sway may put the window's client area (a window smaller than
    its tile sway 1.7 draws at the tile's middle, later ones at its top
    left), and its title bar as an area (left, top, width, height) of the
    screen."""
    rect, inner, title = node["rect"], node["window_rect"], node["deco_rect"]
    corner = (rect["x"] + inner["x"], rect["y"] + inner["y"])
    middle = (corner[0] + (inner["width"] - x11_frame.CLIENT[0]) // 2,
              corner[1] + (inner["height"] - x11_frame.CLIENT[1]) // 2)
    return {corner, middle}, (rect["x"], rect["y"] - title["height"], rect["width"],
                              title["height"])


def sway_title(shot, area):
    """sway's title bar drawn where sway says it is (the window draws none
    of its own under sway): a run of its colour most of the window's width."""
    return shot.run(SWAY_TITLE, x11_frame.CLIENT[0] - 20, area) is not None


def check_sway(program):
    process, log = start(program)
    pid = process.pid
    try:
        start_place = await_window(process, log, None, "the start")
        if not sway_node(pid)["type"] == "floating_con":
            fail("sway did not float the window of a fixed size")
        print(f"compositor_frame: at the start: floating at {start_place}")
        actions = [
            ("floating disable (swaymsg)", lambda: swaymsg(f"[pid={pid}]", "floating", "disable"),
             CONFIGURE, "con"),
            ("the full-screen key (Mod4+f)", lambda: chord("super", "f"), LARGE_CONFIGURE, "con"),
            ("fullscreen enable (swaymsg)", lambda: swaymsg("fullscreen", "enable"),
             LARGE_CONFIGURE, "con"),
            ("the floating toggle key (Mod4+Shift+space)",
             lambda: chord("super", "shift", "space"), CONFIGURE, "floating_con"),
            ("the full-screen key while floating", lambda: chord("super", "f"),
             LARGE_CONFIGURE, "floating_con"),
            ("the floating toggle key again", lambda: chord("super", "shift", "space"),
             CONFIGURE, "con"),
        ]
        for what, act, answer, kind in actions:
            mark = log.mark()
            act()
            await_message(process, log, mark, answer, what)
            # Out of full screen and where it was put (tiled or floating),
            # as sway holds it; then drawn there. A floating window is back
            # where it first was.
            deadline = time.monotonic() + DEADLINE
            while True:
                node = sway_node(pid)
                places, title = sway_places(node)
                if node["fullscreen_mode"] == 0 and node["type"] == kind:
                    break
                if time.monotonic() > deadline:
                    fail(f"after {what} sway holds the window as {node['type']}, full screen "
                         f"mode {node['fullscreen_mode']}, not as {kind}")
                time.sleep(0.05)
            if kind == "floating_con" and start_place not in places:
                fail(f"after {what} sway floats the window at {places}, not at {start_place}")
            where = await_window(process, log, places, what)
            if not sway_title(screen.read(), title):
                fail(f"after {what}, no title bar of sway's at {title}")
            print(f"compositor_frame: after {what}: {kind} at {where}, at its size, "
                  "every control drawn, sway's title bar above it")
    finally:
        harness.stop(process)


def main():
    checks = {"kwin": check_kwin, "sway": check_sway}
    if len(sys.argv) != 3 or sys.argv[1] not in checks:
        fail("usage: compositor_frame.py kwin|sway <program>")
    checks[sys.argv[1]](sys.argv[2])


if __name__ == "__main__":
    main()
