"""The main path under a Wayland compositor (weston, headless): the program
has no X display, and its boxes are read and pressed through AT-SPI."""

import os
import unittest

os.environ['E2E_DISPLAY_SERVER'] = 'wayland'

from harness import ScannerTest, send_datagram  # noqa: E402


class Wayland(ScannerTest):

    def test_a_broadcast_is_asked_about_and_yes_opens_the_page(self):
        scanner = self.start()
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

    def test_cancel_and_the_windows_close_button_end_the_run_with_status_0(self):
        # Here GTK draws the title bar itself, so its close button is in the tree too.
        for button in ('Cancel', 'Close'):
            with self.subTest(button=button), self.scanner_for_subtest() as scanner:
                scanner.wait_for_progress().click(button)
                self.assertEqual(scanner.wait_exit(), 0)
                self.assertEqual(scanner.stderr, b'')


if __name__ == '__main__':
    unittest.main()
