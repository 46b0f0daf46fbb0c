"""The real program's window on an X server, found as a window manager or a
task switcher finds it: by the process that mapped it."""

import subprocess


def window_of(process):
    """The id of the window the process has mapped, or a reason why there is
    none as a SystemExit: the callers are scripts whose status is the test's."""
    try:
        run = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                              str(process.pid)], capture_output=True, text=True, timeout=20)
    except subprocess.TimeoutExpired:
        raise SystemExit("no window appeared on the X server in 20 s") from None
    if run.returncode != 0 or not run.stdout.split():
        raise SystemExit(f"no window appeared: {run.stderr}")
    return run.stdout.split()[0]
