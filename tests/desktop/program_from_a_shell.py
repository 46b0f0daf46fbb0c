#!/usr/bin/python3
"""The real program started as a user starts it from a shell.

  bad-environment: where Qt cannot run, the program prints one line naming
      the cause, the whole line as docs/testing.md has it, and exits with a
      non-zero status within a few seconds, without a core dump or a hang:
      no display, a dead X display, a dead Wayland socket, an X display of a
      depth Qt cannot draw on, an address space too small for Qt's threads
      (where Qt can run in it after all, the window appears), too little
      data, stack or open files, no thread for the user's processes, scales
      on X11 and Wayland at which the window would not fit the screen or its
      text would be too small, no Wayland shell, a start-up warning made
      fatal; with QT_QPA_PLATFORM=offscreen set by the user it still runs,
      and with a standard error nobody reads it goes on.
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
import shutil
import signal
import subprocess
import sys
import tempfile

from x_window import window_of

# The screen as the tests read it, shared with the Qt Test programs' header.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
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
    # Not -displayfd's own choice: it looks only at this /tmp's locks.
    display = free_display(random.randrange(2000, 30000))
    server, number = harness.start_xvfb(f"800x600x{depth}", display, extra=("-noreset",))
    try:
        if not number:
            fail(f"Xvfb at depth {depth} did not start")
        yield number
    finally:
        harness.stop(server)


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
        harness.stop(bus, "the session bus")


# The dynamic loader's refusal of a library it cannot map.
LOADER_REFUSAL = (r"\S+: error while loading shared libraries: \S+: (?:failed to map segment "
                  r"from shared object|cannot allocate memory|cannot map zero-fill pages)")


# Run as another user allowed one process, which a thread would exceed.
ONE_PROCESS = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "prlimit",
               "--nproc=1"]


@contextlib.contextmanager
def weston(work):
    """A headless weston of its own, its runtime folder `work`: the name of
    its socket."""
    with open(os.path.join(work, "weston.ini"), "w") as f:
        f.write("[core]\nidle-time=0\n[shell]\npanel-position=none\n[input-method]\npath=\n")
    socket = f"ravolt-{os.getpid()}-{random.randrange(1 << 30)}"
    server = subprocess.Popen(["weston", "--backend=headless-backend.so", "--width=1024",
                               "--height=768", f"--socket={socket}",
                               f"--config={work}/weston.ini", f"--log={work}/weston.log"],
                              env={**os.environ, "XDG_RUNTIME_DIR": work},
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not harness.wait_until(lambda: os.path.exists(os.path.join(work, socket)) or
                                  server.poll() is not None, 10) or server.poll() is not None:
            fail("weston did not start")
        yield socket
    finally:
        harness.stop(server)


def while_running(process, condition, ended, missing):
    """What condition() gives once it holds, while the process runs and
    within GIVE_UP_AFTER seconds, and None; or None and what went wrong:
    the status the process had when it `ended` ("before its window
    showed"), or what was `missing` at the deadline."""
    got = harness.wait_until(condition, GIVE_UP_AFTER, process=process)
    if got:
        return got, None
    if process.poll() is not None:
        return None, f"status {process.returncode} {ended}"
    return None, f"{missing} in {GIVE_UP_AFTER} s"


def start(program, env, work, limit=None, prefix=()):
    """Runs the program as a shell does, with a core allowed (it would land
    in the working folder) and, if given, a `ulimit` (such as "-v 80000").
    Returns its status (None if it still runs after GIVE_UP_AFTER seconds or
    once its window appeared), its standard error, whether a window
    appeared, and the cores."""
    err_path = os.path.join(work, "stderr")
    # The standard error is opened before the limit, which may leave no
    # descriptor for it.
    limit = f"ulimit {limit}; " if limit else ""
    process = subprocess.Popen([*prefix, "sh", "-c",
                                f'ulimit -c unlimited; exec 2>"$1"; {limit}exec "$0"', program,
                                err_path], env=env, cwd=work,
                               stdout=subprocess.DEVNULL, start_new_session=True)

    def window_shown():
        if "DISPLAY" not in env or env.get("QT_QPA_PLATFORM") == "wayland":
            return False
        search = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                 str(process.pid)], env=env, capture_output=True)
        return search.returncode == 0 and bool(search.stdout.split())

    try:
        window = bool(harness.wait_until(window_shown, GIVE_UP_AFTER, 0.1, process))
        status = None if window else process.poll()
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    with open(err_path) as f:
        stderr = f.read()
    os.remove(err_path)
    cores = [f for f in os.listdir(work) if f.startswith("core")]
    return status, stderr, window, cores


