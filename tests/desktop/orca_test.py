"""What Orca says while a user types a tempo, presses Tab and Page Up,
toggles Reset, and asks where they are and what the window is called; and
that what it says keeps up with the screen through bursts of keys, menus
and the ends of the rate's range: read
from Orca's debug log, where every utterance is a "SPEECH OUTPUT" line
whether or not a speech server is there to voice it. Orca's punctuation
differs from one version to the next ("Ravolt frame." or "Ravolt frame"), so
utterances are compared by their words.

    desktop-session /usr/bin/python3 orca_test.py PATH-TO-RAVOLT
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

import desktop
from desktop import harness, xdotool

BINARY = None


# Orca as /usr/bin/orca starts it, with three changes. It refuses to start
# while any other Orca of the same user runs, even in another session, which
# would make this test fail beside a parallel run or a user's own screen
# reader: its check is left out, and so is its process name, so that other
# Orcas do not see this one either. Its log is written line by line, as the
# test reads it while it grows; Orca's own buffer held lines for seconds.
ORCA = r"""
import builtins, sys
orca = {"__name__": "orca_in_test", "__file__": "/usr/bin/orca"}
exec(compile(open("/usr/bin/orca").read(), "/usr/bin/orca", "exec"), orca)
orca["otherOrcas"] = lambda: []
orca["setProcessName"] = lambda name: None
def line_buffered(file, mode="r", buffering=-1, *args, **kwargs):
    return builtins.open(file, mode, buffering if "b" in mode else 1, *args, **kwargs)
