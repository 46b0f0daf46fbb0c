#!/usr/bin/python3
"""The real program under a Wayland compositor that frames or tiles its
windows itself (KWin, sway), driven with the compositor's own keys and
requests, and read from the screen as a user sees it: after each one the
program still runs, its window is back at its size (and at its place,
where the compositor leaves it floating), and every control is drawn.

KWin: Meta+PgUp (maximize), Meta+Left/Right (quick tiling), a double click
on the caption (KWin's default: maximize) and its window menu (Alt+F3),
whose Maximize and More Actions > Fullscreen are chosen by their keys; an
entry KWin does not offer leaves the menu open, which is read and said. A
resizable window (GTK's) is driven the same way first and must be
maximized, made full screen and tiled by each: they reach KWin, so that a
window left alone is one KWin refuses to make large. KWin draws the frame:
its title bar above the window has one button fewer (the maximize) than the
resizable one's, and is drawn as the resizable window's while the window
has the focus, otherwise while a second window has it, and as before once
a click into the window gives it back.
sway: tiled (`floating disable`, and its floating toggle key) and full
screen (its key, and `fullscreen enable`): sway draws its own title bar
above the window, and the window leaves the full-screen state; the title
bar is in sway's focused colours but while a second window has the focus.

The order of the reads: the program's Wayland messages (WAYLAND_DEBUG) show
when the compositor has answered, and a Shift pressed after each of
KWin's keys and clicks reaches the program only once KWin has acted on
what came before.

Run it under tests/desktop/run-under-kwin or run-under-sway.
Usage: compositor_frame.py kwin|sway <program>
"""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
import screen  # noqa: E402
import x11_frame  # noqa: E402
import desktop_keys  # noqa: E402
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
    desktop_keys.await_message(process, log, mark, pattern, what, timeout=DEADLINE)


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


def commonest(shot, box):
    counts = {}
    for y in range(box[1], box[3] + 1):
        for x in range(box[0], box[2] + 1):
            counts[shot.pixel(x, y)] = counts.get(shot.pixel(x, y), 0) + 1
    return max(counts, key=counts.get)


def share(shot, box, colour):
    """The part of the rectangle's pixels that are of the colour."""
    pixels = [shot.pixel(x, y) for y in range(box[1], box[3] + 1)
              for x in range(box[0], box[2] + 1)]
    return pixels.count(colour) / len(pixels)


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True, timeout=10)


def double_click(x, y):
    x11_frame.click(x, y, count=2)


def bar_look(shot, bar):
    """How KWin draws a title bar where its caption is (the middle third):
    its commonest colour and its darkest, each of which follows the
    window's activation in KWin's colours."""
    third = (bar[2] - bar[0]) // 3
    middle = (bar[0] + third, bar[1] + 2, bar[2] - third, bar[3] - 2)
    darkest = min((shot.pixel(x, y) for y in range(middle[1], middle[3] + 1)
                   for x in range(middle[0], middle[2] + 1)), key=sum)
    return commonest(shot, middle), darkest


def window_menu(keys, what):
    """KWin's window menu (Alt+F3) for the active window, its entry chosen by
    the mnemonics of KWin's labels (each typed once what the one before
    opened is drawn), and a Down after the last: whether KWin offered the
    entry and took it. An entry it takes closes the menu; one it disables or
    leaves out leaves the menu open, its highlight moved by the Down (then
    closed here with Escapes)."""
    before = screen.settled(f"the screen before {what}", timeout=DEADLINE)
    chord("alt", "F3")
    shot = screen.settled(f"no window menu of KWin's drawn on Alt+F3 for {what}",
                          lambda s: s != before, timeout=DEADLINE)
    # The menu: what Alt+F3 drew, its background the commonest colour there
    # and most of its pixels while it is open.
    menu = shot.differs_from(before)
    background = commonest(shot, menu)

    def menu_open(s):
        return share(s, menu, background) > 0.5
    for key in keys[:-1]:
        xdotool("key", key)
        shot = screen.settled(f"no submenu drawn on {key} for {what}",
                              lambda s, last=shot: s != last, timeout=DEADLINE)
    xdotool("key", keys[-1], "Down")
    shot = screen.settled(f"neither the menu closed nor its highlight moved on {what}",
                          lambda s, last=shot: s != last, timeout=DEADLINE)
    if not menu_open(shot):
        return True
    xdotool("key", *["Escape"] * len(keys))
    screen.settled(f"KWin's window menu still open after {what} and Escape",
                   lambda s: not menu_open(s), timeout=DEADLINE)
    return False


