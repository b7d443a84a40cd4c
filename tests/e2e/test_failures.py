"""The ways a run can fail, each as the user sees it."""

import os
import socket
import subprocess
import unittest

import scenarios
from harness import (APPLICATION_NAME, SYNC_PORT, Driver, ScannerTest, port_is_free, pyatspi,
                     send_datagram, wait_until)


def clipboard_text(which):
    """The text on X selection `which` (CLIPBOARD or PRIMARY), as another
    program reads it; None when there is none."""
    import gi
    gi.require_version('Gtk', '3.0')
    from gi.repository import Gdk, Gtk
    Gtk.init_check()
    return Gtk.Clipboard.get(getattr(Gdk, 'SELECTION_' + which)).wait_for_text()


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

    def test_the_error_text_can_be_copied_with_the_keyboard_and_the_mouse(self):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as holder:
            holder.bind(('127.0.0.1', SYNC_PORT))
            scanner = self.start()
            box = scanner.wait_for_box('Failed to create sync UDP listener: ')
            [label] = [node for node in box.label_nodes if node.name]
            [ok] = box.buttons
            # OK has the focus, so that Return dismisses the box; nothing is selected.
            wait_until(lambda: ok.getState().contains(pyatspi.STATE_FOCUSED),
                       what='OK to have the focus', describe=scanner.describe)
            self.assertEqual(label.queryText().getNSelections(), 0)

            # The keyboard: Tab to the text, select all of it, copy it.
            for key in ('Tab', 'ctrl+a', 'ctrl+c'):
                scanner.press(key)
            wait_until(lambda: clipboard_text('CLIPBOARD') == label.name,
                       what='the text on the clipboard',
                       describe=lambda: repr(clipboard_text('CLIPBOARD')))
            # The mouse: a drag across the text's first line selects it.
            scanner.press('shift+Tab')  # back to OK, the selection dropped
            x, y, width, height = box.extents(label)
            subprocess.run(['xdotool', 'mousemove', str(x + 1), str(y + 8), 'mousedown', '1',
                            'mousemove', str(x + width // 2), str(y + 8), 'mouseup', '1'],
                           check=True)
            wait_until(lambda: label.name.startswith(clipboard_text('PRIMARY') or '\0'),
                       what='the dragged-over text as the selection',
                       describe=lambda: repr(clipboard_text('PRIMARY')))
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
        self.assertIn('Error opening browser: exec: "xdg-open": Permission denied '
                      '(http://127.0.0.1 not opened)', box.labels)
        scanner.press('Return')
        self.assert_ended_quietly(scanner)


class FailureScenarios(scenarios.table(Driver, scenarios.FAILURES, ScannerTest)):
    """The failures' scenarios shared by every backend (scenarios.py)."""


if __name__ == '__main__':
    unittest.main()
