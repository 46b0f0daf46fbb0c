#!/usr/bin/python3
"""The title bar of the real program under a compositor that leaves the
frame to the client (weston, mutter, GNOME Shell), read from the screen as
a user sees it: a caption, a minimize and a close button, and no maximize
button. The buttons are then used: a drag on the bar moves the window,
minimize takes it off the screen, close ends the program.

Run it under tests/desktop/run-under-weston --x11 or run-under-mutter
[--gnome-shell]: the screen is the compositor's window on Xvfb (or mutter's
devkit viewer there), read back with ImageMagick's import, and the input is
real (xdotool, through the compositor's X11 seat or the viewer).

Usage: title_bar.py <program>
       title_bar.py --installed <build-dir>
With --installed, the build is installed into a temporary prefix first and
the installed program is the one run: it finds its title bar where it is
installed.
"""
import os
import subprocess
import sys
import tempfile

# The screen as the tests read it, shared with the Qt Test programs' header.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
import screen  # noqa: E402

# The client area's width in the design (4005 twips at 15 to the pixel).
CLIENT_WIDTH = 267
# The band at the top of the client area (Shape1), which spans its width.
HEADER = (255, 255, 0)
# The compositor's output on the screen, as left, top, width and height:
# its window, 800 by 600 at the top left, or where the runner found it
# (mutter's devkit viewer shows it below a header bar of its own).
AREA = tuple(int(v) for v in os.environ.get("RAVOLT_OUTPUT", "0,0,800,600").split(","))
# The part of the screen searched: from its top left to the output's far corner.
OUTPUT = (AREA[0] + AREA[2], AREA[1] + AREA[3])
OFF_OUTPUT = (1000, 700)
# How far a window dragged by the caption may end from where the pointer
# took it: mutter's devkit moves it a pixel further down (60, 41 for a drag
# of 60, 40, each time), though the pointer's moves reach the client exact.
MOVE_SLACK = 1 if "RAVOLT_OUTPUT" in os.environ else 0


def fail(message):
    print(f"title_bar: {message}", file=sys.stderr)
    sys.exit(1)


class Screen(screen.Shot):
    """The screen as pixels, read now through the shared reader; each use
    of it below sits in a wait for what it is to show."""

    def __init__(self, shot=None):
        shot = shot or screen.read()
        super().__init__(shot.width, shot.height, shot.data)

    def run(self, colour, length, area=OUTPUT):
        """The first row with `length` pixels of a colour in a row, within
        the compositor's output, as (left, y, right) of that run, or None."""
        return super().run(colour, length, (0, 0, *area))


def xdotool(*steps):
    subprocess.run(["xdotool", *map(str, steps)], check=True, timeout=10)


def enter_at(point):
    """The pointer to `point` from outside the compositor's window: weston's
    X11 seat takes X's pointer position as it enters that window."""
    xdotool("mousemove", *OFF_OUTPUT)
    xdotool("mousemove", *point)


def client_area(screen):
    """Left, top and right of the window's client area, or None: the top row
    of the band that spans it (the icon on the title bar has its colour too,
    but not its width)."""
    band = screen.run(HEADER, CLIENT_WIDTH)
    if band is None or band[2] - band[0] + 1 != CLIENT_WIDTH:
        return None
    return band


def point_at(point):
    """The pointer to `point` as enter_at, and back once the compositor has
    drawn its sprite there: it has taken the move then, and a click that
    follows lands where the test aims, however busy the machine."""
    before = screen.read()
    enter_at(point)
    near = (max(point[0] - 12, 0), max(point[1] - 12, 0), 24, 24)
    screen.when(lambda shot: shot.differs_from(before, near),
                f"no pointer drawn at {point} after moving it there")


def wait_for(what, condition, seconds=5):
    """Polls `condition` until it holds; `what` (a text, or a function
    called then for one) says what failed otherwise."""
    value = harness.wait_until(condition, seconds, 0.1)
    if not value:
        fail(f"{what() if callable(what) else what} within {seconds} s")
    return value


