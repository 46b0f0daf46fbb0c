"""The window as an AT-SPI client finds it: the tree, the slider's value, the
result's lines, where the focus is, and the events a screen reader hears
from, with the program driven by real key presses and clicks.

    desktop-session /usr/bin/python3 atspi_test.py PATH-TO-RAVOLT
"""

import sys
import unittest

import desktop
from desktop import pyatspi, xdotool

BINARY = None


def wait_for(condition, what, timeout=desktop.PROMPT):
    return desktop.wait_for(condition, what, timeout)


class Window:
    """The program's controls, found by role and name."""

    def __init__(self, app):
        self.frame = app.getChildAtIndex(0)
        objects = list(desktop.descendants(self.frame))

        def find(role, name=None, prefix=None):
            for o in objects:
                if o.getRole() == role and (name is None or o.name == name) and (
                        prefix is None or o.name.startswith(prefix)):
                    return o
            wanted = name if prefix is None else prefix + "..."
            raise AssertionError("no %s named %r" % (role, wanted))

        self.box = find(pyatspi.ROLE_TEXT, "BPM")
        self.slider = find(pyatspi.ROLE_SLIDER, "Rate")
        self.reset = find(pyatspi.ROLE_CHECK_BOX, "Reset")
        self.rate = find(pyatspi.ROLE_LABEL, prefix="Rate: ")
        # The result label is empty until a tempo is typed, and hidden.
        self.result = find(pyatspi.ROLE_LABEL, "No result")


class Events:
    """Records the events of the given types, as they arrive."""

    def __init__(self, *types):
        self.types = types
        self.seen = []
        self.sources = []
        self.announced = []
        pyatspi.Registry.registerEventListener(self._on_event, *types)

    def _on_event(self, event):
        source = event.source
        try:
            role, name = source.getRole(), source.name
        except desktop.GLib.GError:
            role = name = None  # gone already, such as an entry of a closed menu
        self.sources.append(source)
        self.seen.append((event.type, role, name, event.detail1))
        if event.type.startswith("object:announcement"):
            self.announced.append(event.any_data)

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._on_event, *self.types)

    def notifications(self):
        """What was announced: by an announcement where Qt makes them (6.8),
        or before by the notification being shown."""
        return self.announced + [
            name for (kind, role, name, shown) in self.seen
            if role == pyatspi.ROLE_NOTIFICATION and kind.startswith("object:state-changed:showing")
            and shown]

    def gained_focus(self):
        return [(role, name) for (kind, role, name, focused) in self.seen
                if kind.startswith("object:state-changed:focused") and focused]