orca["open"] = line_buffered
sys.argv[0] = "orca"
sys.exit(orca["main"]())
"""

# "SPEECH OUTPUT: 'text'" and then the voice, such as "{'established': False}",
# or a list of voices, "[{...}]", as flat review gives; its text can run over
# several lines of the log (the result's eight lines).
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: ?\[?\{| voice=|$)", re.S | re.M)


def words(utterance):
    """The words of an utterance, without the punctuation between them; a
    number keeps its decimal point."""
    return re.findall(r"\w+(?:\.\w+)*", utterance)


class Speech:
    """The utterances in Orca's log, in order."""

    def __init__(self, path):
        self.path = path

    def lines(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                return SPOKEN.findall(log.read())
        except FileNotFoundError:
            return []

    def key_events(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                return sum(1 for line in log if line.startswith("KEYBOARD_EVENT:"))
        except FileNotFoundError:
            return 0

    def caught_up(self):
        """Whether Orca has handled every event it has received: the last
        event it began has ended, and its queue was empty then. (Orca 43
        logs no queue.)"""
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                marks = [line for line in log if line.startswith(("vvvvv", "^^^^^"))
                         and "OBJECT EVENT" in line]
        except FileNotFoundError:
            return False
        if not marks or not marks[-1].startswith("^^^^^"):
            return False
        began = [line for line in marks if line.startswith("vvvvv")][-1]
        queue = re.search(r"queue size: (\d+)", began)
        return queue is None or queue.group(1) == "0"

    def wait(self, pattern, after=0, what=None):
        """The index of the first utterance from `after` on that matches."""
        found = re.compile(pattern)

        def match():
            for i, line in enumerate(self.lines()[after:], after):
                if found.search(line):
                    return i + 1  # a true value for index 0 too
            return None

        try:
            return desktop.wait_for(match, what or "Orca to say %r" % pattern) - 1
        except AssertionError as e:
            raise AssertionError("%s; it said %r" % (e, self.lines()[after:])) from None


class OrcaTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.speech = Speech(os.path.join(folder.name, "orca.log"))
        orca = subprocess.Popen(
            [sys.executable, "-c", ORCA, "--debug-file", self.speech.path],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(desktop.stop_program, orca)
        self.speech.wait("^Screen reader on", what="Orca to start")
        locale = {"LC_ALL": "de_DE.UTF-8"} if "german" in self.id() else {}
        self.program = desktop.start_program(BINARY, **locale)
        self.addCleanup(desktop.stop_program, self.program)

    def qt_version(self):
        """The Qt the program runs on, as it tells the accessibility bus."""
        app = desktop.wait_for(lambda: desktop.application(self.program.pid),
                               "the program on the accessibility bus")
        return tuple(int(n) for n in app.get_toolkit_version().split(".")[:2])

    def wait_until_orca_hears_keys(self):
        """Orca presents the window before it listens to the keyboard: a
        Shift press (which does nothing) is repeated until Orca logs one."""
        def heard_a_press():
            seen = self.speech.key_events()
            xdotool("key", "Shift_L")
            return desktop.pumped_until(lambda: self.speech.key_events() > seen, 0.5)
        if not harness.wait_until(heard_a_press, desktop.TIMEOUT, 0):
            self.fail("Orca never logged a key press")

    def said(self, start, end=None):
        return self.speech.lines()[start:end]

    def respond(self, *command, until):
        """What Orca says from an xdotool command on, up to the utterances
        that match each pattern of `until` in turn; and the index of the last."""
        # Orca 51 can still be working through the events of the last step,
        # and would judge them by this step's key.
        desktop.wait_for(self.speech.caught_up, "Orca to handle the last step's events")
        mark = end = len(self.speech.lines())
        xdotool(*command)
        for pattern in until:
            end = self.speech.wait(pattern, after=end)
        return self.said(mark, end + 1), end

    def settled(self, *command, until):
        """As respond, and then whatever else Orca says of the step once it
        has handled every event: a late utterance is the fault looked for."""
        desktop.wait_for(self.speech.caught_up, "Orca to handle the last step's events")
        mark = end = len(self.speech.lines())
        xdotool(*command)
        for pattern in until:
            end = self.speech.wait(pattern, after=end)
        desktop.wait_for(self.speech.caught_up, "Orca to handle the step's events")
        return self.said(mark)

    def count(self, phrase, lines):
        """How many utterances hold the words of phrase."""
        wanted = " %s " % " ".join(words(phrase))
        return sum(wanted in " %s " % " ".join(w) for w in self.said_words(lines))

    def said_words(self, lines):
        return [words(line) for line in lines]

    def assertSaid(self, phrase, lines):
        """Orca said the words of phrase in this order, in one utterance or
        in several one after the other."""
        self.assertIn(" %s " % " ".join(words(phrase)),
                      " %s " % " ".join(sum(self.said_words(lines), [])), lines)

    def test_a_session(self):
        heard = {}
        focus = self.speech.wait("BPM", what="Orca to present the tempo box")
        heard["start"] = self.said(0, focus + 1)
        # Orca 51 no longer says a frame's role.
        self.assertTrue({("Ravolt", "frame"), ("Ravolt",)} &
                        set(map(tuple, self.said_words(heard["start"]))), heard["start"])
        self.assertIn(["BPM", "text"], self.said_words(heard["start"]))
        self.wait_until_orca_hears_keys()

        # Orca and Enter on the keypad: the window's title. (It goes first:
        # a second KP_Enter soon after the where am I below would count as a
        # double press.)
        heard["title"], _ = self.respond("key", "Insert+KP_Enter", until=["Ravolt"])

        heard["120"], _ = self.respond("type", "--delay", "30", "120",
                                       until=["4th notes: 2, 8th notes: 4"])

        # Tab leaves the focus in the box, which selects its text again.
        heard["Tab"], _ = self.respond("key", "Tab", until=[r"\bselected\b"])
        self.assertSaid("120 selected", heard["Tab"])

        heard["Page Up"], rate = self.respond("key", "Page_Up", until=["Rate: 1.1x"])
        # The key is echoed as any other: the box does not take it away
        # before the screen reader hears it.
        self.assertIn(["page", "up"], self.said_words(heard["Page Up"]))
        # Whatever Tab made Orca say came before what Page Up did.
        self.assertFalse([s for s in self.said(0, rate) if "slider" in s])

        # Shift+Tab reaches Reset; Space unchecks it and the focus goes back
        # to the box, and the change is heard all the same.
        heard["Shift+Tab"], _ = self.respond("key", "shift+Tab", until=["Reset"])
        self.assertIn(["Reset", "check", "box", "checked"], self.said_words(heard["Shift+Tab"]))
        heard["Space"], _ = self.respond("key", "space", until=[r"\bnot checked\b"])
        self.assertFalse([s for s in heard["Space"] if re.search(r"(?<!not )checked", s)])

        # Enter on the keypad: where am I.
        heard["where am I"], _ = self.respond("key", "KP_Enter", until=["BPM", "selected"])
        self.assertSaid("120 selected", heard["where am I"])
        self.assertNotIn("slider", " ".join(heard["where am I"]))

        self.report(heard)

    def report(self, heard):
        for step, lines in heard.items():
            print("%s: %s" % (step, " | ".join(lines)), file=sys.stderr)

    def test_speech_keeps_up_with_the_screen(self):
        heard = {}
        # The window, not the box: Orca 48 at times presents only the frame
        # at start, and the box has the keys all the same.
        self.speech.wait("Ravolt", what="Orca to present the window")
        self.wait_until_orca_hears_keys()
        heard["120"] = self.settled("type", "--delay", "30", "120",
                                    until=["4th notes: 2, 8th notes: 4"])
        # One result, the last: none for 1 or 12.
        self.assertEqual(self.count("notes", heard["120"]), 1, heard["120"])

        # BackSpace faster than Orca handles the events of each, as far
        # apart as a held key's repeats (33 ms) and more or less: the result
        # for 1 or 12, gone from the screen, is never read out, and the
        # clearing is said once.
        for delay in ("10", "33", "50", "100"):
            if delay != "10":
                self.settled("type", "--delay", "30", "120", until=["4th notes: 2, 8th notes: 4"])
            step = "BackSpace x3 at %s ms" % delay
            heard[step] = self.settled("key", "--delay", delay, "BackSpace", "BackSpace",
                                       "BackSpace", until=["Result cleared"])
            self.assertEqual(self.count("notes", heard[step]), 0, heard[step])
            self.assertEqual(self.count("Result cleared", heard[step]), 1, heard[step])

        self.settled("type", "--delay", "30", "120", until=["4th notes: 2, 8th notes: 4"])
        # A burst of Page keys ends with the rate it left, said once.
        heard["Page burst"] = self.settled("key", "--delay", "40", "Page_Up", "Page_Up", "Page_Up",
                                           "Page_Down", until=["Rate: 1.2x"])
        self.assertEqual(self.count("Rate", heard["Page burst"]), 1, heard["Page burst"])
        self.assertSaid("Rate: 1.2x. 4th notes: 2.4, 8th notes: 4.8", heard["Page burst"])

        # Where am I: the tempo, and with Qt before 6.8 the rate and the
        # result too (the box's description, which Orca 48 and 51 would keep
        # after it changed). Never a figure gone from the screen.
        heard["where am I"] = self.settled("key", "KP_Enter", until=["BPM", "120"])
        if self.qt_version() < (6, 8):
            self.assertSaid("120 Rate: 1.2x. 4th notes: 2.4, 8th notes: 4.8", heard["where am I"])
        for figure in re.findall(r"(?:Rate: |notes: )\d+(?:\.\d+)?", " ".join(heard["where am I"])):
            self.assertIn(figure, ("Rate: 1.2", "notes: 2.4", "notes: 4.8"), heard["where am I"])

        # Eight steps up reach 2x; one more keeps it there, and says so.
        self.settled("key", "--delay", "30", *["Page_Up"] * 8, until=["Rate: 2x"])
        heard["Page Up at 2x"] = self.settled("key", "Page_Up", until=["Rate: 2x"])
        self.assertSaid("Rate: 2x, the highest", heard["Page Up at 2x"])

        # The tempo box's menu from the keyboard: its first entry, Undo (the
        # tempo was typed), is highlighted and heard.
        # Escape puts the focus back in the box, and Orca says so (Orca 43
        # said nothing, and stayed on the window).
        for name, keys in [("Shift+F10", "shift+76"), ("Menu", "Menu")]:
            heard[name] = self.settled("key", keys, until=["Undo"])
            heard[name + " Escape"] = self.settled("key", "Escape", until=["escape", "BPM", "120"])
        heard["Up"] = self.settled("key", "Menu", until=["Undo"])
        heard["Up"] = self.settled("key", "Up", until=["Copy result"])
        heard["Return"] = self.settled("key", "Return", until=["Result copied"])
        self.assertEqual(self.count("Result copied", heard["Return"]), 1, heard["Return"])
        # The focus is back in the box, and Orca says so.
        self.assertSaid("BPM text 120", heard["Return"])

        # Back from the menu, and after Space on Reset or Tab from it hands
        # the focus back to the box, the tempo is heard whole (Orca 43 said
        # "12."); after Space and Tab it is heard at all.
        self.settled("key", "shift+Tab", until=["Reset"])
        heard["Space"] = self.settled("key", "space", until=["Reset not checked"])
        self.settled("key", "shift+Tab", until=["Reset"])
        heard["Tab from Reset"] = self.settled("key", "Tab", until=["120"])
        for step in ("Space", "Tab from Reset"):
            self.assertSaid("120 selected", heard[step])
        for step in ("Return", "Space", "Tab from Reset", "Shift+F10 Escape", "Menu Escape"):
            tempo = [w for w in self.said_words(heard[step]) if w and w[0].isdigit()]
            self.assertTrue(all(w[0] == "120" for w in tempo), (step, heard[step]))
        self.report(heard)

    def assertFiguresSaidWithWhatTheyAreFor(self, lines):
        """Beside a tempo that is not a number, no figure is said without
        the tempo and rate it belongs to."""
        for line in lines:
            if "notes:" in line:
                self.assertIn("the result is for", line, lines)

    def retype(self, text, until):
        """Ctrl+A, then text typed as a user does in a burst, and what Orca
        says of it once it has handled every event."""
        self.settled("key", "ctrl+a", until=[])
        return self.settled("type", "--delay", "30", text, until=until)

    def test_a_tempo_that_is_not_a_number(self):
        heard = {}
        self.speech.wait("Ravolt", what="Orca to present the window")
        self.wait_until_orca_hears_keys()
        self.settled("type", "--delay", "30", "120", until=["4th notes: 2, 8th notes: 4"])

        # Each is said once, after the burst, with what the result is for.
        for step, typed, said in [
                ("12a", "12a", "12a is not a number; the result is for 12 at 1x: "
                 "4th notes: 0.2, 8th notes: 0.4"),
                ("1e999", "1e999", "1e999 is not a number; the result is for 1e99 at 1x"),
                ("- after a result", "-", "is not a number; the result is for 120 at 1x")]:
            if step == "- after a result":
                self.retype("120", until=["4th notes: 2, 8th notes: 4"])
            heard[step] = self.retype(typed, until=["is not a number"])
            self.assertSaid(said, heard[step])
            self.assertEqual(self.count("is not a number", heard[step]), 1, heard[step])
            self.assertFiguresSaidWithWhatTheyAreFor(heard[step])

        # The rate beside a kept result, then where am I.
        self.retype("120", until=["4th notes: 2, 8th notes: 4"])
        self.retype("120a", until=["is not a number"])
        heard["Page Up x2"] = self.settled("key", "--delay", "40", "Page_Up", "Page_Up",
                                           until=["Rate: 1.2x"])
        self.assertSaid("Rate: 1.2x. The result is still for 120 at 1x", heard["Page Up x2"])
        self.assertEqual(self.count("notes", heard["Page Up x2"]), 0, heard["Page Up x2"])
        heard["where am I"] = self.settled("key", "KP_Enter", until=["BPM", "120a"])
        if self.qt_version() < (6, 8):
            self.assertSaid("Rate: 1.2x. 120a is not a number; the result is for 120 at 1x",
                            heard["where am I"])
        self.assertEqual(self.count("notes", heard["where am I"]), 0, heard["where am I"])

        # A number back: its result, as always (and Reset's rate).
        heard["BackSpace"] = self.settled("key", "BackSpace", until=["notes"])
        self.assertSaid("Rate: 1x. 4th notes: 2, 8th notes: 4", heard["BackSpace"])
        self.assertEqual(self.count("is not a number", heard["BackSpace"]), 0)

        # "1e" on its way to "1e3" is not called anything; stopped there, it is.
        heard["1e3"] = self.retype("1e3", until=["4th notes: 16.6666666666667"])
        self.assertEqual(self.count("is not a number", heard["1e3"]), 0, heard["1e3"])
        heard["1e"] = self.retype("1e", until=["is not a number"])
        self.assertSaid("1e is not a number; the result is for 1 at 1x", heard["1e"])

        # Each Tab says where the focus is: the first from the selection,
        # the later ones from the window.
        self.retype("120", until=["4th notes"])
        heard["Tab"] = self.settled("key", "Tab", until=[r"\bselected\b"])
        self.assertSaid("120 selected", heard["Tab"])
        for step in ("second Tab", "third Tab"):
            heard[step] = self.settled("key", "Tab", until=[r"\bselected\b"])
            self.assertSaid("BPM: 120 selected", heard[step])

        self.report(heard)

    def test_a_tempo_that_is_not_a_number_in_german(self):
        heard = {}
        self.speech.wait("Ravolt", what="Orca to present the window")
        self.wait_until_orca_hears_keys()
        for step, typed, said in [
                ("99.5", "99.5", "99.5 is not a number; the result is for 99 at 1x: "
                 "4th notes: 1,65, 8th notes: 3,3"),
                ("1.000", "1.000", "1.000 is not a number; the result is for 1 at 1x: "
                 "4th notes: 0,0166666666666667, 8th notes: 0,0333333333333333")]:
            heard[step] = self.retype(typed, until=["is not a number"])
            self.assertSaid(said, heard[step])
            self.assertEqual(self.count("is not a number", heard[step]), 1, heard[step])
        heard["Page Up"] = self.settled("key", "Page_Up", until=["Rate"])
        self.assertSaid("Rate: 1,1x. The result is still for 1 at 1x", heard["Page Up"])
        self.report(heard)


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main(verbosity=2)
