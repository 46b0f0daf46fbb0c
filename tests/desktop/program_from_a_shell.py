#!/usr/bin/python3
"""The real program started as a user starts it from a shell.

  bad-environment: where Qt cannot run, the program prints one line naming
      the cause and exits with a non-zero status within a few seconds,
      without a core dump or a hang: no display, a dead X display, a dead
      Wayland socket, an X display of a depth Qt cannot draw on, an address
      space too small for Qt's threads (where Qt can run in it after all, the
      window appears), no thread for the user's processes; with
      QT_QPA_PLATFORM=offscreen set by the user it still runs.
  no-command-line: on an X server (run it under on-xvfb), Qt's own options
      change nothing: the caption, the place and the pixels of the window
      are those of a start without them.
  wayland-graphics: under weston (run it under run-under-weston --x11), the
      window that draws in software reaches the screen, framed, without a
      graphics driver in the process and with nothing on its standard
      error; a Qt variable of the user's that asks for EGL still gets it,
      and on Qt 6.4, where the program brings buffers of its own for the
      frame's sake, the window then looks as it does with them.

Usage: program_from_a_shell.py bad-environment|no-command-line|wayland-graphics <program>
"""
import contextlib
import os
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from x_window import window_of

# The screen as the tests read it, shared with the Qt Test programs' header.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import screen  # noqa: E402

# How long a start that cannot succeed may take to say so.
GIVE_UP_AFTER = 10
# The band across the top of the client area, as wide as the client area:
# a window is drawn once it and the tempo box are on the screen.
HEADER, CLIENT_WIDTH = (255, 255, 0), 267


def fail(message):
    print(f"program_from_a_shell: {message}", file=sys.stderr)
    sys.exit(1)


def displays_in_use():
    """The display numbers of X servers listening here, this folder's /tmp
    or not: a server in another mount namespace (a chroot's) holds only its
    abstract socket, which clients try first."""
    with open("/proc/net/unix") as f:
        numbers = set(re.findall(r"@/tmp/\.X11-unix/X(\d+)", f.read()))
    return {int(n) for n in numbers}


def free_display(first=990):
    used = displays_in_use()
    for number in range(first, first + 1000):
        if number not in used and not os.path.exists(f"/tmp/.X11-unix/X{number}") and \
                not os.path.exists(f"/tmp/.X{number}-lock"):
            return f":{number}"
    fail("no free display number")


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                        "DBUS_SESSION_BUS_ADDRESS")}
    env.update(extra)
    return env


@contextlib.contextmanager
def x_server(depth):
    """An Xvfb of its own with one screen of the given depth: its DISPLAY.
    It does not reset when its last client leaves, which would refuse a
    program connecting just then (xdotool comes and goes while it starts)."""
    read_end, write_end = os.pipe()
    # Not -displayfd's own choice: it looks only at this /tmp's locks.
    display = free_display(random.randrange(2000, 30000))
    server = subprocess.Popen(["Xvfb", display, "-displayfd", str(write_end), "-screen", "0",
                               f"800x600x{depth}", "-nolisten", "tcp", "-noreset"],
                              pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    # The whole line: Xvfb writes the number and the line feed apart, and
    # dies if the pipe has closed in between.
    said, deadline = b"", time.monotonic() + 10
    while not said.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], 1)
        if ready:
            chunk = os.read(read_end, 64)
            if not chunk:
                break
            said += chunk
    os.close(read_end)
    number = said.decode().strip()
    try:
        if not number:
            fail(f"Xvfb at depth {depth} did not start")
        yield f":{number}"
    finally:
        server.terminate()
        server.wait()


@contextlib.contextmanager
def session_bus(work):
    """A D-Bus session bus of its own that activates nothing, so that no
    service of this machine's desktop starts for the program."""
    config = os.path.join(work, "bus.conf")
    with open(config, "w") as f:
        f.write(f"""<busconfig><type>session</type><listen>unix:dir={work}</listen>
<auth>EXTERNAL</auth><policy context="default"><allow send_destination="*"/>
<allow receive_sender="*"/><allow own="*"/></policy></busconfig>""")
    bus = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork",
                            "--print-address"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           text=True)
    try:
        address = bus.stdout.readline().strip()
        if not address:
            fail("the session bus did not start")
        yield address
    finally:
        bus.terminate()
        bus.wait()


# Run as another user allowed one process, which a thread would exceed.
ONE_PROCESS = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "prlimit",
               "--nproc=1"]


