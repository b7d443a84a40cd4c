"""The ways a run on Windows can fail, each as the user sees it, and the exit statuses."""

import os
import socket
import tempfile
import time
import unittest

from wine_harness import PATIENCE, SYNC_PORT, ScannerTest, Scanner, boxes, send_datagram, wine

HTTP_CLASS = r'HKLM\Software\Classes\http'


class Failures(ScannerTest):

    def test_a_held_port_is_reported_and_no_scan_starts(self):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as holder:
            holder.bind(('127.0.0.1', SYNC_PORT))
            scanner = self.start()
            box = scanner.wait_for_box('Failed to create sync UDP listener: ')
            [text] = box.labels
            self.assertRegex(text, r'^Failed to create sync UDP listener: bind udp4 0\.0\.0\.0:38733: .+')
            self.assertEqual(box.buttons, ['OK'])
            time.sleep(0.5)
            self.assertEqual(len(boxes()), 1, 'no progress box may show')
            box.press('return')
            self.assertEqual(scanner.wait_exit(), 0)
            self.assertEqual(scanner.stderr, b'')

    def test_the_error_box_ends_on_escape_and_the_close_button_as_an_alert_does(self):
        for how in ('escape', 'close'):
            with self.subTest(how=how), socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as holder:
                holder.bind(('127.0.0.1', SYNC_PORT))
                scanner = self.start()
                box = scanner.wait_for_box('Failed to create sync UDP listener: ')
                if how == 'escape':
                    box.press('escape')
                else:
                    box.close()
                self.assertEqual(scanner.wait_exit(), 0)
                self.assertEqual(scanner.stderr, b'')

    def test_a_second_scanner_is_refused_while_the_first_scans(self):
        first = self.start()
        first.wait_for_progress()
        second = self.start()

        def refusal():
            found = [b for b in boxes() if any('Failed to create' in l for l in b.labels)]
            return found[0] if found else None
        from sync_traffic import wait_until
        box = wait_until(refusal, what="the second scanner's error box")
        self.assertRegex(box.labels[0], r'^Failed to create sync UDP listener: bind udp4 .+')
        box.press('return')
        self.assertEqual(second.wait_exit(), 0)
        progress = first.wait_for_progress()  # the first scans on
        progress.click('Cancel')
        self.assert_ended_quietly(first)

    def test_an_opener_that_cannot_start_is_reported_after_yes(self):
        # No program for http: the shell's "open" fails, as on a Windows without a browser.
        backup = os.path.join(tempfile.mkdtemp(prefix='scanner-wine-e2e-'), 'http.reg')
        wine('reg', 'export', HTTP_CLASS, backup, '/y', capture_output=True, check=True)
        self.addCleanup(lambda: wine('reg', 'import', backup, capture_output=True, check=True))
        wine('reg', 'delete', HTTP_CLASS, '/f', capture_output=True, check=True)

        scanner = self.start()
        scanner.wait_for_progress()
        send_datagram(b'LN=Lab 3')
        scanner.wait_for_question().press('return')
        box = scanner.wait_for_box('Error opening browser: ')
        [text] = box.labels
        self.assertRegex(text, r'^Error opening browser: .+')
        self.assertEqual(box.buttons, ['OK'])
        box.click('OK')
        self.assert_ended_quietly(scanner)
        self.assertFalse(scanner.opener_started())

    def test_without_a_display_the_run_ends_with_the_fatal_stop(self):
        scanner = self.start(display=False)
        self.assertEqual(scanner.wait_exit(2 * PATIENCE), 2)
        report = scanner.stderr.decode(errors='replace')
        self.assertRegex(report, r'^halcyonix-scanner: fatal: .+\n$')
        self.assert_nothing_left()


if __name__ == '__main__':
    unittest.main()
