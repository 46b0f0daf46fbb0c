"""What the desktop tests share: the program under test, real input through
XTEST (xdotool), and waiting for a condition with a deadline. They run inside
desktop-session, which provides the display and the buses."""

import os
import subprocess
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402

TIMEOUT = 10.0  # for a program to start and show its window
# For an answer that comes at once, such as an event after a key: a test
# that fails does so this long after the answer was due.
PROMPT = 3.0

RESULT_FOR_120 = ("Ravolt:\n4th notes: 2\n8th notes: 4\n12th notes: 6\n16th notes: 8\n"
                  "24th notes: 12\n32th notes: 16\n64th notes: 32")


def pump():
    """Delivers the accessibility events that have arrived."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def pumped_until(condition, timeout):
    """What condition() gave once true within timeout seconds, the events
    pumped before each call; false if it never was."""
    def pumped():
        pump()
        return condition()
    return harness.wait_until(pumped, timeout, 0.01)


def wait_for(condition, what, timeout=TIMEOUT):
    """Polls condition (pumping events) until it returns something true."""
    value = pumped_until(condition, timeout)
    if not value:
        raise AssertionError("timed out after %.0f s waiting for %s" % (timeout, what))
    return value


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def start_program(binary, **environment):
    """The program, with these variables of the environment changed."""
    return subprocess.Popen([binary], env=dict(os.environ, **environment),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def stop_program(process):
    harness.stop(process, "the program")


def application(pid):
    """The program's application object on the accessibility bus."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.GError:
            continue  # an application that went away meanwhile
    return None


def descendants(root):
    for child in root:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def states(obj):
    return set(obj.getState().getStates())
