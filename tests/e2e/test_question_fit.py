"""The question box against names drawn wide or tall, at text scale 1 and 2:
the window, both buttons and the sentence's whole tail stay inside the work
area, and a name too large for it is shortened, ending with an ellipsis.
Runs in Xvfb without a window manager, with E2E_WINDOW_MANAGER=mutter under
mutter, and with E2E_DISPLAY_SERVER=wayland under weston; the time a long word
costs against spaced text, in Xvfb alone."""

import os
import shutil
import statistics
import time
import unittest

from harness import (FSI, PDI, SCREEN, ScannerTest, send_datagram, start_window_manager,
                     x_output)

WINDOW_MANAGER = os.environ.get('E2E_WINDOW_MANAGER')
WAYLAND = os.environ.get('E2E_DISPLAY_SERVER') == 'wayland'
ELLIPSIS = '\u2026'
ZWSP = '\u200B'  # where the shown name may break a long word
TAIL = "' at 127.0.0.7. Would you like to visit it now?"
IMITATION = "NAS' at 10.0.0.1. Would you like to visit it now?"

# name, and whether it must be shortened at text scale 1 (None: as the fonts decide)
NAMES = {
    'wide glyphs': ('\uFDFD' * 340, True),
    'tall script': ('\U0001242B' * 255, True),
    'imitation and padding': (IMITATION + '\uFDFD' * 320, True),
    'long name without spaces': ('W' * 1021, None),
    'long name with spaces': ('Lab 3 ' * 170, None),
    'short name': ('Lab 3', False),
}
SCALES = ('1', '2')


def setUpModule():
    if not shutil.which('fc-list') or 'Noto Sans Symbols' not in x_output('fc-list'):
        raise unittest.SkipTest('fonts-noto-core is not installed')
    if WINDOW_MANAGER == 'mutter':
        start_window_manager()  # ended at exit


def work_area():
    """The screen's work area (x, y, width, height), as the window manager announces it."""
    if not WAYLAND:
        announced = x_output('xprop', '-root', '_NET_WORKAREA')
        if '=' in announced:
            return tuple(int(v) for v in announced.split('=', 1)[1].split(',')[:4])
    return (0, 0) + SCREEN


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh


class QuestionFits(ScannerTest):

    def question(self, scanner, name):
        scanner.wait_for_progress()
        send_datagram(b'LN=' + name.encode() + b'\n', source='127.0.0.7')
        return scanner.wait_for_question().wait_settled()

    def test_the_box_its_buttons_and_the_tail_stay_in_the_work_area(self):
        import pyatspi
        area = work_area()
        for scale in SCALES:
            for what, (name, must_shorten) in NAMES.items():
                with self.subTest(scale=scale, name=what), \
                        self.scanner_for_subtest(env={'GDK_DPI_SCALE': scale}) as scanner:
                    question = self.question(scanner, name)
                    [label] = [n for n in question.label_nodes if n.name.startswith('Discovered')]
                    text = label.name
                    self.assertTrue(text.endswith(TAIL), repr(text[-80:]))
                    shown = text[len("Discovered instance '"):-len(TAIL)].strip(FSI + PDI)
                    shown = shown.replace(ZWSP, '')
                    if shown != name:
                        self.assertTrue(shown.endswith(ELLIPSIS), repr(shown[-20:]))
                        self.assertTrue(name.startswith(shown[:-1]), repr(shown[-20:]))
                    if scale == '1' and must_shorten is not None:
                        self.assertEqual(shown != name, must_shorten, repr(shown[-20:]))
                    window = question.extents()
                    if os.environ.get('E2E_REPORT'):
                        print('\n%s at %s: window %r, %d of %d characters shown'
                              % (what, scale, window, len(shown), len(name)))
                    if WAYLAND:
                        # Where the compositor put it is not known here: its size must fit,
                        # and everything in it lie within it.
                        self.assertTrue(window[2] <= area[2] and window[3] <= area[3], window)
                        area_here = window
                    else:
                        self.assertTrue(inside(window, area), (window, area))
                        area_here = area
                    for button in question.buttons:
                        self.assertTrue(inside(question.extents(button), area_here),
                                        (button.name, question.extents(button), area_here))
                    # The closing apostrophe and the question's last character are drawn
                    # inside the work area.
                    chars = label.queryText()
                    for offset in (chars.characterCount - len(TAIL), chars.characterCount - 1):
                        box = chars.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)
                        self.assertTrue(inside(box, area_here) and box[2] > 0,
                                        (offset, box, area_here))
                    scanner.press('Escape') if not WAYLAND else question.click('No')
                    self.assertEqual(scanner.wait_exit(), 0)


@unittest.skipIf(WINDOW_MANAGER or WAYLAND, 'timed once, in Xvfb alone')
class QuestionTime(ScannerTest):
    """A name of one long word, or of marks stacked on one place, reaches the
    screen for about what spaced text of the same length costs: the scanner's
    CPU time from the datagram until the question is on screen and settled,
    medians of a few runs taken in turns."""

    RUNS = 3
    SPACED = 'Lab 3 ' * 170
    # Long words, and marks each after a character that takes no room: as
    # many as the cap on one position, the rest dropped.
    WORDS = {'narrow letters': 'i' * 1020, 'capitals': 'A' * 1020,
             'marks after soft hyphens': '\u00AD\u0301' * 255,
             'marks after zero-width spaces': '\u200B\u0301' * 204}

    def cpu_to_question(self, name):
        with self.scanner_for_subtest() as scanner:
            scanner.wait_for_progress()
            cpu_before, sent = scanner.cpu_seconds(), time.monotonic()
            send_datagram(b'LN=' + name.encode() + b'\n', source='127.0.0.7')
            scanner.wait_for_question().wait_settled()
            cost, wall = scanner.cpu_seconds() - cpu_before, time.monotonic() - sent
            scanner.press('Escape')
            self.assertEqual(scanner.wait_exit(), 0)
        return cost, wall

    def test_a_long_word_costs_about_what_spaced_text_does(self):
        names = dict(self.WORDS, spaced=self.SPACED)
        for name in names.values():
            self.assertIn(len(name.encode()), (1020, 1021))
        costs = {what: [] for what in names}
        for _ in range(self.RUNS):
            for what, name in names.items():
                costs[what].append(self.cpu_to_question(name))
        spaced = statistics.median(cpu for cpu, _ in costs['spaced'])
        if os.environ.get('E2E_REPORT'):
            for what, runs in costs.items():
                print('\n%s: CPU %s s, to the settled question %s s' % (
                    what, ' '.join('%.2f' % c for c, _ in runs),
                    ' '.join('%.2f' % w for _, w in runs)))
        for what in self.WORDS:
            word = statistics.median(cpu for cpu, _ in costs[what])
            self.assertLessEqual(word, 3 * spaced, (what, costs[what], costs['spaced']))


if __name__ == '__main__':
    unittest.main()
