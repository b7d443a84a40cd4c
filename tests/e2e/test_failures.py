"""The ways a run can fail, each as the user sees it."""

import os
import socket
import unittest

import scenarios
from harness import APPLICATION_NAME, SYNC_PORT, Driver, ScannerTest, port_is_free, send_datagram


class Failures(ScannerTest):

    def test_the_error_box_is_an_alert_whose_title_is_its_sentence(self):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as holder:
            holder.bind(('127.0.0.1', SYNC_PORT))
            scanner = self.start()
            box = scanner.wait_for_box('Failed to create sync UDP listener: ')
            self.assertEqual(box.role, 'alert')
            [text] = [l for l in box.labels if l]
            # The sentence is the headline; the title bar names the program.
            self.assertEqual(box.title, text)
            [window] = scanner.windows()
            self.assertEqual(scanner.windows(APPLICATION_NAME), [window])
            scanner.press('Return')
            self.assertEqual(scanner.wait_exit(), 0)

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


class FailureScenarios(scenarios.table(Driver, scenarios.FAILURES, ScannerTest)):
    """The failures' scenarios shared by every backend (scenarios.py)."""


if __name__ == '__main__':
    unittest.main()