def start(program, env, work, limit_kb=None, prefix=()):
    """Runs the program as a shell does, with a core allowed (it would land
    in the working folder) and, if given, `ulimit -v`. Returns its status
    (None if it still runs after GIVE_UP_AFTER seconds or once its window
    appeared), its standard error, whether a window appeared, and the cores."""
    err_path = os.path.join(work, "stderr")
    limit = f"ulimit -v {limit_kb}; " if limit_kb else ""
    process = subprocess.Popen([*prefix, "sh", "-c",
                                f'ulimit -c unlimited; {limit}exec "$0" 2>"$1"', program,
                                err_path], env=env, cwd=work,
                               stdout=subprocess.DEVNULL, start_new_session=True)
    status, window = None, False
    deadline = time.monotonic() + GIVE_UP_AFTER
    try:
        while time.monotonic() < deadline:
            status = process.poll()
            if status is not None:
                break
            if "DISPLAY" in env:
                search = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                         str(process.pid)], env=env, capture_output=True)
                if search.returncode == 0 and search.stdout.split():
                    window = True
                    break
            time.sleep(0.1)
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    with open(err_path) as f:
        stderr = f.read()
    os.remove(err_path)
    cores = [f for f in os.listdir(work) if f.startswith("core")]
    return status, stderr, window, cores


def bad_environment(program):
    # name, display depth (None: no X server of the test's), `ulimit -v` in
    # kB, environment, and what the one line must say (None: anything but
    # the display; the window may also appear, where Qt could run after all).
    dead_x = free_display()
    cases = [
        ("no display", None, None, {}, "no display could be opened"),
        ("dead X display", None, None, {"DISPLAY": dead_x}, "no display could be opened"),
        ("dead Wayland socket", None, None,
         {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "no-such-socket"},
         "no display could be opened"),
        # Qt's X11 backing store has no image for 8-bit colour: every paint
        # failed and the first key crashed the tempo box.
        ("8-bit X display", 8, None, {}, "depth 8"),
        # Too little address space: the platform plugin did not load (and
        # the line blamed the display), Qt's threads did not start (and Qt
        # waited for ever for its D-Bus thread), fontconfig crashed, an
        # allocation threw.
        ("address space of 80000 kB", 24, 80000, {}, None),
        ("address space of 90000 kB", 24, 90000, {}, None),
        ("address space of 95000 kB", 24, 95000, {}, None),
        ("address space of 100000 kB", 24, 100000, {}, None),
        ("address space of 105000 kB", 24, 105000, {}, None),
        ("address space of 108000 kB", 24, 108000, {}, None),
        # No thread for the user's processes: Qt's X11 event reader did
        # not start.
        ("one process for the user", 24, None, {"user": "nobody"}, "no thread can be created"),
    ]
    failures = []
    # AddressSanitizer reserves terabytes of address space for its shadow
    # before the program runs, so no `ulimit -v` row can reach the program
    # there; the release build's run checks them.
    sanitized = os.environ.get("RAVOLT_SANITIZED") == "1"
    for name, depth, limit_kb, extra, wanted in cases:
        if limit_kb and sanitized:
            print(f"{name}: not checked under AddressSanitizer, which needs the address space")
            continue
        prefix = ()
        if extra.pop("user", None):
            if os.geteuid() != 0:
                print(f"{name}: not checked, it takes root to start the program as nobody")
                continue
            prefix = ONE_PROCESS
        with contextlib.ExitStack() as stack:
            work = stack.enter_context(tempfile.TemporaryDirectory())
            env = clean_env(XDG_RUNTIME_DIR=work, **extra)
            run = program
            if prefix:
                shutil.chown(work, "nobody")
                # The build may lie in a folder that only its owner can
                # enter (a private temporary folder): nobody runs a copy.
                run = shutil.copy(program, os.path.join(work, "ravolt"))
            elif depth:
                env["DBUS_SESSION_BUS_ADDRESS"] = stack.enter_context(session_bus(work))
            if depth:
                env.update(DISPLAY=stack.enter_context(x_server(depth)), QT_QPA_PLATFORM="xcb")
            status, stderr, window, cores = start(run, env, work, limit_kb, prefix)
        lines = stderr.splitlines()
        if window and wanted is None and not cores:
            print(f"{name}: Qt could run, the window appeared")
            continue
        problem = None
        if status is None:
            problem = f"no exit after {GIVE_UP_AFTER} s" + (", a window appeared" if window else "")
        elif status <= 0 or len(lines) != 1 or cores:
            problem = f"status {status}, cores {cores}"
        elif wanted is not None and wanted not in lines[0]:
            problem = "the line does not say " + repr(wanted)
        elif wanted is None and "display" in lines[0]:
            problem = "the line blames the display"
        if problem:
            failures.append(f"{name}: {problem}; stderr {stderr[:500]!r}")
        else:
            print(f"{name}: status {status}, {lines[0]}")

    # Offscreen, chosen by the user, still gets the window to its first frame.
    with tempfile.TemporaryDirectory() as work:
        env = clean_env(XDG_RUNTIME_DIR=work, QT_QPA_PLATFORM="offscreen",
                        QT_LOGGING_RULES="qt.widgets.painting=true")
        log_path = os.path.join(work, "paint.log")
        with open(log_path, "w") as log:
            process = subprocess.Popen([program], env=env, stderr=log)
        try:
            deadline = time.monotonic() + 10
            while "of Form1" not in open(log_path).read():
                if process.poll() is not None or time.monotonic() > deadline:
                    failures.append(f"offscreen: no frame, status {process.poll()}")
                    break
                time.sleep(0.05)
            else:
                print("offscreen: first frame painted")
        finally:
            process.kill()
            process.wait()
    if failures:
        fail("\n  ".join(["bad environments handled wrongly:", *failures]))