def shown_window():
    return wait_for("no window of the client area's width on the screen",
                    lambda: client_area(Screen()))


def away_from(client):
    """A point in the compositor's window far from the client area: the
    compositor draws its pointer into its picture."""
    x = OUTPUT[0] - 10 if client[0] < AREA[0] + AREA[2] / 2 else AREA[0] + 10
    y = OUTPUT[1] - 10 if client[1] < AREA[1] + AREA[3] / 2 else AREA[1] + 10
    return x, y


def ink_of(screen, client):
    """The title bar above the client area: its rows, and the set of its
    pixels that differ from its background (text and glyphs)."""
    left, top, right = client
    background = screen.pixel(left + 1, top - 1)
    bar_top = top - 1
    while bar_top > 0 and screen.pixel(left + 1, bar_top - 1) == background:
        bar_top -= 1
    if top - bar_top < 12:
        fail(f"no title bar above the client area: {top - bar_top} rows of {background}")
    ink = set()
    for y in range(bar_top, top):
        for x in range(left, right + 1):
            if sum(abs(a - b) for a, b in zip(screen.pixel(x, y), background)) > 60:
                ink.add((x, y))
    return (bar_top, top), ink


def clusters(ink, gap=4):
    """The ink in runs of columns, split where `gap` columns or more hold
    none: the icon, the caption and each button apart."""
    columns = sorted({x for x, _ in ink})
    groups, current = [], []
    for x in columns:
        if current and x - current[-1] > gap:
            groups.append(current)
            current = []
        current.append(x)
    if current:
        groups.append(current)
    return [{p for p in ink if group[0] <= p[0] <= group[-1]} for group in groups]


def box(points):
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    return min(xs), min(ys), max(xs), max(ys)


def components(points):
    """How many 8-connected pieces the points make (a caption's letters)."""
    left, count = set(points), 0
    while left:
        count += 1
        stack = [left.pop()]
        while stack:
            x, y = stack.pop()
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    if (x + dx, y + dy) in left:
                        left.remove((x + dx, y + dy))
                        stack.append((x + dx, y + dy))
    return count


