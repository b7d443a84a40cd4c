"""The ways a run can fail, each as the user sees it."""

import os
import socket
import time
import unittest

from harness import APPLICATION_NAME, SYNC_PORT, ScannerTest, port_is_free, send_datagram


class Failures(ScannerTest):

    def test_a_held_port_is_reported_and_no_scan_starts(self):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as holder:
            holder.bind(('127.0.0.1', SYNC_PORT))
            scanner = self.start()
            box = scanner.wait_for_box('Failed to create sync UDP listener: ')
            self.assertEqual(box.role, 'alert')
            [text] = [l for l in box.labels if l]
            self.assertRegex(text, r'^Failed to create sync UDP listener: .*Address already in use$')
            self.assertEqual(len(box.buttons), 1)
            # The sentence is the headline; the title bar names the program.
            self.assertEqual(box.title, text)
            [window] = scanner.windows()
            self.assertEqual(scanner.windows(APPLICATION_NAME), [window])
            time.sleep(0.3)
            self.assertEqual(len(scanner.boxes()), 1, 'no progress box may show')
            scanner.press('Return')
            self.assertEqual(scanner.wait_exit(), 0)
            self.assertEqual(scanner.stderr, b'')

    def test_a_missing_url_opener_is_reported_after_yes(self):
        scanner = self.start(opener=False)
        scanner.wait_for_progress()
        send_datagram(b'LN=Lab 3')
        scanner.wait_for_question()
        scanner.press('Return')
        box = scanner.wait_for_box('Error opening browser: ')
        self.assertEqual(box.role, 'alert')
        self.assertIn('Error opening browser: exec: "xdg-open": No such file or directory',
                      box.labels)
        box.click(box.button_names[0])
        self.assert_ended_quietly(scanner)

    def test_without_a_display_the_run_ends_with_the_fatal_stop(self):
        scanner = self.start(display=False)
        self.assertEqual(scanner.wait_exit(), 2)
        report = scanner.stderr.decode()
        self.assertIn('fatal', report)
        self.assertIn('cannot open display: neither WAYLAND_DISPLAY nor DISPLAY is set', report)
        self.assertTrue(port_is_free())

    def test_an_unwritable_opener_is_reported_like_a_missing_one(self):
        scanner = self.start(opener=False)
        opener = os.path.join(scanner.bin, 'xdg-open')
        with open(opener, 'w') as f:
            f.write('#!/bin/sh\n')
        os.chmod(opener, 0o644)  # present but not executable
        scanner.wait_for_progress()
        send_datagram(b'LN=Lab 3')
        scanner.wait_for_question().click('Yes')
        box = scanner.wait_for_box('Error opening browser: ')
        self.assertIn('Error opening browser: exec: "xdg-open": Permission denied', box.labels)
        scanner.press('Return')
        self.assert_ended_quietly(scanner)


if __name__ == '__main__':
    unittest.main()