KWIN_KEYS = [("Meta+PgUp (maximize)", ("super", "Prior")),
             ("Meta+PgUp again", ("super", "Prior")),
             ("Meta+Left (tile left)", ("super", "Left")),
             ("Meta+Right (tile right)", ("super", "Right")),
             ("Meta+Right again", ("super", "Right"))]


# KWin's ways to make a window large other than its keys: its default for a
# double click on the caption (maximize), and the entries of its window
# menu by their mnemonics ("Ma&ximize"; "&More Actions", "&Fullscreen").
CAPTION_DOUBLE_CLICK = "a double click on the caption"
MENU_MAXIMIZE = ("the window menu's Maximize", ("x",))
MENU_FULL_SCREEN = ("the window menu's More Actions, Fullscreen", ("m", "f"))


def reference_window():
    """A resizable window driven with KWin's keys, double click and menu:
    what they do to a window that may be made large, its frame's buttons,
    and how KWin draws the bar of an active window."""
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
        active = bar_look(shot, bar)
        caption = (bar[0] + (bar[2] - bar[0]) // 3, (bar[1] + bar[3]) // 2)

        def maximized(b):
            return b[2] - b[0] + 1 == KWIN_OUTPUT[2]

        def restored(b):
            return b == box
        output = (KWIN_OUTPUT[0], KWIN_OUTPUT[1], KWIN_OUTPUT[0] + KWIN_OUTPUT[2] - 1,
                  KWIN_OUTPUT[1] + KWIN_OUTPUT[3] - 1)
        for what, act, expected in [
                ("Meta+PgUp", lambda: chord("super", "Prior"), maximized),
                ("Meta+PgUp again", lambda: chord("super", "Prior"), restored),
                (CAPTION_DOUBLE_CLICK, lambda: double_click(*caption), maximized),
                # Restored where the maximized window's caption now is.
                (f"{CAPTION_DOUBLE_CLICK} again",
                 lambda: double_click(KWIN_OUTPUT[2] // 3, caption[1] - box[1]), restored),
                (MENU_MAXIMIZE[0], lambda: window_menu(*MENU_MAXIMIZE[::-1]), maximized),
                (f"{MENU_MAXIMIZE[0]} again", lambda: window_menu(*MENU_MAXIMIZE[::-1]),
                 restored),
                (MENU_FULL_SCREEN[0], lambda: window_menu(*MENU_FULL_SCREEN[::-1]),
                 lambda b: b == output),
                (f"{MENU_FULL_SCREEN[0]} again",
                 lambda: window_menu(*MENU_FULL_SCREEN[::-1]), restored),
                ("Meta+Left", lambda: chord("super", "Left"),
                 lambda b: b[0] == 0 and b[2] < KWIN_OUTPUT[2] // 2 + 2),
                ("Meta+Right", lambda: chord("super", "Right"),
                 lambda b: b[0] >= KWIN_OUTPUT[2] // 2 - 2 and b[2] == KWIN_OUTPUT[2] - 1)]:
            if act() is False:
                fail(f"KWin's {what} not offered for a resizable window")
            screen.settled(lambda s: f"KWin's {what} did not act on a resizable window "
                           f"(at {drawn(s)})", lambda s: drawn(s) and expected(drawn(s)),
                           timeout=DEADLINE)
            print(f"compositor_frame: {what} on a resizable window: at {drawn(screen.read())}")
        return buttons, active
    finally:
        harness.stop(process)
        # Gone, and KWin's desktop empty again (run-under-kwin makes the
        # pointer transparent).
        screen.settled(lambda s: f"something left on KWin's desktop at {drawn(s)}",
                       lambda s: drawn(s) is None, timeout=DEADLINE)


def kwin_bar(shot, where):
    """KWin's title bar over the client area at where: (left, top, right,
    bottom), as wide as the window, or an outline of a pixel wider (KWin 6's
    Breeze); or None."""
    box = drawn(shot, (where[0] - 20, where[1] - 60, x11_frame.CLIENT[0] + 40, 60))
    if (box is None or where[1] - box[1] < 15 or not 0 <= where[0] - box[0] <= 1 or
            not 0 <= box[2] - (where[0] + x11_frame.CLIENT[0] - 1) <= 1):
        return None
    return box[0], box[1], box[2], where[1] - 1


# A second window, small enough that, wherever KWin places it, it leaves
# the program's title bar in sight.
SECOND_WINDOW = x11_frame.REFERENCE.replace('title="Ravolt"', 'title="Second"').replace(
    "set_default_size(267, 255)", "set_default_size(120, 60)")


def check_kwin(program):
    reference, active = reference_window()
    print(f"compositor_frame: a resizable window's buttons (from the right): {reference}; "
          f"its bar, active: {active}")
    process, log = start(program)
    try:
        where = await_window(process, log, None, "the start")
        shot = screen.read()
        bar = kwin_bar(shot, where)
        if bar is None:
            fail(f"no title bar of KWin's over the window: drawn {drawn(shot)}, "
                 f"client area at {where}")
        own = x11_frame.buttons(shot, bar)
        print(f"compositor_frame: at the start: at {where}, framed by KWin, buttons {own}")
        if len(own) != len(reference) - 1:
            fail(f"{len(own)} buttons on KWin's frame, not one fewer (the maximize) than a "
                 f"resizable window's {len(reference)}")
        caption = (bar[0] + (bar[2] - bar[0]) // 3, (bar[1] + bar[3]) // 2)
        rows = [(what, lambda keys=keys: chord(*keys)) for what, keys in KWIN_KEYS]
        rows += [(CAPTION_DOUBLE_CLICK, lambda: double_click(*caption)),
                 (MENU_MAXIMIZE[0], lambda: window_menu(*MENU_MAXIMIZE[::-1])),
                 (MENU_FULL_SCREEN[0], lambda: window_menu(*MENU_FULL_SCREEN[::-1]))]
        for what, act in rows:
            mark = log.mark()
            offered = act()
            if offered is False:
                await_window(process, log, where, what)
                print(f"compositor_frame: {what}: not taken (the menu stayed open: KWin "
                      f"offers no such entry enabled); the window at {where}, every control "
                      "drawn")
                continue
            # KWin acts on its input in order: once the Shift reaches the
            # program, KWin has acted on what came before.
            xdotool("key", "shift")
            await_message(process, log, mark, SHIFT_PRESSED, f"{what} and a Shift after it")
            await_window(process, log, where, what)
            if kwin_bar(screen.read(), where) is None:
                fail(f"after {what}, no title bar of KWin's over the window")
            asked = "asked large" if log.since(mark, LARGE_CONFIGURE) else "not asked large"
            print(f"compositor_frame: after {what} ({asked}): back at {where}, "
                  "KWin's frame and every control drawn")
        check_kwin_activation(process, log, where, bar, active)
    finally:
        harness.stop(process)


def check_kwin_activation(process, log, where, bar, active):
    """The bar drawn active while the window has the focus, as KWin draws a
    resizable window's; inactive while a second window has it; active again
    after a click into the window."""
    look = bar_look(screen.settled("the window", timeout=DEADLINE), bar)
    if look != active:
        fail(f"the bar not drawn as an active window's: {look}, not {active}")
    second = subprocess.Popen([sys.executable, "-c", SECOND_WINDOW],
                              env=dict(os.environ, GDK_BACKEND="wayland"))
    try:
        shot = screen.settled(lambda s: f"the bar still {bar_look(s, bar)} with a second "
                              "window in front", lambda s: bar_look(s, bar) != active,
                              timeout=DEADLINE)
        inactive = bar_look(shot, bar)
        print(f"compositor_frame: active, the bar {active}; with a second window in front, "
              f"{inactive}")
        # Below the controls, where a click does nothing but activate.
        x11_frame.click(where[0] + 20, where[1] + x11_frame.CLIENT[1] - 40)
        screen.settled(lambda s: f"the bar still {bar_look(s, bar)} after a click into the "
                       "window", lambda s: bar_look(s, bar) == active, timeout=DEADLINE)
        await_window(process, log, where, "the click")
        print("compositor_frame: after a click into the window: the bar active again")
    finally:
        harness.stop(second)


# --- sway --------------------------------------------------------------------

def sway_windows():
    """The windows in sway's tree, tiled and floating."""
    tree = json.loads(subprocess.run(["swaymsg", "-t", "get_tree"], capture_output=True,
                                     text=True, check=True, timeout=10).stdout)
    nodes, found = [tree], []
    while nodes:
        node = nodes.pop()
        if node.get("pid"):
            found.append(node)
        nodes += node.get("nodes", []) + node.get("floating_nodes", [])
    return found


def sway_node(pid):
    node = next((node for node in sway_windows() if node["pid"] == pid), None)
    if node is None:
        fail(f"no window of pid {pid} in sway's tree")
    return node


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
            node = {}

            def held():
                node.update(sway_node(pid))
                return node["fullscreen_mode"] == 0 and node["type"] == kind
            if not harness.wait_until(held, DEADLINE):
                fail(f"after {what} sway holds the window as {node['type']}, full screen "
                     f"mode {node['fullscreen_mode']}, not as {kind}")
            places, title = sway_places(node)
            if kind == "floating_con" and start_place not in places:
                fail(f"after {what} sway floats the window at {places}, not at {start_place}")
            where = await_window(process, log, places, what)
            if not sway_title(screen.read(), title):
                fail(f"after {what}, no title bar of sway's at {title}")
            print(f"compositor_frame: after {what}: {kind} at {where}, at its size, "
                  "every control drawn, sway's title bar above it")
        check_sway_activation(process, log)
    finally:
        harness.stop(process)


def sway_settled(process, log, what):
    """Where the window is, once sway's tree holds what sway has decided and
    the window is drawn whole at one of the places that gives: its client
    area and its title bar's area."""
    def settled():
        places, title = sway_places(sway_node(process.pid))
        where = await_window(process, log, places, what)
        return (where, title) if sway_places(sway_node(process.pid)) == (places, title) else None
    got = harness.wait_until(settled, DEADLINE)
    if not got:
        fail(f"sway's tree did not settle after {what}")
    return got


def check_sway_activation(process, log):
    """sway's title bar over the window in its focused colours while the
    window has the focus; in others while a second window has it; focused
    again after a click into the window."""
    where, title = sway_settled(process, log, "the last action")
    if not sway_title(screen.read(), title):
        fail(f"the title bar not in sway's focused colours at {title}")
    second = subprocess.Popen([sys.executable, "-c", SECOND_WINDOW],
                              env=dict(os.environ, GDK_BACKEND="wayland"))
    try:
        # sway tiles the second window beside this one and gives it the
        # focus: the title bar's colour changes once both are drawn.
        def unfocused(s):
            return (len(sway_windows()) == 2 and not sway_title(s, sway_places(
                sway_node(process.pid))[1]))
        screen.settled("the title bar still in sway's focused colours with a second window "
                       "beside it", unfocused, timeout=DEADLINE)
        where, title = sway_settled(process, log, "a second window")
        shot = screen.settled("the screen with a second window", timeout=DEADLINE)
        colour = commonest(shot, (title[0], title[1], title[0] + title[2] - 1,
                                  title[1] + title[3] - 1))
        if sway_title(shot, title):
            fail("the title bar in sway's focused colours with a second window focused")
        print(f"compositor_frame: with a second window beside it, at {where}, its title bar "
              f"{colour}, not focused {SWAY_TITLE}")
        # Below the controls, where a click does nothing but focus; the
        # pointer left there, as sway's focus follows it.
        xdotool("mousemove", str(where[0] + 20), str(where[1] + x11_frame.CLIENT[1] - 40),
                "click", "1")
        screen.settled(f"the title bar at {title} not focused after a click into the window",
                       lambda s: sway_title(s, title), timeout=DEADLINE)
        await_window(process, log, where, "the click")
        print("compositor_frame: after a click into the window: its title bar focused again")
    finally:
        harness.stop(second)



def main():
    checks = {"kwin": check_kwin, "sway": check_sway}
    if len(sys.argv) != 3 or sys.argv[1] not in checks:
        fail("usage: compositor_frame.py kwin|sway <program>")
    checks[sys.argv[1]](sys.argv[2])


if __name__ == "__main__":
    main()
