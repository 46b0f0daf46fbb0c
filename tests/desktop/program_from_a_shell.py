#!/usr/bin/python3
"""The real program started as a user starts it from a shell.

  bad-environment: with no display, a dead X display or a dead Wayland
      socket it prints one line and exits with status 1, without a core
      dump; with QT_QPA_PLATFORM=offscreen set by the user it still runs.
  no-command-line: on an X server (run it under on-xvfb), Qt's own options
      change nothing: the caption, the place and the pixels of the window
      are those of a start without them.
  wayland-graphics: under weston (run it under run-under-weston --x11), the
      window that draws in software reaches the screen without a graphics
      driver in the process and with nothing on its standard error; a Qt
      variable of the user's that asks for EGL still gets it.

Usage: program_from_a_shell.py bad-environment|no-command-line|wayland-graphics <program>
"""
import os
import re
import subprocess
import sys
import tempfile
import time

from x_window import window_of


def fail(message):
    print(f"program_from_a_shell: {message}", file=sys.stderr)
    sys.exit(1)


def free_display():
    for number in range(990, 1100):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(
                f"/tmp/.X{number}-lock"):
            return f":{number}"
    fail("no free display number")


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
    env.update(extra)
    return env


def bad_environment(program):
    with tempfile.TemporaryDirectory() as work:
        cases = {
            "no display": clean_env(XDG_RUNTIME_DIR=work),
            "dead X display": clean_env(XDG_RUNTIME_DIR=work, DISPLAY=free_display()),
            "dead Wayland socket": clean_env(XDG_RUNTIME_DIR=work, QT_QPA_PLATFORM="wayland",
                                             WAYLAND_DISPLAY="no-such-socket"),
        }
        for name, env in cases.items():
            # A core, if one were written, would land in the working folder.
            run = subprocess.run(["sh", "-c", 'ulimit -c unlimited; exec "$0"', program],
                                 env=env, cwd=work, capture_output=True, text=True, timeout=30)
            lines = run.stderr.splitlines()
            cores = [f for f in os.listdir(work) if f.startswith("core")]
            if run.returncode != 1 or len(lines) != 1 or cores:
                fail(f"{name}: status {run.returncode}, cores {cores}, stderr {run.stderr!r}")
            if "no display could be opened" not in lines[0]:
                fail(f"{name}: unclear message {lines[0]!r}")
            print(f"{name}: status 1, {lines[0]}")

        # Offscreen, chosen by the user, still gets the window to its first frame.
        env = clean_env(XDG_RUNTIME_DIR=work, QT_QPA_PLATFORM="offscreen",
                        QT_LOGGING_RULES="qt.widgets.painting=true")
        log_path = os.path.join(work, "paint.log")
        with open(log_path, "w") as log:
            process = subprocess.Popen([program], env=env, stderr=log)
        try:
            deadline = time.monotonic() + 10
            while "of Form1" not in open(log_path).read():
                if process.poll() is not None or time.monotonic() > deadline:
                    fail(f"offscreen: no frame, status {process.poll()}")
                time.sleep(0.05)
            print("offscreen: first frame painted")
        finally:
            process.kill()
            process.wait()


def look(program, arguments, work, name):
    env = clean_env(DISPLAY=os.environ["DISPLAY"], XDG_RUNTIME_DIR=work)
    process = subprocess.Popen([program, *arguments], env=env, stderr=subprocess.DEVNULL)
    try:
        window = window_of(process)
        title = subprocess.run(["xdotool", "getwindowname", window], capture_output=True,
                               text=True, check=True).stdout.strip()
        geometry = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True,
                                  check=True).stdout
        place = [line.strip() for line in geometry.splitlines()
                 if line.strip().startswith(("Absolute", "Width", "Height"))]
        # The tempo box's caret blinks: it is painted over before comparing.
        raw = os.path.join(work, f"{name}-raw.png")
        picture = os.path.join(work, f"{name}.png")
        subprocess.run(["import", "-window", window, raw], check=True, timeout=20)
        subprocess.run(["convert", raw, "-fill", "black", "-draw", "rectangle 72,48 248,66",
                        picture], check=True, timeout=20)
        return title, place, picture
    finally:
        process.terminate()
        process.wait()