class AtspiTest(unittest.TestCase):
    def setUp(self):
        self.process = desktop.start_program(BINARY)
        self.addCleanup(desktop.stop_program, self.process)
        app = wait_for(lambda: self.window_ready(), "the window on the accessibility bus",
                       desktop.TIMEOUT)
        self.w = Window(app)
        wait_for(lambda: pyatspi.STATE_FOCUSED in desktop.states(self.w.box),
                 "the tempo box to hold the focus")

    def window_ready(self):
        app = desktop.application(self.process.pid)
        if app is None or app.childCount == 0:
            return None
        return app

    def listen(self, *types):
        events = Events(*types)
        self.addCleanup(events.close)
        return events

    def type_tempo(self, text):
        xdotool("type", "--delay", "20", text)
        wait_for(lambda: self.w.box.queryText().getText(0, -1) == text, "the tempo %r" % text)

    def slider_point(self, fraction):
        """A point on the groove, which runs across the upper third of the
        slider, above the tick marks."""
        x, y, width, height = self.w.slider.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return str(int(x + width * fraction)), str(int(y + height / 3))

    def focused_objects(self):
        return [(o.getRole(), o.name) for o in desktop.descendants(self.w.frame)
                if pyatspi.STATE_FOCUSED in desktop.states(o)]

    def test_tree_roles_names_and_values(self):
        self.assertEqual(self.w.frame.getRole(), pyatspi.ROLE_FRAME)
        self.assertEqual(self.w.frame.name, "Ravolt")
        value = self.w.slider.queryValue()
        self.assertAlmostEqual(value.currentValue, 1.0)
        self.assertAlmostEqual(value.minimumValue, 0.1)
        self.assertAlmostEqual(value.maximumValue, 2.0)
        self.assertAlmostEqual(value.minimumIncrement, 0.1)
        self.assertEqual(self.w.rate.name, "Rate: 1x")
        self.assertIn(pyatspi.STATE_CHECKED, desktop.states(self.w.reset))
        # Nothing a reader can reach is nameless; the empty result is hidden.
        self.assertEqual([(o.getRole(), o.name) for o in desktop.descendants(self.w.frame)
                          if not o.name], [])
        self.assertNotIn(pyatspi.STATE_SHOWING, desktop.states(self.w.result))

    def test_result_reads_line_by_line(self):
        self.type_tempo("120")
        wait_for(lambda: self.w.result.name == desktop.RESULT_FOR_120, "the result of 120")
        text = self.w.result.queryText()
        self.assertEqual(text.characterCount, len(desktop.RESULT_FOR_120))
        lines, offset = [], 0
        while offset < text.characterCount:
            line, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
            self.assertGreater(end, offset)
            lines.append(line.rstrip("\n"))
            offset = end
        self.assertEqual(lines, desktop.RESULT_FOR_120.split("\n"))
        # Each line lies below the one before it, where review by line finds it.
        tops = [text.getCharacterExtents(desktop.RESULT_FOR_120.index(line), pyatspi.DESKTOP_COORDS)[1]
                for line in lines]
        self.assertEqual(tops, sorted(set(tops)))

    def test_result_text_as_it_reads(self):
        self.type_tempo("120")
        wait_for(lambda: self.w.result.name == desktop.RESULT_FOR_120, "the result of 120")
        text, plain = self.w.result.queryText(), desktop.RESULT_FOR_120
        n = len(plain)
        # Ranges inside each line, and across two.
        start = 0
        for line in plain.split("\n"):
            end = start + len(line)
            for a, b in [(start + 1, end - 1), (start, start + 2), (end - 2, end + 2)]:
                b = min(b, n)
                self.assertEqual(text.getText(a, b), plain[a:b], "getText(%d, %d)" % (a, b))
            start = end + 1
        self.assertEqual(text.getText(0, -1), plain)
        for offset in range(n):
            self.assertEqual(text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_CHAR),
                             (plain[offset], offset, offset + 1))
            if plain[offset] != "\n":
                x, y, width, height = text.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)
                self.assertEqual(text.getOffsetAtPoint(x + width // 2, y + height // 2,
                                                       pyatspi.DESKTOP_COORDS), offset)
        # A word by its offsets, and the last word, asked for at the end of
        # the text, where a reader reviewing by word arrives.
        for offset, word in [(plain.index("notes"), "notes"), (plain.index("notes") + 3, "notes"),
                             (n - 1, "32"), (n, "32")]:
            got, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_WORD_START)
            self.assertEqual(got.strip(), word, "the word at %d" % offset)
            self.assertEqual(plain[start:end], got)
        self.assertEqual(self.w.result.name, plain)  # the program still answers

    def test_edit_announces_the_result_and_a_keep_what_it_is_for(self):
        events = self.listen("object:state-changed:showing", "object:announcement")
        self.type_tempo("120")
        wait_for(lambda: "4th notes: 2, 8th notes: 4" in events.notifications(),
                 "the result announced")
        before = len(events.notifications())
        xdotool("type", "x")  # "120x" is no number: the result stays as it was
        wait_for(lambda: len(events.notifications()) > before, "the Keep announced")
        self.assertEqual(events.notifications()[before:],
                         ["120x is not a number; the result is for 120 at 1x"])
        before = len(events.notifications())
        xdotool("key", "Page_Up")
        wait_for(lambda: len(events.notifications()) > before, "the rate announced")
        self.assertEqual(events.notifications()[before:],
                         ["Rate: 1.1x. The result is still for 120 at 1x"])

    def test_rate_changes_are_announced(self):
        events = self.listen("object:state-changed:showing", "object:announcement")
        cases = [
            ("Page Up", lambda: xdotool("key", "Page_Up"), 1.1, "Rate: 1.1x"),
            ("Page Down", lambda: xdotool("key", "Page_Down"), 1.0, "Rate: 1x"),
            ("track click", lambda: xdotool("mousemove", *self.slider_point(0.95), "click", "1"),
             1.5, "Rate: 1.5x"),
            ("Reset's snap-back", lambda: xdotool("type", "6"), 1.0,
             "Rate: 1x. 4th notes: 0.1, 8th notes: 0.2"),
        ]
        for name, act, rate, said in cases:
            with self.subTest(name):
                count = len(events.notifications())
                act()
                wait_for(lambda: len(events.notifications()) > count, "an announcement")
                self.assertEqual(events.notifications()[count:], [said])
                self.assertAlmostEqual(self.w.slider.queryValue().currentValue, rate)

    def test_focus_stays_on_the_tempo_box(self):
        self.type_tempo("120")
        cases = [
            ("Tab", lambda: xdotool("key", "Tab")),
            ("press on the slider", lambda: xdotool("mousemove", *self.slider_point(0.95), "click", "1")),
        ]
        for name, act in cases:
            with self.subTest(name):
                xdotool("key", "End")
                wait_for(lambda: self.w.box.queryText().getNSelections() == 0, "no selection")
                events = Events("object:state-changed:focused")
                try:
                    act()
                    wait_for(lambda: self.w.box.queryText().getNSelections() == 1,
                             "the tempo selected")
                    self.assertEqual(self.w.box.queryText().getSelection(0), (0, 3))
                    # A key sent now would go where the focus is; the
                    # events it causes come after the focus events.
                    xdotool("key", "End")
                    wait_for(lambda: self.w.box.queryText().getNSelections() == 0,
                             "the selection gone")
                    self.assertEqual(self.focused_objects(), [(pyatspi.ROLE_TEXT, "BPM")])
                    gained = events.gained_focus()
                    self.assertNotIn((pyatspi.ROLE_SLIDER, "Rate"), gained)
                    if gained:
                        self.assertEqual(gained[-1], (pyatspi.ROLE_TEXT, "BPM"))
                finally:
                    events.close()

    def test_context_menu_from_the_keyboard(self):
        # A popup menu is not in the tree: a reader meets its entries as
        # they take the focus.
        self.type_tempo("120")
        # F10 by its key code on Xvfb's keyboard: asked for the key by name,
        # the xdotool of Debian testing holds Alt down with it as well, and
        # the box rightly opens no menu for Shift+Alt+F10.
        for name, keys in [("Menu", "Menu"), ("Shift+F10", "shift+76")]:
            with self.subTest(name):
                events = Events("object:state-changed:focused")
                try:
                    xdotool("key", keys)
                    xdotool("key", "Up")  # round from the top to the last entry
                    wait_for(lambda: (pyatspi.ROLE_MENU_ITEM, "Copy result") in events.gained_focus(),
                             "Copy result focused")
                    item = [source for source in events.sources
                            if source.getRole() == pyatspi.ROLE_MENU_ITEM][-1]
                    self.assertIn(pyatspi.STATE_SENSITIVE, desktop.states(item))
                    self.assertEqual(item.parent.getRole(), pyatspi.ROLE_POPUP_MENU)
                    self.assertGreater(item.parent.childCount, 5)  # the box's usual entries
                    xdotool("key", "Escape")
                    wait_for(lambda: events.gained_focus()[-1] == (pyatspi.ROLE_TEXT, "BPM"),
                             "the focus back in the tempo box")
                    self.assertEqual(self.w.box.queryText().getText(0, -1), "120")
                finally:
                    events.close()

    def test_setting_the_value_moves_the_slider(self):
        self.w.slider.queryValue().currentValue = 1.5
        wait_for(lambda: self.w.rate.name == "Rate: 1.5x", "the rate caption 1.5x")
        self.assertAlmostEqual(self.w.slider.queryValue().currentValue, 1.5)


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main(verbosity=2)