def look(program, arguments, name):
    with tempfile.TemporaryDirectory() as work:
        return look_in(program, arguments, name, work)


def look_in(program, arguments, name, work):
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
        # Drawn whole, and alike in two reads with the caret painted out.
        shot = screen.settled(f"{name}: the window drawn whole",
                              lambda shot: shot.box_of(HEADER) and shot.box_of(screen.TEMPO_BOX),
                              window=window)
        return title, place, shot
    finally:
        process.terminate()
        process.wait()


def no_command_line(program):
    plain = look(program, [], "plain")
    options = look(program, ["-reverse", "-qwindowtitle", "Hello", "-geometry",
                             "300x200+200+150", "-platform", "offscreen", "-style", "windows",
                             "--help"], "options")
    if plain[0] != "Ravolt" or options[0] != plain[0]:
        fail(f"caption {options[0]!r} where {plain[0]!r} is")
    if options[1] != plain[1]:
        fail(f"window at {options[1]} where {plain[1]} is")
    if options[2] != plain[2]:
        differ = options[2].differs_from(plain[2]) if options[2].size() == plain[2].size() \
            else f"{options[2].size()} where {plain[2].size()}"
        fail(f"the window looks different: {differ}")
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


def window_on(shot, empty):
    """The window where weston placed it, as (a shot of it, the place in it
    of the pointer, painted out) once the whole client area is drawn in it;
    else None. The pointer's sprite lies above any window placed under it,
    blends with it, and becomes the window's own cursor: where it can be is
    painted the desktop's colour in both reads before they are compared."""
    pointer = screen.pointer_zone(empty)
    if pointer:
        shot, empty = (s.painted(pointer, screen.WESTON_DESKTOP) for s in (shot, empty))
    box = shot.differs_from(empty, screen.WESTON_OUTPUT)
    if box is None or shot.box_of(screen.TEMPO_BOX, screen.WESTON_OUTPUT) is None:
        return None
    band = shot.run(HEADER, CLIENT_WIDTH, screen.WESTON_OUTPUT)  # the client area's top
    if band is None:
        return None
    # weston gives the new window the keyboard, and the title bar is drawn
    # again once it has it: its buttons in the active ink (black), not the
    # inactive grey they have until then.
    buttons = shot.crop((band[2] - 70, box[1], band[2], band[1] - 1))
    if min(sum(buttons.pixel(x, y)) for x in range(buttons.width)
           for y in range(buttons.height)) > 3 * 100:
        return None
    hidden = pointer and (pointer[0] - box[0], pointer[1] - box[1],
                          pointer[2] - box[0], pointer[3] - box[1])
    return shot.crop(box), hidden