def no_command_line(program):
    with tempfile.TemporaryDirectory() as work:
        plain = look(program, [], work, "plain")
        options = look(program, ["-reverse", "-qwindowtitle", "Hello", "-geometry",
                                 "300x200+200+150", "-platform", "offscreen", "-style", "windows",
                                 "--help"], work, "options")
        if plain[0] != "Ravolt" or options[0] != plain[0]:
            fail(f"caption {options[0]!r} where {plain[0]!r} is")
        if options[1] != plain[1]:
            fail(f"window at {options[1]} where {plain[1]} is")
        diff = subprocess.run(["compare", "-metric", "AE", plain[2], options[2], "null:"],
                              capture_output=True, text=True)
        if diff.returncode != 0:
            fail(f"the window looks different: {diff.stderr.strip()} pixels differ")
        print(f"options ignored: caption {options[0]!r}, {', '.join(options[1])}, same pixels")


# What a process maps once it has started a hardware-capable graphics stack.
# libEGL.so.1 itself is not among them: it is only the dispatcher that
# libQt6Gui links, mapped by every Qt program, X11 ones too.
GRAPHICS_STACK = {
    "an EGL driver": r"/libEGL_\w+\.so",
    "Mesa": r"(_dri\.so|/libgallium[-\w.]*\.so|/libgbm\.so|/libglapi\.so)",
    "LLVM": r"/libLLVM[-\w.]*\.so",
    "Qt's EGL integration": r"(wayland-egl|EglClientHwIntegration)[-\w.]*\.so",
}


def screen(path):
    """weston's output as the X server shows it, as raw pixels."""
    subprocess.run(["import", "-window", "root", "-depth", "8", f"rgb:{path}"], check=True,
                   timeout=20)
    with open(path, "rb") as f:
        return f.read()


def on_weston(program, extra, work):
    """Starts the program, waits for its first frame on weston's output and
    returns what it had mapped by then and its standard error."""
    err_path = os.path.join(work, "stderr")
    # The desktop as weston has settled it: two reads alike.
    empty, settled = None, screen(os.path.join(work, "empty.rgb"))
    deadline = time.monotonic() + 10
    while empty != settled and time.monotonic() < deadline:
        empty, settled = settled, screen(os.path.join(work, "empty.rgb"))
        time.sleep(0.1)
    with open(err_path, "w") as err:
        process = subprocess.Popen([program], env={**os.environ, **extra}, stderr=err)
    try:
        deadline = time.monotonic() + 20
        while screen(os.path.join(work, "now.rgb")) == empty:
            if process.poll() is not None or time.monotonic() > deadline:
                fail(f"{extra or 'plain start'}: no frame on weston's output, "
                     f"status {process.poll()}, stderr {open(err_path).read()!r}")
            time.sleep(0.1)
        with open(f"/proc/{process.pid}/maps") as f:
            maps = f.read()
    finally:
        process.terminate()
        process.wait()
    with open(err_path) as f:
        return maps, f.read()


def qt_version(maps):
    found = re.search(r"/libQt6Gui\.so\.(\d+)\.(\d+)\.(\d+)", maps)
    return tuple(int(n) for n in found.groups()) if found else None


def loaded(maps):
    return {what: sorted(set(re.findall(r"\S*" + pattern, maps)))
            for what, pattern in GRAPHICS_STACK.items() if re.search(pattern, maps)}


def wayland_graphics(program):
    if os.environ.get("QT_QPA_PLATFORM") != "wayland" or "DISPLAY" not in os.environ:
        fail("run this under run-under-weston --x11")
    with tempfile.TemporaryDirectory() as work:
        maps, stderr = on_weston(program, {}, work)
        version = qt_version(maps)
        stack = loaded(maps)
        if version and version < (6, 5):
            # Qt 6.4 draws its own title bar only when its EGL integration
            # has started: the frame weston needs costs it the stack.
            print(f"plain start: not checked on Qt {'.'.join(map(str, version))}, "
                  f"whose title bar needs {', '.join(stack) or 'nothing'}")
        elif stack:
            fail(f"plain start: the process mapped {stack}")
        else:
            print("plain start: first frame without EGL, Mesa or LLVM")
        if stderr:
            fail(f"plain start: standard error {stderr!r}")
        print("plain start: nothing on standard error")

        # The user's own choice of Qt's EGL platform is theirs to make.
        maps, _ = on_weston(program, {"QT_QPA_PLATFORM": "wayland-egl"}, work)
        stack = loaded(maps)
        if "an EGL driver" not in stack:
            fail(f"QT_QPA_PLATFORM=wayland-egl: no EGL driver mapped ({stack})")
        print(f"QT_QPA_PLATFORM=wayland-egl: honoured, {', '.join(stack)} mapped")


if __name__ == "__main__":
    modes = {"bad-environment": bad_environment, "no-command-line": no_command_line,
             "wayland-graphics": wayland_graphics}
    if len(sys.argv) != 3 or sys.argv[1] not in modes:
        fail(__doc__)
    modes[sys.argv[1]](sys.argv[2])
