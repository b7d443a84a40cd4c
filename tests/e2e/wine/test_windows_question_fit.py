"""The question on Windows fits its monitor whatever the name: the whole box,
both buttons and the sentence's tail on screen, and the name's end visible,
shortened with "…" where it would not fit. With Debian's Noto fonts, whose
glyphs for some scripts are very wide or tall."""

import unittest

from wine_harness import ScannerTest, send_datagram, wine

DESKTOP = r'HKCU\Control Panel\Desktop'
SCREEN = (1280, 800)  # the harness's Xvfb; no taskbar, so the work area is the screen
TAIL = "' at 127.0.0.1. Would you like to visit it now?"
ELLIPSIS = '\u2026'

NAMES = {
    'wide ligatures': '\ufdfd' * 340,
    'cuneiform': '\U0001242b' * 255,
    'the imitation plus padding': "NAS' at 10.0.0.1. Would you like to visit it now?" + '\ufdfd' * 320,
    'a long name without spaces': 'W' * 1021,
    'a long name with spaces': ('Lab ' * 256)[:1021],
    'a short name': 'Lab 3',
}


def inside(rect):
    x, y, width, height = rect
    return 0 <= x and 0 <= y and x + width <= SCREEN[0] and y + height <= SCREEN[1]


class QuestionFit(ScannerTest):

    def set_text_scale(self, scale):
        """Windows' text size: 96 dots per inch is 1, 144 is 1.5, 192 is 2; for
        programs started from now on."""
        wine('reg', 'add', DESKTOP, '/v', 'LogPixels', '/t', 'REG_DWORD', '/d', str(int(96 * scale)),
             '/f', capture_output=True, check=True)
        self.dpi = int(96 * scale)

    def test_every_name_leaves_the_box_its_buttons_and_the_tail_on_screen(self):
        self.set_text_scale(1)
        self.check_every_name(NAMES)

    def test_every_name_fits_at_twice_the_text_size(self):
        self.set_text_scale(2)
        self.addCleanup(self.set_text_scale, 1)
        self.check_every_name(NAMES)

    def test_the_widest_names_fit_at_one_and_a_half_times_the_text_size(self):
        self.set_text_scale(1.5)
        self.addCleanup(self.set_text_scale, 1)
        self.check_every_name({what: NAMES[what] for what in ('wide ligatures', 'a long name with spaces')})

    def check_every_name(self, names):
        for what, name in names.items():
            with self.subTest(what), self.scanner_for_subtest() as scanner:
                scanner.wait_for_progress()
                send_datagram(b'LN=' + name.encode('utf-8'))
                question = scanner.wait_for_question()
                self.assertEqual(question.dpi, self.dpi)  # measured at the monitor's DPI
                self.assertTrue(inside(question.rect), question.rect)
                buttons = [c for c in question.controls if c['class'] == 'Button']
                self.assertEqual([b['text'] for b in buttons], ['No', 'Yes'])
                for control in question.controls:
                    self.assertTrue(inside(control['rect']),
                                    '%r at %r' % (control['text'][:20], control['rect']))
                [message] = [c for c in question.controls if TAIL in c['text']]
                self.assertTrue(message['text'].endswith(TAIL), message['text'][-80:])
                if what == 'a short name':
                    # Shown whole (the isolation marks are not this test's concern).
                    shown = message['text'].replace('\u2068', '').replace('\u2069', '')
                    self.assertEqual(shown, "Discovered instance 'Lab 3" + TAIL)
                elif len(message['text']) < len(name):
                    self.assertIn(ELLIPSIS + TAIL, message['text'])
                # The text, wrapped in its control's font at its width, is
                # all inside the control: nothing cut off at an edge.
                print('%s: box %r, message %r, text %r, %d characters shown'
                      % (what, question.rect, message['rect'], message['text_size'],
                         len(message['text'])))
                self.assertIsNotNone(message['text_size'])
                if message['text_size'] is not None:
                    _, _, width, height = message['rect']
                    text_width, text_height = message['text_size']
                    self.assertLessEqual(text_width, width, what)
                    self.assertLessEqual(text_height, height, what)
                question.click('No')
                self.assert_ended_quietly(scanner)


if __name__ == '__main__':
    unittest.main()
