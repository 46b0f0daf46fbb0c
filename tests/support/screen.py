"""The screen as a person sees it, for every desktop test that reads it: the
X server's pixels (Xvfb itself, or the output a compositor draws into its
window there), read back with ImageMagick's import.

A read is only worth acting on once what it is to show has been drawn, so
every read a test compares or measures goes through `when` or `settled`:
  - a compositor's output is black until it first draws its desktop, and
    black is not the desktop (`compositor_drawn` knows weston's, which
    run-under-weston sets to one colour);
  - the tempo box's caret blinks, so two pictures of the same window differ
    by its phase; `without_caret` paints it out before any comparison.
A deadline, never a fixed sleep: a fast machine passes at once, a slow one
when it gets there. The Qt Test programs read the screen through screen.h
beside this file, on the same rules.
"""
import subprocess
import sys
import time

# The desktop colour that run-under-weston gives weston (background-color
# in its weston.ini), and the output's place on the X screen.
WESTON_DESKTOP = (0x00, 0x22, 0x44)
WESTON_OUTPUT = (0, 0, 800, 600)  # left, top, width, height
# The largest pointer sprite a compositor draws into its output, which it
# leaves where the pointer last was.
POINTER_SIZE = 64
# How far from its hot spot a client's cursor reaches (Qt's cursors are 24
# or 32 pixels at scale 1).
CURSOR_REACH = 32
# The tempo box's fill: the caret is drawn inside it.
TEMPO_BOX = (255, 128, 0)
# The program's client area: its size, its background, and its controls
# (left, top, width, height within it), which a black box would hide where
# they are not drawn.
CLIENT_SIZE = (267, 255)
BACKGROUND = (241, 205, 0)
CONTROLS = {"tempo box": (72, 48, 177, 19), "slider": (72, 80, 177, 32),
            "Reset box": (16, 96, 49, 13)}

# Each read takes ImageMagick tens of milliseconds; the polls need no more.
POLL = 0.05


class Shot:
    """One read of the screen (or of one window): rows of (r, g, b)."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, bytes(data)

    def __eq__(self, other):
        return isinstance(other, Shot) and (self.width, self.height, self.data) == \
            (other.width, other.height, other.data)

    def size(self):
        return self.width, self.height

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def rows(self, left, top, right, bottom):
        """The pixels of a rectangle (edges included), as one bytes a row."""
        return [self.data[3 * (y * self.width + left):3 * (y * self.width + right + 1)]
                for y in range(top, bottom + 1)]

    def box_of(self, colour, area=None):
        """(left, top, right, bottom) of the pixels of one colour, or None."""
        left, top, width, height = area or (0, 0, self.width, self.height)
        packed = bytes(colour)
        xs, ys = [], []
        for y in range(top, top + height):
            row = self.data[3 * (y * self.width + left):3 * (y * self.width + left + width)]
            at = row.find(packed)
            while at >= 0 and at % 3:
                at = row.find(packed, at + 1)
            if at < 0:
                continue
            last = row.rfind(packed)
            while last % 3:
                last = row.rfind(packed, 0, last + 2)
            xs += [left + at // 3, left + last // 3]
            ys.append(y)
        return (min(xs), min(ys), max(xs), max(ys)) if xs else None

    def run(self, colour, length, area=None):
        """The first row that holds `length` pixels of a colour in a row,
        as (left, y, right) of that row's run, or None."""
        left, top, width, height = area or (0, 0, self.width, self.height)
        packed = bytes(colour) * length
        for y in range(top, top + height):
            row = self.data[3 * (y * self.width + left):3 * (y * self.width + left + width)]
            at = row.find(packed)
            while at >= 0 and at % 3:
                at = row.find(packed, at + 1)
            if at >= 0:
                right = at // 3 + length
                while right < width and row[3 * right:3 * right + 3] == bytes(colour):
                    right += 1
                return left + at // 3, y, left + right - 1
        return None

    def differs_from(self, other, area=None):
        """(left, top, right, bottom) of the pixels where this read and
        another of the same size differ, within area; None if nowhere."""
        left, top, width, height = area or (0, 0, self.width, self.height)
        xs, ys = [], []
        for y in range(top, top + height):
            a = self.data[3 * (y * self.width + left):3 * (y * self.width + left + width)]
            b = other.data[3 * (y * other.width + left):3 * (y * other.width + left + width)]
            if a == b:
                continue
            first = next(i for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])
            last = next(i for i in range(len(a) - 3, -1, -3) if a[i:i + 3] != b[i:i + 3])
            xs += [left + first // 3, left + last // 3]
            ys.append(y)
        return (min(xs), min(ys), max(xs), max(ys)) if xs else None

    def crop(self, box):
        """The rectangle (edges included) as a shot of its own."""
        left, top, right, bottom = box
        return Shot(right - left + 1, bottom - top + 1, b"".join(self.rows(*box)))

    def painted(self, box, colour):
        """A copy with the rectangle (edges included, clipped to the shot)
        filled with colour."""
        left, top = max(box[0], 0), max(box[1], 0)
        right, bottom = min(box[2], self.width - 1), min(box[3], self.height - 1)
        if left > right or top > bottom:
            return self
        data = bytearray(self.data)
        run = bytes(colour) * (right - left + 1)
        for y in range(top, bottom + 1):
            at = 3 * (y * self.width + left)
            data[at:at + len(run)] = run
        return Shot(self.width, self.height, data)


def parse_ppm(ppm):
    fields, at = [], 0
    while len(fields) < 4:  # P6, width, height, maximum; comments between
        while ppm[at:at + 1].isspace():
            at += 1
        if ppm[at:at + 1] == b"#":
            at = ppm.index(b"\n", at)
            continue
        end = at
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise AssertionError(f"import gave no 8-bit PPM: {fields}")
    width, height = int(fields[1]), int(fields[2])
    return Shot(width, height, ppm[at + 1:at + 1 + width * height * 3])


def read(window="root"):
    """The screen (or one X window, by id) as it is now."""
    ppm = subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"],
                         capture_output=True, check=True, timeout=20).stdout
    return parse_ppm(ppm)


