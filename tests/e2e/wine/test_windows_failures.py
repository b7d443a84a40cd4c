"""The ways a run on Windows can fail, each as the user sees it, and the exit statuses."""

import unittest

from wine_harness import PATIENCE, Driver, ScannerTest, boxes
import scenarios  # found through the path wine_harness sets


class Failures(ScannerTest):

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
        # The text is a read-only edit control, to select and copy; OK has the focus.
        [text] = [c for c in box.controls if c['text'] == box.labels[0]]
        self.assertEqual(text['class'], 'Edit')
        self.assertEqual(box.focused, ['OK'])
        box.press('tab')  # Tab reaches the text
        wait_until(lambda: [b.focused for b in boxes() if b.hwnd == box.hwnd] == [[box.labels[0]]],
                   what='the text to take the focus')
        box.press('return')
        self.assertEqual(second.wait_exit(), 0)
        progress = first.wait_for_progress()  # the first scans on
        progress.click('Cancel')
        self.assert_ended_quietly(first)

    def test_without_a_display_the_run_ends_with_the_fatal_stop(self):
        scanner = self.start(display=False)
        self.assertEqual(scanner.wait_exit(2 * PATIENCE), 2)
        report = scanner.stderr.decode(errors='replace')
        self.assertRegex(report, r'^halcyonix-scanner: fatal: .+\n$')
        self.assert_nothing_left()


class FailureScenarios(scenarios.table(Driver, scenarios.FAILURES, ScannerTest)):
    """The failures' scenarios shared by every backend (scenarios.py)."""


if __name__ == '__main__':
    unittest.main()