def same_window(a, b):
    """Whether two windows from window_on are alike where both were seen;
    if not, a text saying how they differ."""
    (one, one_hidden), (other, other_hidden) = a, b
    if one.size() != other.size():
        return f"{one.size()[0]}x{one.size()[1]} where the other is " \
               f"{other.size()[0]}x{other.size()[1]}"
    for hidden in (one_hidden, other_hidden):
        if hidden:
            one, other = (s.painted(hidden, screen.WESTON_DESKTOP) for s in (one, other))
    differ = one.differs_from(other)
    return True if differ is None else f"{one.size()[0]}x{one.size()[1]}, pixels between " \
        f"{differ[:2]} and {differ[2:]} differ"


def on_weston(program, extra, work, settle=False):
    """Starts the program, waits for its first frame on weston's output and
    returns what it had mapped by then, its standard error and, with
    settle, the window once it is drawn whole and two reads are alike (its
    caret painted out)."""
    err_path = os.path.join(work, "stderr")
    empty = screen.empty_desktop()
    with open(err_path, "w") as err:
        process = subprocess.Popen([program], env={**os.environ, **extra}, stderr=err)

    def running():
        if process.poll() is not None:
            fail(f"{extra or 'plain start'}: ended with status {process.poll()}, "
                 f"stderr {open(err_path).read()!r}")
        return True

    try:
        screen.when(lambda shot: running() and shot.differs_from(empty, screen.WESTON_OUTPUT),
                    f"{extra or 'plain start'}: no frame on weston's output", timeout=20)
        with open(f"/proc/{process.pid}/maps") as f:
            maps = f.read()
        window = None
        if settle:
            shot = screen.settled(f"{extra or 'plain start'}: the window drawn whole",
                                  lambda shot: running() and window_on(shot, empty))
            window = window_on(shot, empty)
    finally:
        process.terminate()
        process.wait()
    with open(err_path) as f:
        return maps, f.read(), window


def qt_version(maps):
    found = re.search(r"/libQt6Gui\.so\.(\d+)\.(\d+)\.(\d+)", maps)
    return tuple(int(n) for n in found.groups()) if found else None


def loaded(maps):
    return {what: sorted(set(re.findall(r"\S*" + pattern, maps)))
            for what, pattern in GRAPHICS_STACK.items() if re.search(pattern, maps)}


def wayland_graphics(program):
    if os.environ.get("QT_QPA_PLATFORM") != "wayland" or "DISPLAY" not in os.environ:
        fail("run this under run-under-weston --x11")
    # The pointer off weston's output, so that no cursor lies over a window
    # (weston leaves its sprite where the pointer left the output).
    subprocess.run(["xdotool", "mousemove", "1000", "700"], check=True, timeout=10)
    with tempfile.TemporaryDirectory() as work:
        maps, stderr, window = on_weston(program, {}, work, settle=True)
        version = qt_version(maps)
        stack = loaded(maps)
        if stack:
            fail(f"plain start: the process mapped {stack}")
        print("plain start: first frame without EGL, Mesa or LLVM")
        if stderr:
            fail(f"plain start: standard error {stderr!r}")
        print("plain start: nothing on standard error")

        # The user's own choice of Qt's EGL platform is theirs to make.
        maps, _, _ = on_weston(program, {"QT_QPA_PLATFORM": "wayland-egl"}, work)
        stack = loaded(maps)
        if "an EGL driver" not in stack:
            fail(f"QT_QPA_PLATFORM=wayland-egl: no EGL driver mapped ({stack})")
        print(f"QT_QPA_PLATFORM=wayland-egl: honoured, {', '.join(stack)} mapped")

        if version and version < (6, 5):
            # And on Qt 6.4 the user's client buffer integration, which is
            # Qt's own: the window it frames is the one the program's
            # buffers frame, title bar and all.
            extra = {"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION": "wayland-egl"}
            maps, _, egl_window = on_weston(program, extra, work, settle=True)
            stack = loaded(maps)
            if "an EGL driver" not in stack:
                fail(f"{extra}: no EGL driver mapped ({stack})")
            same = same_window(window, egl_window)
            if same is not True:
                fail(f"the window differs from the one framed with Qt's EGL integration: {same}")
            print(f"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=wayland-egl: honoured, the same "
                  f"{window[0].size()[0]}x{window[0].size()[1]} window as without it")


if __name__ == "__main__":
    modes = {"bad-environment": bad_environment, "no-command-line": no_command_line,
             "wayland-graphics": wayland_graphics}
    if len(sys.argv) != 3 or sys.argv[1] not in modes:
        fail(__doc__)
    modes[sys.argv[1]](sys.argv[2])