def window_pixels(window, env):
    """The window's pixels, or None once it is gone (import then waits on
    a window that no longer answers)."""
    try:
        read = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], env=env,
                              capture_output=True, timeout=5)
    except subprocess.TimeoutExpired:
        return None
    return read.stdout if read.returncode == 0 else None


def goes_on_with_closed_stderr(program, name, extra):
    """Starts the program on an X server of its own with its standard error
    a pipe nobody reads, types a key once its window is up, and waits for the
    window to show it: a problem, or None once it did."""
    with contextlib.ExitStack() as stack:
        work = stack.enter_context(tempfile.TemporaryDirectory())
        env = clean_env(XDG_RUNTIME_DIR=work)
        env.update(DBUS_SESSION_BUS_ADDRESS=stack.enter_context(session_bus(work)),
                   DISPLAY=stack.enter_context(x_server(24)), QT_QPA_PLATFORM="xcb")
        for key, value in extra.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        read_end, write_end = os.pipe()
        os.close(read_end)
        process = subprocess.Popen(["sh", "-c", 'ulimit -c unlimited; exec "$0"', program],
                                   env=env, cwd=work, stdout=subprocess.DEVNULL,
                                   stderr=write_end, start_new_session=True)
        os.close(write_end)

        def window_found():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                    str(process.pid)], env=env, capture_output=True,
                                   text=True).stdout.split()
            return found[0] if found else None

        try:
            window, problem = while_running(process, window_found, "before its window showed",
                                            "no window")
            if problem:
                return problem
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, timeout=10)
            before = window_pixels(window, env)
            subprocess.run(["xdotool", "key", "1"], env=env, check=True, timeout=10)
            _, problem = while_running(process,
                                       lambda: window_pixels(window, env) not in (before, None),
                                       "at the first key", "the key was not shown")
            if problem:
                return problem
            if process.poll() is not None:
                return f"status {process.returncode} after the first key"
        finally:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        cores = [f for f in os.listdir(work) if f.startswith("core")]
        return f"cores {cores}" if cores else None


def marked_processes(mark):
    """The processes whose environment holds RAVOLT_TEST_MARK=mark: their
    pids and environments."""
    found = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                env = dict(entry.split(b"=", 1) for entry in f.read().split(b"\0")
                           if b"=" in entry)
        except OSError:
            continue
        if env.get(b"RAVOLT_TEST_MARK") == mark.encode():
            found[int(pid)] = env
    return found


