#!/usr/bin/python3
"""The window icon as the X server holds it for a task switcher or a title
bar: the real program on a private X server (run this under on-xvfb) at a
scale factor, its _NET_WM_ICON read back with xprop. It must carry 16, 32
and 48 device pixel entries, each the icon's SVG rendered at that size.

Usage: window_icon.py <program> <icon.svg> <scale>
"""
import os
import subprocess
import sys
import tempfile

from x_window import window_of

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402

WANTED = (16, 32, 48)


def fail(message):
    print(f"window_icon: {message}", file=sys.stderr)
    sys.exit(1)


def icon_entries(window):
    """{(width, height): [ARGB pixels]} from the window's _NET_WM_ICON."""
    run = subprocess.run(["xprop", "-id", window, "-notype", "-f", "_NET_WM_ICON", "32c",
                          "_NET_WM_ICON"], capture_output=True, text=True, check=True)
    _, found, values = run.stdout.partition("=")
    if not found:
        return {}
    numbers = [int(v) for v in values.replace("\n", " ").split(",")]
    entries, i = {}, 0
    while i + 2 <= len(numbers):
        width, height = numbers[i], numbers[i + 1]
        entries.setdefault((width, height), numbers[i + 2:i + 2 + width * height])
        i += 2 + width * height
    return entries


def premultiplied(a, r, g, b):
    return (a, r * a // 255, g * a // 255, b * a // 255)


def rendering(svg, size, work):
    """The SVG at size x size as premultiplied (a, r, g, b) tuples."""
    png = os.path.join(work, f"{size}.png")
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png, svg], check=True)
    raw = subprocess.run(["convert", png, "-depth", "8", "rgba:-"], capture_output=True,
                         check=True).stdout
    if len(raw) != size * size * 4:
        fail(f"the {size} px rendering has {len(raw)} bytes")
    return [premultiplied(raw[i + 3], raw[i], raw[i + 1], raw[i + 2])
            for i in range(0, len(raw), 4)]


def main(program, svg, scale):
    with tempfile.TemporaryDirectory() as work:
        env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
        env.update(QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=scale, XDG_RUNTIME_DIR=work)
        process = subprocess.Popen([program], env=env, stderr=subprocess.DEVNULL)
        try:
            window = window_of(process)
            # Qt sets the icon before mapping; the wait only covers a slow server.
            entries = harness.wait_until(lambda: icon_entries(window), 5)
        finally:
            harness.stop(process, "the program", must_end=True)

        sizes = " ".join(f"{w}x{h}" for w, h in entries)
        print(f"scale {scale}: _NET_WM_ICON holds {sizes or 'nothing'}")
        missing = [f"{s}x{s}" for s in WANTED if (s, s) not in entries]
        if missing:
            fail(f"scale {scale}: no {', '.join(missing)} entry among {sizes or 'none'}")
        for size in WANTED:
            expected = rendering(svg, size, work)
            if sum(1 for p in expected if p[0] == 255) < size * size // 4:
                fail(f"the {size} px rendering of the SVG is mostly transparent")
            got = [premultiplied(v >> 24, (v >> 16) & 255, (v >> 8) & 255, v & 255)
                   for v in entries[(size, size)]]
            # Qt hands the pixels over unpremultiplied: a unit of rounding either way.
            worst = max(abs(x - y) for p, q in zip(got, expected) for x, y in zip(p, q))
            if worst > 2:
                fail(f"scale {scale}: the {size}x{size} entry is not the icon rendered at "
                     f"{size} px (a channel differs by {worst})")
        print(f"scale {scale}: {', '.join(f'{s}x{s}' for s in WANTED)} are the icon's pixels")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        fail(__doc__)
    main(*sys.argv[1:])
