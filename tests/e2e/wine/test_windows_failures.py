"""The ways a run on Windows can fail, each as the user sees it, and the exit statuses."""

import os
import shutil
import tempfile
import time
import unittest

from wine_harness import (PATIENCE, SCANNER, Driver, ScannerTest, boxes, wait_until, windows_path,
                          wine)
import scenarios  # found through the path wine_harness sets


class Failures(ScannerTest):

    def test_a_second_scanner_is_refused_while_the_first_scans(self):
        first = self.start()
        first.wait_for_progress()
        second = self.start()

        def refusal():
            found = [b for b in boxes() if any('Failed to create' in l for l in b.labels)]
            return found[0] if found else None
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


class PlantedDlls(ScannerTest):
    """A copy of the program in a folder that holds DLLs under the names of
    system DLLs that are no KnownDLLs, as a download folder may: Windows
    looks in the program's folder first for what the program imports."""

    def test_dlls_next_to_the_program_under_system_names_are_not_loaded(self):
        folder = tempfile.mkdtemp(prefix='scanner-wine-e2e-')
        self.addCleanup(shutil.rmtree, folder, True)
        program = shutil.copy(SCANNER, folder)
        planted = [shutil.copy(dll, folder) for dll in os.environ['PLANTED_DLLS'].split(',')]
        markers = [dll + '.loaded' for dll in planted]
        # Wine's own DLLs of these names give way to files found first.
        overrides = {'WINEDLLOVERRIDES': 'uxtheme,iphlpapi=n,b'}
        # The planted DLLs do leave their marker when something loads them.
        for dll, marker in zip(planted, markers):
            wine('rundll32', windows_path(dll) + ',Entry', capture_output=True,
                 env=dict(os.environ, **overrides))
            self.assertTrue(os.path.exists(marker), 'rundll32 did not load %s' % dll)
            os.remove(marker)
        scanner = self.start(program=program, env=overrides)
        started = time.monotonic()

        # The boxes' theme (uxtheme) is read when the progress box is made,
        # the interfaces (iphlpapi) when the silence hint looks for a cause;
        # a program that loads a planted DLL fails to start.
        def hint_or_end():
            if scanner.process.poll() is not None:
                return 'ended'
            hinted = [b for b in boxes() if len(b.labels) > 1]
            return hinted[0] if hinted else None
        delay = float(os.environ['SCANNER_SILENCE_HINT_SECONDS'])
        progress = wait_until(hint_or_end, delay + PATIENCE, 'the hint in the progress box',
                              scanner.describe)
        self.assertEqual([m for m in markers if os.path.exists(m)], [], scanner.describe())
        self.assertNotEqual(progress, 'ended', scanner.describe())
        self.assertEqual(progress.labels[0], 'Scanning for Halcyonix...')
        self.assertGreaterEqual(time.monotonic() - started, delay)
        progress.click('Cancel')
        self.assert_ended_quietly(scanner)


class FailureScenarios(scenarios.table(Driver, scenarios.FAILURES, ScannerTest)):
    """The failures' scenarios shared by every backend (scenarios.py)."""


if __name__ == '__main__':
    unittest.main()
