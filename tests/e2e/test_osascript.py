"""The whole program built with the osascript dialog backend (the macOS one),
run here against a stand-in osascript that records every box and answers as
the real command does. Needs no display."""

import json
import os
import shutil
import signal
import subprocess
import tempfile
import unittest

from sync_traffic import SYNC_PORT, port_is_free, process_running, send_datagram, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
STANDIN = os.path.join(HERE, '..', 'dialogs', 'osascript_standin.py')


class OsascriptScanner(unittest.TestCase):

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='scanner-osascript-')
        self.addCleanup(shutil.rmtree, self.dir, True)
        bin_dir = os.path.join(self.dir, 'bin')
        os.mkdir(bin_dir)
        shutil.copy(STANDIN, os.path.join(bin_dir, 'osascript'))
        shutil.copy(os.path.join(HERE, 'opener_standin.py'), os.path.join(bin_dir, 'xdg-open'))
        self.log = os.path.join(self.dir, 'calls.jsonl')
        self.opener_record = os.path.join(self.dir, 'opener.json')
        self.env = {'PATH': bin_dir, 'OSASCRIPT_LOG': self.log,
                    'OPENER_RECORD': self.opener_record}

    def start(self, **env):
        scanner = subprocess.Popen([os.environ['SCANNER_BIN']], env=dict(self.env, **env),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.addCleanup(lambda: scanner.poll() is None and scanner.kill())
        return scanner

    def calls(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return [json.loads(line) for line in f]

    def wait_for_call(self, kind):
        return wait_until(lambda: next((c for c in self.calls() if c['kind'] == kind), None),
                          10, 'a %s box' % kind)

    def assert_ended_quietly(self, scanner):
        out, err = scanner.communicate(timeout=10)
        self.assertEqual((scanner.returncode, out, err), (0, b'', b''))
        wait_until(port_is_free, 5, 'the sync port to be free')
        left = [c for c in self.calls() if process_running(c['pid'])]
        self.assertEqual(left, [], 'box helpers left running')

    def test_a_broadcast_is_asked_about_and_yes_opens_the_page(self):
        scanner = self.start(OSASCRIPT_ANSWER='ok')
        progress = self.wait_for_call('progress')
        self.assertEqual(progress['argv'], ['Scanning for Halcyonix...'])
        send_datagram(b'LN=Lab "3" & do shell script "id"\n', source='127.0.0.5')
        question = self.wait_for_call('question')
        self.assertEqual(question['argv'], [
            'Halcyonix found',
            'Discovered instance \'Lab "3" & do shell script "id"\' at 127.0.0.5. '
            'Would you like to visit it now?',
            'Yes', 'No'])
        self.assertNotIn('do shell script "id"', question['script'])
        self.assert_ended_quietly(scanner)
        self.assertFalse(process_running(progress['pid']), 'the progress box was closed first')
        wait_until(lambda: os.path.exists(self.opener_record), 5, 'the URL opener to start')
        with open(self.opener_record) as f:
            self.assertEqual(json.load(f)['args'], ['http://127.0.0.5'])

    def test_no_ends_the_run_without_opening_anything(self):
        scanner = self.start(OSASCRIPT_ANSWER='cancel')
        self.wait_for_call('progress')
        send_datagram(b'LN=Lab 3')
        self.wait_for_call('question')
        self.assert_ended_quietly(scanner)
        self.assertFalse(os.path.exists(self.opener_record))

    def test_cancelling_the_progress_box_ends_the_run(self):
        scanner = self.start()
        self.wait_for_call('progress')
        open(self.log + '.cancel', 'w').close()
        self.assert_ended_quietly(scanner)
        self.assertEqual([c['kind'] for c in self.calls()], ['progress'])

    def test_a_held_port_is_reported_in_an_error_box(self):
        import socket
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as holder:
            holder.bind(('127.0.0.1', SYNC_PORT))
            scanner = self.start()
            out, err = scanner.communicate(timeout=10)
        self.assertEqual((scanner.returncode, err), (0, b''))
        [error] = self.calls()
        self.assertEqual(error['kind'], 'error')
        self.assertRegex(error['argv'][0],
                         r'^Failed to create sync UDP listener: .*Address already in use$')

    def test_a_progress_box_that_cannot_show_makes_the_fatal_stop(self):
        for how, text in (('throw', b'execution error: Error: Error: the progress panel did '
                                    b'not appear (-2700)'),
                          ('silent', b'osascript exited with status 3')):
            with self.subTest(how=how):
                if os.path.exists(self.log):
                    os.remove(self.log)
                scanner = self.start(OSASCRIPT_PROGRESS=how)
                out, err = scanner.communicate(timeout=10)
                self.assertEqual((scanner.returncode, out), (2, b''))
                self.assertIn(text, err)
                self.assertEqual(err.count(b'\n'), 1, err)
                self.assertEqual([c['kind'] for c in self.calls()], ['progress'],
                                 'no box after a progress box that could not be shown')
                wait_until(port_is_free, 5, 'the sync port to be free')

    def assert_box_ends_with(self, scanner, kind):
        box = self.wait_for_call(kind)
        self.addCleanup(lambda: process_running(box['pid']) and os.kill(box['pid'], signal.SIGKILL))
        self.assertTrue(process_running(box['pid']))
        scanner.kill()  # SIGKILL: the scanner cleans nothing up
        scanner.communicate(timeout=10)
        wait_until(lambda: not process_running(box['pid']), 10,
                   'the %s box to end with the scanner' % kind)

    def test_a_progress_box_ends_when_the_scanner_is_killed(self):
        self.assert_box_ends_with(self.start(), 'progress')

    def test_a_question_box_ends_when_the_scanner_is_killed(self):
        scanner = self.start(OSASCRIPT_ANSWER='hang')
        self.wait_for_call('progress')
        send_datagram(b'LN=Lab 3')
        self.assert_box_ends_with(scanner, 'question')

    def test_an_error_box_ends_when_the_scanner_is_killed(self):
        import socket
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as holder:
            holder.bind(('127.0.0.1', SYNC_PORT))
            self.assert_box_ends_with(self.start(OSASCRIPT_HANG_ERRORS='1'), 'error')

if __name__ == '__main__':
    unittest.main()