def fail(message):
    print(f"screen: {message}", file=sys.stderr)
    sys.exit(1)


def when(condition, what, timeout=10, window="root"):
    """Reads until condition(shot) gives something true; returns (that
    value, the shot). Fails, saying `what` (a text, or a function of the
    last shot giving one), once the deadline passes."""
    deadline = time.monotonic() + timeout
    while True:
        shot = read(window)
        value = condition(shot)
        if value:
            return value, shot
        if time.monotonic() > deadline:
            fail(f"{what(shot) if callable(what) else what} within {timeout} s")
        time.sleep(POLL)


def black_run(shot, left, top, width, height, length=8):
    """The first row of the rectangle with `length` black pixels in a row,
    or None."""
    for y in range(top, top + height):
        run = 0
        for x in range(left, left + width):
            run = run + 1 if shot.pixel(x, y) == (0, 0, 0) else 0
            if run >= length:
                return y
    return None


def undrawn(shot, left, top):
    """What is wrong with the program's client area whose top left corner
    is at (left, top) on the shot, or None: it is 255 pixels high and every
    control is drawn (a window still being drawn, or one a compositor has
    not given its buffer back, shows black where a control should be)."""
    width, height = CLIENT_SIZE
    if top + height >= shot.height:
        return f"the window's client area runs off the screen at {(left, top)}"
    # 20 pixels in from the left edge: inside the corner, which a frame may
    # round.
    if (shot.pixel(left + 20, top + height - 1) != BACKGROUND or
            shot.pixel(left + 20, top + height) == BACKGROUND):
        return "the client area not 255 pixels high"
    for name, (x, y, w, h) in CONTROLS.items():
        row = black_run(shot, left + x, top + y, w, h)
        if row is not None:
            return f"the {name} black at row {row - top} of the client area"
    return None


def without_caret(shot):
    """The shot with the inside of the tempo box filled with its own
    colour, so that the caret's phase is not in it. For a box that holds no
    text a test reads: the text would go too."""
    box = shot.box_of(TEMPO_BOX)
    return shot.painted(box, TEMPO_BOX) if box else shot


def settled(what, condition=lambda shot: True, timeout=10, window="root", mask=without_caret):
    """Reads until two reads in a row are alike once masked (by default,
    the caret painted out) and condition holds on them: the masked shot.
    A picture still being drawn differs from the next; a blinking caret
    does not count."""
    deadline = time.monotonic() + timeout
    before = None
    while True:
        now = mask(read(window))
        if now == before and condition(now):
            return now
        if time.monotonic() > deadline:
            fail(f"{what(now) if callable(what) else what}: the screen did not settle "
                 f"within {timeout} s")
        before = now
        time.sleep(POLL)


def sprite(shot, desktop=WESTON_DESKTOP, output=WESTON_OUTPUT):
    """On an empty desktop, (left, top, right, bottom) of what is not the
    desktop colour in the output: the pointer's sprite, which weston draws
    from its start at its own idea of the pointer and leaves where the
    pointer left the output, over any window placed there; or None."""
    left, top, width, height = output
    plain = shot.painted((left, top, left + width - 1, top + height - 1), desktop)
    return shot.differs_from(plain, output)


def pointer_zone(empty, desktop=WESTON_DESKTOP, output=WESTON_OUTPUT):
    """Where the pointer's sprite can be from now on, while the pointer does
    not move: around the one on the empty desktop. A window that weston maps
    under its pointer takes the pointer's focus and sets a cursor of its own
    (an I-beam over the tempo box), at most CURSOR_REACH pixels from the
    same hot spot. None if there is no sprite."""
    box = sprite(empty, desktop, output)
    return box and (box[0] - CURSOR_REACH, box[1] - CURSOR_REACH,
                    box[2] + CURSOR_REACH, box[3] + CURSOR_REACH)


def compositor_drawn(shot, desktop=WESTON_DESKTOP, output=WESTON_OUTPUT):
    """Whether the compositor has drawn its empty desktop: its output is the
    desktop colour but for, at most, the pointer's sprite."""
    left, top, width, height = output
    if shot.width < left + width or shot.height < top + height:
        return False
    odd = sprite(shot, desktop, output)
    return odd is None or (odd[2] - odd[0] < POINTER_SIZE and odd[3] - odd[1] < POINTER_SIZE)


def empty_desktop(timeout=10):
    """weston's output once drawn and settled, with no window on it."""
    return settled("weston's empty desktop", compositor_drawn, timeout)