def glyph(points):
    """What a button's glyph shows: 'minimize' (a flat bar), 'close' (a
    cross), 'maximize' (a frame), or 'unknown' with its size."""
    l, t, r, b = box(points)
    w, h = r - l + 1, b - t + 1

    def inked(x, y, reach=1):
        return any((x + dx, y + dy) in points
                   for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1))

    if h <= 3 and w >= 5:
        return "minimize"
    if w >= 5 and h >= 5:
        corners = all(inked(x, y) for x, y in ((l, t), (r, t), (l, b), (r, b)))
        middle = inked((l + r) // 2, (t + b) // 2)
        # A frame has its sides whole and its middle empty; a cross has
        # its middle inked and its sides empty half-way along.
        sides = (all(inked(x, t, 0) or inked(x, t + 1, 0) for x in range(l, r + 1)) and
                 all(inked(l, y, 0) or inked(l + 1, y, 0) for y in range(t, b + 1)))
        if corners and sides:
            return "maximize"
        if corners and middle and not inked((l + r) // 2, t, 0) and not inked(l, (t + b) // 2, 0):
            return "close"
    return f"unknown ({w}x{h})"


def where_now(guess):
    """The client area with the pointer away from it, near `guess`: the
    compositor's pointer drawn over the band would hide its top rows."""
    enter_at(away_from(guess))
    # Alike in two reads: the pointer's sprite gone from where it was.
    shot = screen.settled("no window of the client area's width on the screen",
                          lambda shot: client_area(Screen(shot)), timeout=5)
    return client_area(Screen(shot))


def read_bar(client):
    """The caption's box and the buttons right of it, from the screen."""
    screen = Screen()
    rows, ink = ink_of(screen, client)
    parts = clusters(ink)
    if not parts:
        fail("the title bar is blank")
    caption = max(parts, key=lambda p: box(p)[2] - box(p)[0])
    l, t, r, b = box(caption)
    pieces = components(caption)
    if r - l + 1 < 25 or not 6 <= b - t + 1 <= 20 or pieces < 2:
        fail(f"no caption on the title bar: its widest mark is {r - l + 1}x{b - t + 1} px "
             f"in {pieces} pieces")
    buttons = [(glyph(p), box(p)) for p in parts if box(p)[0] > r]
    return (l, t, r, b), rows, buttons


def start(program):
    process = subprocess.Popen([program], stderr=subprocess.PIPE, text=True)
    return process, where_now(shown_window())


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


def stop(process):
    harness.stop(process, "the program", must_end=True)


# Qt 6.8's text input warns when the compositor's leave for the window comes
# after the window's surface is gone, as it may at close (later Qt is silent
# there): no fault of the program's, and the one line let through.
def qt_close_noise(line):
    return (("zwp_text_input_v3_leave" in line and "Got leave event for surface 0x0" in line)
            or ("disableSurface" in line and "Try to disable surface 0x0" in line))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--installed":
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run(["cmake", "--install", sys.argv[2], "--prefix", prefix],
                           stdout=subprocess.DEVNULL, check=True)
            check(os.path.join(prefix, "bin", "ravolt"))
    elif len(sys.argv) == 2:
        check(sys.argv[1])
    else:
        fail("usage: title_bar.py <program> | --installed <build-dir>")


def check(program):
    if os.environ.get("QT_QPA_PLATFORM") != "wayland" or "DISPLAY" not in os.environ:
        fail("runs under tests/desktop/run-under-weston --x11 or run-under-mutter")

    process, client = start(program)
    try:
        caption, rows, buttons = read_bar(client)
        kinds = [kind for kind, _ in buttons]
        print(f"title_bar: caption {caption[2] - caption[0] + 1} px wide on a bar of "
              f"{rows[1] - rows[0]} rows; buttons from the left: {', '.join(kinds) or 'none'}")
        if "maximize" in kinds:
            fail("the title bar has a maximize button")
        if sorted(kinds) != ["close", "minimize"]:
            fail(f"the title bar's buttons are not minimize and close: {kinds}")
        at = {kind: centre(rect) for kind, rect in buttons}

        # A drag on the caption moves the window by as much.
        grip = (caption[0] + 4, (rows[0] + rows[1]) // 2)
        point_at(grip)
        steps = ["mousedown", "1", "sleep", "0.1"]
        for i in range(1, 7):
            steps += ["mousemove", grip[0] + 60 * i // 6, grip[1] + 40 * i // 6, "sleep", "0.05"]
        xdotool(*steps, "mouseup", "1")
        moved = (client[0] + 60, client[1] + 40, client[2] + 60)
        now = where_now(moved)
        if now is None or any(abs(a - b) > MOVE_SLACK for a, b in zip(now, moved)):
            fail(f"the window at {now and now[:2]}, not moved from {client[:2]} by (60, 40), "
                 "after a drag on its caption")
        at = {kind: (x + now[0] - client[0], y + now[1] - client[1]) for kind, (x, y) in at.items()}

        # Minimize takes the window off the screen; the program goes on.
        point_at(at["minimize"])
        xdotool("click", "1")
        wait_for("the window still on the screen after a click on minimize",
                 lambda: client_area(Screen()) is None)
        if process.poll() is not None:
            fail(f"the program ended on minimize, status {process.returncode}")
    finally:
        stop(process)

    # Close ends the program, as closing the window does.
    process, client = start(program)
    try:
        _, _, buttons = read_bar(client)
        close = [rect for kind, rect in buttons if kind == "close"]
        if not close:
            fail("no close button on a second start")
        point_at(centre(close[0]))
        xdotool("click", "1")
        try:
            status = process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            fail("the program still runs 5 s after a click on close")
        errors = "\n".join(line for line in process.stderr.read().splitlines()
                           if not qt_close_noise(line))
        if status != 0 or errors:
            fail(f"closed, the program exited {status}: {errors}")
    finally:
        stop(process)
    print("title_bar: minimize took the window off the screen, close ended the program")


if __name__ == "__main__":
    main()
