"""The boxes under a real window manager (mutter, in Xvfb), whose
focus-stealing prevention decides which window gets the keyboard: a
question must never take a key the user meant for another program."""

import socket
import subprocess
import threading
import time
import unittest

from harness import (PATIENCE, SYNC_PORT, OtherProgram, ScannerTest, focused_window, send_datagram,
                     start_window_manager, wait_until, x_output)

URGENCY_HINT = 1 << 8  # in WM_HINTS' flags


def setUpModule():
    start_window_manager()  # ended at exit


def net_wm_state(window):
    return x_output('xprop', '-id', window, '_NET_WM_STATE')


def is_urgent(window):
    # Read with xprop, as every other X read here is; the WM_HINTS flags word
    # comes first.
    flags = x_output('xprop', '-id', window, '-f', 'WM_HINTS', '32c', ' $0', 'WM_HINTS').split()
    return len(flags) == 2 and flags[1].isdigit() and bool(int(flags[1]) & URGENCY_HINT)


class FocusUnderAWindowManager(ScannerTest):

    def question_window(self, scanner, progress_window):
        self.question = scanner.wait_for_question()
        # By its title: the progress box's window may still be listed while it goes.
        [window] = wait_until(lambda: [w for w in scanner.windows('Halcyonix found')
                                       if w != progress_window], what='the question\'s window')
        return window

    def test_the_first_box_of_a_run_takes_the_focus(self):
        for first in ('progress box', 'error box'):
            with self.subTest(first=first):
                holder = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                self.addCleanup(holder.close)
                if first == 'error box':
                    holder.bind(('127.0.0.1', SYNC_PORT))
                with self.scanner_for_subtest() as scanner:
                    scanner.wait_for_box('Scanning for Halcyonix...' if first == 'progress box'
                                         else 'Failed to create sync UDP listener: ')
                    [box] = wait_until(scanner.windows, what='the box\'s window')
                    wait_until(lambda: focused_window() == box, what='the box to take the focus')
                    subprocess.run(['xdotool', 'key', 'Escape' if first == 'progress box' else 'Return'],
                                   check=True)
                    holder.close()
                    self.assert_ended_quietly(scanner)

    def test_a_user_who_stayed_with_the_scan_answers_yes_with_return(self):
        scanner = self.start(opener=False)
        scanner.wait_for_progress()
        [progress] = wait_until(scanner.windows, what='the progress box\'s window')
        # The user clicks the progress box's text and waits there.
        subprocess.run(['xdotool', 'mousemove', '--window', progress, '30', '20', 'click', '1'],
                       check=True)
        wait_until(lambda: focused_window() == progress, what='the progress box to hold the focus')

        send_datagram(b'LN=Lab 3')
        question = self.question_window(scanner, progress)
        wait_until(lambda: focused_window() == question, what='the question to take the focus')
        self.assertNotIn('SKIP_TASKBAR', net_wm_state(question))
        self.question.wait_enabled('Yes')
        subprocess.run(['xdotool', 'key', 'Return'], check=True)

        # Yes: the (missing) URL opener is reported, in a box that follows the focus.
        box = scanner.wait_for_box('Error opening browser: ')
        error = wait_until(lambda: [w for w in scanner.windows() if w not in (progress, question)],
                           what='the error box\'s window')[-1]
        wait_until(lambda: focused_window() == error, what='the error box to take the focus')
        self.assertNotIn('SKIP_TASKBAR', net_wm_state(error))
        self.assertNotIn('_NET_WM_STATE_ABOVE', net_wm_state(error))
        self.assertEqual(len(box.buttons), 1)
        subprocess.run(['xdotool', 'key', 'Return'], check=True)
        self.assert_ended_quietly(scanner)

    def test_a_user_who_moved_to_another_program_keeps_the_keyboard(self):
        scanner = self.start()
        scanner.wait_for_progress()
        [progress] = wait_until(scanner.windows, what='the progress box\'s window')
        other = OtherProgram()
        self.addCleanup(other.stop)
        other.click()

        send_datagram(b'LN=Lab 3', source='127.0.0.5')
        question = self.question_window(scanner, progress)
        # Shown, asking for attention, not kept above the window the user
        # types into; the keyboard stays where it was.
        wait_until(lambda: 'IsViewable' in x_output('xwininfo', '-id', question),
                   what='the question to be mapped')
        state = wait_until(
            lambda: (is_urgent(question) or 'DEMANDS_ATTENTION' in net_wm_state(question))
            and net_wm_state(question), what='the question to ask for attention',
            describe=lambda: net_wm_state(question))
        self.assertEqual(focused_window(), other.window)
        self.assertNotIn('SKIP_TASKBAR', state)
        self.assertNotIn('_NET_WM_STATE_ABOVE', state)

        # What the user types goes to the program they are in, Return included.
        subprocess.run(['xdotool', 'type', 'abc'], check=True)
        subprocess.run(['xdotool', 'key', 'Return'], check=True)
        other.assert_line('activate:abc')
        time.sleep(0.3)
        self.assertIsNone(scanner.process.poll())
        self.assertFalse(scanner.opener_started())

        # The user turns to the question, and it answers then.
        subprocess.run(['xdotool', 'windowactivate', '--sync', question], check=True)
        wait_until(lambda: focused_window() == question, what='the question to take the focus')
        self.assertFalse(is_urgent(question))
        self.question.wait_enabled('Yes')
        subprocess.run(['xdotool', 'key', 'Return'], check=True)
        self.assert_ended_quietly(scanner)
        self.assertEqual(scanner.opener_record()['args'], ['http://127.0.0.5'])

    def test_an_instance_heard_at_once_gets_a_question_with_the_keyboard(self):
        # An instance announces every 20 ms from before the start; the scanner
        # is launched as a desktop launcher does, with a startup id that holds
        # the time of the user's click (Xvfb's clock is the monotonic one).
        stop = threading.Event()

        def announce():
            deadline = time.monotonic() + PATIENCE
            while not stop.is_set() and time.monotonic() < deadline:
                send_datagram(b'LN=Lab 3\n', source='127.0.0.7')
                stop.wait(0.02)
        sender = threading.Thread(target=announce)
        sender.start()
        self.addCleanup(sender.join)
        self.addCleanup(stop.set)
        launched = 'halcyonix-test_TIME%d' % int(time.monotonic() * 1000)
        scanner = self.start(opener=False, env={'DESKTOP_STARTUP_ID': launched})
        window = self.question_window(scanner, None)
        stop.set()
        wait_until(lambda: focused_window() == window, what='the question to take the keyboard',
                   describe=lambda: 'the focus is on window %s' % focused_window())
        subprocess.run(['xdotool', 'key', 'Escape'], check=True)
        self.assert_ended_quietly(scanner)


if __name__ == '__main__':
    unittest.main()