def children_get_users_environment(program):
    """On Wayland, with no session bus, Qt's D-Bus thread starts dbus-launch
    (which needs an X display) as the window is made: a problem if what it
    started holds the program's own QT_WAYLAND_* variables, or None."""
    mark = f"{os.getpid()}-{random.randrange(1 << 30)}"
    with contextlib.ExitStack() as stack:
        work = stack.enter_context(tempfile.TemporaryDirectory())
        env = clean_env(XDG_RUNTIME_DIR=work, RAVOLT_TEST_MARK=mark)
        env.update(DISPLAY=stack.enter_context(x_server(24)),
                   WAYLAND_DISPLAY=stack.enter_context(weston(work)), QT_QPA_PLATFORM="wayland")
        process = subprocess.Popen([program], env=env, cwd=work, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            started, problem = while_running(
                process, lambda: {pid: env for pid, env in marked_processes(mark).items()
                                  if pid != process.pid},
                "before it started anything", "nothing started by it")
            if problem:
                return problem
        finally:
            process.kill()
            process.wait()
            # dbus-launch leaves a bus daemon of its own behind.
            for pid in marked_processes(mark):
                with contextlib.suppress(OSError):
                    os.kill(pid, signal.SIGKILL)
        for pid, child in started.items():
            own = {k: v for k, v in child.items()
                   if k in (b"QT_WAYLAND_DECORATION", b"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION")}
            if own:
                return f"process {pid} got {own}"
        return None


def bad_environment(program):
    # name, server (None, "wayland" or the depth of an X server of the
    # test's), `ulimit`, environment (None removes a variable; "Xft.dpi" is
    # set on the X server), and the whole line it must print, as a regular
    # expression in which {DISPLAY} stands for the X server's display and
    # "?" opening it means that the window may also appear, where Qt could
    # run after all.
    dead_x = free_display()
    display_line = r"ravolt: no display could be opened \({}\)"
    scale_line = r"ravolt: cannot start: the window's scale, {} \({}\), {}"
    too_small = "is below 0.5, at which the text is 5.5 pixels high"
    too_large = "makes the window larger than the screen"
    not_finite = "is not a finite number"
    limit_line = r"ravolt: cannot start: {} \(ulimit {}\), too {} for Qt"
    cases = [
        ("no display", None, None, {},
         display_line.format("WAYLAND_DISPLAY unset, DISPLAY unset")),
        ("dead X display", None, None, {"DISPLAY": dead_x},
         display_line.format(f"WAYLAND_DISPLAY unset, DISPLAY={dead_x}")),
        ("dead Wayland socket", None, None,
         {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "no-such-socket"},
         display_line.format("QT_QPA_PLATFORM=wayland, WAYLAND_DISPLAY=no-such-socket, "
                             "DISPLAY unset")),
        # Qt's X11 backing store has no image for 8-bit colour: every paint
        # failed and the first key crashed the tempo box.
        ("8-bit X display", 8, None, {},
         r"ravolt: display {DISPLAY} has depth 8, which Qt cannot draw on"),
        # Too little address space: the platform plugin did not load (and
        # the line blamed the display), Qt's threads did not start (and Qt
        # waited for ever for its D-Bus thread), fontconfig crashed, an
        # allocation threw.
        # Where even the libraries do not fit (ICU's data on Debian testing),
        # the loader's own line, before the program runs, says so instead.
        *((f"address space of {kb} kB", 24, f"-v {kb}", {},
           "?(?:" + limit_line.format(f"the address space is limited to {kb} kB", "-v", "little") +
           "|" + LOADER_REFUSAL + ")")
          for kb in (80000, 90000, 95000, 100000, 105000, 108000)),
        # Too little data: an allocation threw in the font database,
        # fontconfig and expat crashed, no thread could be made.
        *((f"data of {kb} kB", 24, f"-d {kb}", {},
           limit_line.format(f"the data segment is limited to {kb} kB", "-d", "little"))
          for kb in (10000, 15000)),
        # Too little stack: fontconfig and expat crashed.
        ("stack of 64 kB", 24, "-s 64", {},
         limit_line.format("the stack is limited to 64 kB", "-s", "little")),
        # Too few files: GLib's traps, and with 4 the line blamed the
        # display.
        *((f"{n} open files", 24, f"-n {n}", {},
           limit_line.format(f"open files are limited to {n}", "-n", "few"))
          for n in (4, 5, 6)),
        # No thread for the user's processes: Qt's X11 event reader did
        # not start.
        ("one process for the user", 24, None, {"user": "nobody"},
         r"ravolt: cannot start: no thread can be created \(Resource temporarily unavailable\)"),
        # Scales at which Qt laid the window out for ever, with no window
        # and no word, or crashed in its backing store on Wayland (from 90).
        *((f"QT_SCALE_FACTOR={value} on X11", 24, None, {"QT_SCALE_FACTOR": value},
           scale_line.format(shown, f"QT_SCALE_FACTOR={value}", why))
          for value, shown, why in (("0", "0", too_small), ("nan", "nan", not_finite),
                                    ("inf", "inf", not_finite),
                                    ("1e308", r"1e\+308", too_large),
                                    ("0.4", r"0\.4", too_small), ("5", "5", too_large))),
        ("QT_SCREEN_SCALE_FACTORS=1e9 on X11", 24, None, {"QT_SCREEN_SCALE_FACTORS": "1e9"},
         scale_line.format(r"1e\+09", "QT_SCREEN_SCALE_FACTORS=1e9", too_large)),
        ("Xft.dpi 1e9", 24, None, {"Xft.dpi": "1e9"},
         scale_line.format(r"1\.04167e\+07", "the X resource Xft.dpi", too_large)),
        *((f"QT_SCALE_FACTOR={value} on Wayland", "wayland", None, {"QT_SCALE_FACTOR": value},
           scale_line.format(value, f"QT_SCALE_FACTOR={value}", why))
          for value, why in (("0", too_small), ("-1", too_small), ("90", too_large))),
        ("QT_FONT_DPI=100000 on Wayland", "wayland", None, {"QT_FONT_DPI": "100000"},
         scale_line.format(r"1041\.67", "QT_FONT_DPI=100000", too_large)),
        # Without a shell Qt never showed the window, and waited for ever.
        *((f"QT_WAYLAND_SHELL_INTEGRATION={shell}", "wayland", None,
           {"QT_WAYLAND_SHELL_INTEGRATION": shell},
           r"ravolt: cannot start: no Wayland shell could be loaded "
           rf"\(QT_WAYLAND_SHELL_INTEGRATION={shell}\)")
          for shell in ("garbage", "wl-shell", "ivi-shell")),
        # A start-up warning made fatal: Qt aborted with a core dump, the
        # warning unsaid, as it was held until the window showed.
        # Qt's warning of a rounding policy it does not know comes as the
        # application is made, on every Qt; the values it lists are Qt's.
        ("QT_FATAL_WARNINGS=1", 24, None,
         {"QT_FATAL_WARNINGS": "1", "QT_SCALE_FACTOR_ROUNDING_POLICY": "garbage"},
         r"ravolt: cannot start: Unknown scale factor rounding policy: garbage\. Supported "
         r"values are: [A-Za-z, ]+\. \(QT_FATAL_WARNINGS=1\)"),
    ]
    failures = []
    # AddressSanitizer reserves terabytes of address space for its shadow
    # before the program runs, and maps it writable, so no `ulimit -v` or
    # `-d` row can reach the program there; the release build's run checks
    # them.
    sanitized = os.environ.get("RAVOLT_SANITIZED") == "1"
    for name, server, limit, extra, wanted in cases:
        if limit and limit.startswith(("-v", "-d")) and sanitized:
            print(f"{name}: not checked under AddressSanitizer, which needs the address space")
            continue
        extra = dict(extra)
        prefix = ()
        if extra.pop("user", None):
            if os.geteuid() != 0:
                print(f"{name}: not checked, it takes root to start the program as nobody")
                continue
            prefix = ONE_PROCESS
        xft_dpi = extra.pop("Xft.dpi", None)
        with contextlib.ExitStack() as stack:
            work = stack.enter_context(tempfile.TemporaryDirectory())
            env = clean_env(XDG_RUNTIME_DIR=work)
            for key, value in extra.items():
                if value is None:
                    env.pop(key, None)
                else:
                    env[key] = value
            run = program
            if prefix:
                shutil.chown(work, "nobody")
                # The build may lie in a folder that only its owner can
                # enter (a private temporary folder): nobody runs a copy.
                run = shutil.copy(program, os.path.join(work, "ravolt"))
            elif server:
                env["DBUS_SESSION_BUS_ADDRESS"] = stack.enter_context(session_bus(work))
            if server == "wayland":
                env.update(WAYLAND_DISPLAY=stack.enter_context(weston(work)),
                           QT_QPA_PLATFORM="wayland")
            elif server:
                env.update(DISPLAY=stack.enter_context(x_server(server)), QT_QPA_PLATFORM="xcb")
            if xft_dpi:
                subprocess.run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                                "RESOURCE_MANAGER", f"Xft.dpi:\t{xft_dpi}\n"], env=env,
                               check=True, timeout=10)
            status, stderr, window, cores = start(run, env, work, limit, prefix)
        lines = stderr.splitlines()
        may_run = wanted.startswith("?")
        line = wanted.lstrip("?").replace("{DISPLAY}", re.escape(env.get("DISPLAY", "")))
        if window and may_run and not cores:
            print(f"{name}: Qt could run, the window appeared")
            continue
        problem = None
        if status is None:
            problem = f"no exit after {GIVE_UP_AFTER} s" + (", a window appeared" if window else "")
        elif status <= 0 or len(lines) != 1 or cores:
            problem = f"status {status}, cores {cores}"
        elif not re.fullmatch(line, lines[0]):
            problem = f"the line is not {line!r}"
        if problem:
            failures.append(f"{name}: {problem}; stderr {stderr[:500]!r}")
        else:
            print(f"{name}: status {status}, {lines[0]}")

    # A standard error that nobody reads: the first line Qt wrote there
    # (at the first key, or as the window showed) ended the program.
    for name, extra in [
        ("closed standard error, a locale with no compose table",
         {"LANG": "xx_YY.UTF-8", "LC_ALL": None, "LC_CTYPE": None}),
        ("closed standard error, XDG_RUNTIME_DIR unset", {"XDG_RUNTIME_DIR": None}),
    ]:
        problem = goes_on_with_closed_stderr(program, name, extra)
        if problem:
            failures.append(f"{name}: {problem}")
        else:
            print(f"{name}: the window went on and showed the key")

    problem = children_get_users_environment(program)
    if problem:
        failures.append(f"what Qt starts on Wayland: {problem}")
    else:
        print("what Qt starts on Wayland: none of the program's own QT_WAYLAND_* variables")

    # Offscreen, chosen by the user, still gets the window to its first frame.
    with tempfile.TemporaryDirectory() as work:
        env = clean_env(XDG_RUNTIME_DIR=work, QT_QPA_PLATFORM="offscreen",
                        QT_LOGGING_RULES="qt.widgets.painting=true")
        log_path = os.path.join(work, "paint.log")
        with open(log_path, "w") as log:
            process = subprocess.Popen([program], env=env, stderr=log)

        def painted():
            with open(log_path) as f:
                return "of Form1" in f.read()

        try:
            _, problem = while_running(process, painted, "before its first frame", "no frame")
            if problem:
                failures.append(f"offscreen: {problem}")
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
        harness.stop(process, "the program", must_end=True)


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
        harness.stop(process, "the program", must_end=True)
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
