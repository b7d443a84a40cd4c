"""The URL opener misbehaving, and what the scanner leaves behind on every way out."""

import os
import signal
import time
import unittest

from harness import CLOSE_STREAMS, ScannerTest, port_is_free, send_datagram, wait_until
from sync_traffic import process_running

# How long the scanner waits for the URL opener to fail (kOpenerBound).
OPENER_BOUND = 3.0


class ProcessFaults(ScannerTest):

    def test_an_opener_still_running_at_the_bound_has_opened_the_page(self):
        scanner = self.start(env={'OPENER_LINGER': '30'})
        scanner.wait_for_progress()
        send_datagram(b'LN=Lab 3')
        scanner.wait_for_question()
        scanner.press('Return')
        answered = time.monotonic()
        opener = scanner.opener_record()
        self.addCleanup(lambda: process_running(opener['pid']) and os.kill(opener['pid'], signal.SIGKILL))
        # The port is free for the next scan as soon as the opener starts,
        # while the scanner waits for it.
        self.assertTrue(port_is_free())
        self.assertEqual(scanner.wait_exit(), 0)
        waited = time.monotonic() - answered
        self.assertGreaterEqual(waited, OPENER_BOUND, 'the scanner did not wait for the opener')

        # The browser outlives the scanner, in a session of its own, and holds
        # nothing of the scanner's. Its running on is no failure: no box.
        self.assertTrue(process_running(opener['pid']))
        self.assertEqual(opener['sid'], opener['pid'])
        self.assertEqual(scanner.stderr, b'')
        self.assert_nothing_left(scanner)

    def test_an_opener_ended_by_a_signal_is_reported_with_the_address(self):
        scanner = self.start(env={'OPENER_SIGNAL': str(int(signal.SIGTERM)), 'LC_ALL': 'C'})
        scanner.wait_for_progress()
        send_datagram(b'LN=Lab 3', source='127.0.0.5')
        scanner.wait_for_question().click('Yes')
        box = scanner.wait_for_box('Error opening browser: ')
        self.assertIn('Error opening browser: xdg-open was ended by signal %d (Terminated) without '
                      'opening http://127.0.0.5' % signal.SIGTERM, box.labels)
        scanner.press('Return')
        self.assert_ended_quietly(scanner)

    def test_every_way_out_leaves_the_port_free_and_no_window(self):
        def yes(scanner):
            send_datagram(b'LN=x')
            scanner.wait_for_question().click('Yes')

        def no(scanner):
            send_datagram(b'LN=x')
            scanner.wait_for_question().click('No')

        def cancel(scanner):
            scanner.press('Escape')

        def opener_error(scanner):
            send_datagram(b'LN=x')
            scanner.wait_for_question().click('Yes')
            scanner.wait_for_box('Error opening browser: ')
            scanner.press('Return')

        for way, answer, opener in (('yes', yes, True), ('no', no, True),
                                    ('cancel', cancel, True), ('error box', opener_error, False)):
            with self.subTest(way=way), self.scanner_for_subtest(opener=opener) as scanner:
                scanner.wait_for_progress()
                answer(scanner)
                self.assert_ended_quietly(scanner)

        with self.subTest(way='fatal stop'), self.scanner_for_subtest(display=False) as scanner:
            self.assertEqual(scanner.wait_exit(), 2)
            self.assert_nothing_left(scanner)

    def test_started_without_standard_streams_the_run_works_and_cancel_ends_it(self):
        def streams(scanner):
            return [os.path.realpath('/proc/%d/fd/%d' % (scanner.process.pid, fd)) for fd in (0, 1, 2)]

        for way in ('yes', 'cancel'):
            with self.subTest(way=way), self.scanner_for_subtest(wrapper=CLOSE_STREAMS) as scanner:
                scanner.wait_for_progress()
                # The streams are the null device, not the scanner's own pipes or socket.
                self.assertEqual(streams(scanner), ['/dev/null'] * 3)
                if way == 'yes':
                    send_datagram(b'LN=Lab 3', source='127.0.0.5')
                    scanner.wait_for_question()
                    scanner.press('Return')
                    self.assertEqual(scanner.wait_exit(), 0)
                    self.assertEqual(scanner.opener_record()['args'], ['http://127.0.0.5'])
                else:
                    scanner.press('Escape')
                    self.assertEqual(scanner.wait_exit(), 0)
                self.assert_nothing_left(scanner)

    def test_a_scanner_killed_while_scanning_frees_the_port(self):
        scanner = self.start()
        scanner.wait_for_progress()
        scanner.process.kill()
        scanner.process.wait()
        wait_until(port_is_free, what='the port to be free')

    def test_a_second_scanner_is_refused_while_the_first_scans(self):
        first = self.start()
        first.wait_for_progress()
        second = self.start()
        box = second.wait_for_box('Failed to create sync UDP listener: ')
        self.assertIn('Failed to create sync UDP listener: bind udp4 0.0.0.0:38733: Address already '
                      'in use (another Halcyonix Scanner, process %d, is already scanning)'
                      % first.process.pid, box.labels)
        second.press('Return')
        self.assertEqual(second.wait_exit(), 0)
        first.press('Escape')
        self.assert_ended_quietly(first)


if __name__ == '__main__':
    unittest.main()
