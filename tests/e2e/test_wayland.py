"""The main path under a Wayland compositor (weston, headless; with
E2E_DISPLAY_SERVER=wayland-mutter, mutter, headless): the program has no X
display, and its boxes are read and pressed through AT-SPI."""

import os
import unittest

if os.environ.get('E2E_DISPLAY_SERVER') != 'wayland-mutter':
    os.environ['E2E_DISPLAY_SERVER'] = 'wayland'
# weston hands out no activation tokens (it lacks xdg-activation); mutter does.
GIVES_TOKENS = os.environ['E2E_DISPLAY_SERVER'] == 'wayland-mutter'

from harness import ScannerTest, send_datagram  # noqa: E402


class Wayland(ScannerTest):

    def test_a_broadcast_is_asked_about_and_yes_opens_the_page(self):
        scanner = self.start(env={'USER_SETTING': 'kept'})
        progress = scanner.wait_for_progress()
        self.assertIn('Cancel', progress.button_names)
        send_datagram(b'LN=Lab 3\n', source='127.0.0.5')
        question = scanner.wait_for_question()
        self.assertIn("Discovered instance 'Lab 3' at 127.0.0.5. "
                      'Would you like to visit it now?', question.labels)
        self.assertEqual([b for b in question.button_names if b in ('No', 'Yes')], ['No', 'Yes'])
        question.click('Yes')
        self.assertEqual(scanner.wait_exit(), 0)
        self.assertEqual(scanner.stderr, b'')
        self.assertEqual(scanner.opener_record()['args'], ['http://127.0.0.5'])
        # The browser gets the compositor's token, if it gives one, and
        # otherwise the scanner's environment as it was.
        scanner.assert_opener_environment('XDG_ACTIVATION_TOKEN', token_expected=GIVES_TOKENS)
        self.assertNotIn('DESKTOP_STARTUP_ID', scanner.opener_record()['env'])

    def test_cancel_and_the_windows_close_button_end_the_run_with_status_0(self):
        # Here GTK draws the title bar itself, so its close button is in the tree too.
        for button in ('Cancel', 'Close'):
            with self.subTest(button=button), self.scanner_for_subtest() as scanner:
                scanner.wait_for_progress().click(button)
                self.assertEqual(scanner.wait_exit(), 0)
                self.assertEqual(scanner.stderr, b'')


if __name__ == '__main__':
    unittest.main()
