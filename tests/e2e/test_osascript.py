"""The whole program built with the osascript dialog backend (the macOS one),
run here against the stand-in osascript that the build names in its stead
(tests/dialogs/osascript/osascript_standin.py): it records every call and runs each
script against a model of the bridge to AppKit, which plays the user's keys.
Needs no display."""

import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

import scenarios
from scenarios import Shown, opened_urls
from sync_traffic import (NOT_CONNECTED_HINT, PATIENCE, SYNC_PORT, only_loopback, port_is_free,
                          process_running, send_datagram, wait_exit, wait_until)

HERE = os.path.dirname(os.path.abspath(__file__))
# The program's guard: how long "Yes" is held after the question is key and
# after the last key it received.
GUARD = 0.5
# The build's silence before the progress box shows a hint (a test build
# shortens it); the build passes it through the test's environment.
HINT_DELAY = float(os.environ['SCANNER_SILENCE_HINT_SECONDS'])


def json_lines(path):
    """The records the stand-in has written whole to `path` so far: it may be
    writing the next line as this reads, which is left for the next look."""
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [json.loads(line) for line in f if line.endswith('\n')]


class OsascriptTest(unittest.TestCase):
    """Runs the program with the stand-in osascript and a recording URL
    opener, each in a folder of the test's own."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='scanner-osascript-')
        self.addCleanup(shutil.rmtree, self.dir, True)
        bin_dir = os.path.join(self.dir, 'bin')
        os.mkdir(bin_dir)
        shutil.copy(os.path.join(HERE, 'opener_standin.py'), os.path.join(bin_dir, 'xdg-open'))
        self.log = os.path.join(self.dir, 'calls.jsonl')
        self.opener_record = os.path.join(self.dir, 'opener.json')
        # The helpers' requests to become active are granted unless a test
        # plays them declined.
        self.env = {'PATH': bin_dir, 'OSASCRIPT_LOG': self.log,
                    'OPENER_RECORD': self.opener_record, 'OSASCRIPT_ACTIVATION': 'granted'}
        self.runs = 0

    def start(self, program=None, **env):
        """The program, started; its standard output and error go to files
        (see output)."""
        self.runs += 1
        out = open(os.path.join(self.dir, 'stdout.%d' % self.runs), 'w+b')
        err = open(os.path.join(self.dir, 'stderr.%d' % self.runs), 'w+b')
        scanner = subprocess.Popen([program or os.environ['SCANNER_BIN']], env=dict(self.env, **env),
                                   stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        scanner.streams = (out, err)
        self.addCleanup(lambda: (scanner.poll() is None and scanner.kill(), out.close(), err.close()))
        return scanner

    @staticmethod
    def output(scanner):
        """What the program wrote to its standard output and error so far."""
        written = []
        for stream in scanner.streams:
            stream.seek(0)
            written.append(stream.read())
        return tuple(written)

    def describe(self, scanner):
        """Whether the program runs, the boxes it asked for, the stand-in's
        last events, and what the program wrote to standard error."""
        state = 'running' if scanner.poll() is None else 'ended with %s' % scanner.returncode
        boxes = [(c['kind'], 'running' if process_running(c['pid']) else 'ended')
                 for c in self.calls()]
        events = [e['event'] for e in self.events()][-8:]
        return 'the scanner is %s, its boxes: %r, the last events: %r, its standard error: %r' % (
            state, boxes, events, self.output(scanner)[1][-500:])

    def wait_exit(self, scanner, timeout=None):
        """The program's exit status, once it has ended within `timeout`
        (PATIENCE when not given); else fails, saying what it showed."""
        return wait_exit(scanner, lambda: self.describe(scanner), timeout)

    def calls(self):
        return json_lines(self.log)

    def events(self, event=None):
        found = json_lines(self.log + '.events')
        return [e for e in found if event is None or e['event'] == event]

    def forget_calls(self, *others):
        """Starts the record of calls and events afresh, and removes `others`."""
        for path in (self.log, self.log + '.events') + others:
            if os.path.exists(path):
                os.remove(path)

    def wait_for_call(self, kind):
        return wait_until(lambda: next((c for c in self.calls() if c['kind'] == kind), None),
                          what='a %s box' % kind)

    def assert_ended_quietly(self, scanner):
        self.assertEqual((self.wait_exit(scanner),) + self.output(scanner), (0, b'', b''))
        wait_until(port_is_free, what='the sync port to be free')
        left = [c for c in self.calls() if process_running(c['pid'])]
        self.assertEqual(left, [], 'box helpers left running')


class Driver:
    """Plays the shared scenarios (scenarios.py) with the stand-in osascript,
    which plays the user's answers to alerts as the scenario tells it at the
    start; the progress box is answered while it shows."""

    SYSTEM = 'posix'
    SETTLE = 0.3
    # An alert has no close button, and one without a Cancel button takes
    # no Escape.
    ANSWERS = {'progress': {'Escape', 'click Cancel', 'close'},
               'question': {'Return', 'Escape', 'click Yes', 'click No'},
               'error': {'Return'}}
    # The stand-in's settings that play each answer to an alert: "Yes" is
    # clicked once its hold (GUARD) is over.
    QUESTION = {'Return': {'OSASCRIPT_ANSWER': 'ok'}, 'Escape': {'OSASCRIPT_ANSWER': 'cancel'},
                'click Yes': {'OSASCRIPT_KEYS': 'click@%g' % (GUARD + 0.3)},
                'click No': {'OSASCRIPT_KEYS': 'click-no@0.1'}}
    ERROR = {'Return': {}}
    PROGRESS = {'click Cancel': 'button', 'Escape': 'escape', 'close': 'close'}
    OPENERS = {True, False, 'fails'}
    ACTIVATION = 'granted'

    def __init__(self, test):
        self.test = test
        self.scanner = None
        self.box = None

    def start(self, scenario):
        env = {'OSASCRIPT_ACTIVATION': self.ACTIVATION}
        if scenario.error is not None:
            env.update(self.ERROR[scenario.error_answer])
        if scenario.asked is not None:
            env.update(self.QUESTION[scenario.answer])
        if not scenario.opener:
            env['PATH'] = os.path.join(self.test.dir, 'no-opener')
        elif scenario.opener == 'fails':
            env['OPENER_EXIT'] = '3'
        self.scanner = self.test.start(**env)

    def wait_for_progress(self):
        self.test.wait_for_call('progress')
        self.box = 'progress'

    def progress_box_shown(self):
        return any(c['kind'] == 'progress' for c in self.test.calls())

    def _wait_for_alert(self, buttons, start):
        def shown():
            return next((e for e in self.test.events('shown') if e['box'] == 'alert'
                         and len(e['buttons']) == buttons
                         and (e['messageText'] + e['informativeText']).startswith(start)), None)
        alert = wait_until(shown, what='an alert with %d button(s)' % buttons,
                           describe=lambda: self.test.describe(self.scanner))
        return alert, [b['title'] for b in alert['buttons']]

    def wait_for_question(self):
        alert, buttons = self._wait_for_alert(2, '')
        self.box = 'question'
        return Shown(alert['messageText'], alert['informativeText'], buttons)

    def wait_for_error(self, start):
        alert, buttons = self._wait_for_alert(1, start)
        self.box = 'error'
        return Shown(None, alert['messageText'] + alert['informativeText'], buttons)

    def answer(self, how):
        if self.box == 'progress':
            with open(self.test.log + '.cancel', 'w') as f:
                f.write(self.PROGRESS[how])

    def assert_ended_quietly(self):
        self.test.assert_ended_quietly(self.scanner)

    def opened(self):
        return opened_urls(self.test.opener_record)


# How datagrams are read is the POSIX network code that the GTK build's
# modules play the reading scenarios on.
class ScanFlowScenarios(scenarios.table(Driver, scenarios.SCAN_FLOW, OsascriptTest,
                                        reading=False)):
    """The scan flow's scenarios shared by every backend (scenarios.py)."""


class DeclinedDriver(Driver):
    """The same user on a macOS that declines the helpers' requests to become
    active (14 and later, unless the active application yields): each alert
    is on screen but not key, and the user's first click on it makes it key.
    A click on "No" answers at once; the keys played for a question serve an
    error box that follows it too."""

    ACTIVATION = 'declined'
    ready = GUARD + 0.5  # the hold over, counted from the click at 0.1
    QUESTION = {
        'Return': {'OSASCRIPT_KEYS': 'click-elsewhere@0.1,return@%g' % ready},
        'Escape': {'OSASCRIPT_KEYS': 'click-elsewhere@0.1,escape@0.3,return@0.5'},
        'click Yes': {'OSASCRIPT_KEYS': 'click-elsewhere@0.1,click@%g' % ready},
        'click No': {'OSASCRIPT_KEYS': 'click-no@0.1,click-elsewhere@0.2,return@0.4'}}
    ERROR = {'Return': {'OSASCRIPT_KEYS': 'click-elsewhere@0.1,return@0.3'}}


class ScanFlowScenariosDeclined(scenarios.table(DeclinedDriver, scenarios.SCAN_FLOW,
                                                OsascriptTest, reading=False)):
    """The scan flow's scenarios with activation declined."""


class FailureScenarios(scenarios.table(Driver, scenarios.FAILURES, OsascriptTest)):
    """The failures' scenarios shared by every backend (scenarios.py)."""


class OsascriptScanner(OsascriptTest):

    def test_a_broadcast_is_asked_about_and_yes_opens_the_page(self):
        scanner = self.start(OSASCRIPT_ANSWER='ok')
        progress = self.wait_for_call('progress')
        self.assertEqual(progress['argv'], ['Scanning for Halcyonix...'])
        self.assertEqual(progress['stdin'], 'pipe')
        send_datagram(b'LN=Lab "3" & do shell script "id"\n', source='127.0.0.5')
        question = self.wait_for_call('question')
        name = 'Lab "3" & do shell script "id"'
        self.assertEqual(question['argv'][2], name)
        self.assertEqual(question['argv'][:2] + question['argv'][3:-2], [
            'Halcyonix found', "Discovered instance '",
            "' at 127.0.0.5. Would you like to visit it now?", 'Yes', 'No', '', '%d' % (GUARD * 1000)])
        self.assertEqual(question['argv'][-2], 'Available in a moment', 'the held "Yes" described')
        self.assertEqual(question['argv'][-1], 'Click Yes to open the page.')
        self.assert_ended_quietly(scanner)
        self.assertFalse(process_running(progress['pid']), 'the progress box was closed first')
        wait_until(lambda: os.path.exists(self.opener_record), what='the URL opener to start')
        with open(self.opener_record) as f:
            self.assertEqual(json.load(f)['args'], ['http://127.0.0.5'])
        # As shown: an ordinary alert, "No" then "Yes", held; Return answered
        # it only once the guard had passed and "Yes" was the default button.
        shown = [e for e in self.events('shown') if e['box'] == 'alert']
        self.assertEqual(len(shown), 1)
        self.assertEqual(shown[0]['style'], 1)
        # The name, passed as data, shown as it came.
        self.assertEqual(shown[0]['informativeText'], "Discovered instance '%s' at 127.0.0.5. "
                         'Would you like to visit it now?' % name)
        self.assertEqual([(b['title'], b['key'], b['enabled']) for b in shown[0]['buttons']],
                         [('No', '\x1b', True), ('Yes', '', False)])
        # Ready once, when the guard ended (to the millisecond the helper adds
        # so as never to end it early), and never shown typed into.
        ready = [e['at'] for e in self.events('look') if e['key'] == '\r']
        self.assertTrue(ready and GUARD * 1000 <= ready[0] <= GUARD * 1000 + 1, ready)
        self.assertEqual({e['prompt'] for e in self.events('look')}, {None})
        [answered] = self.events('answered')
        self.assertEqual(answered['button'], 'Yes')
        self.assertGreaterEqual(answered['at'], GUARD * 1000)

    def test_keys_typed_for_another_window_do_not_answer_yes(self):
        # The user's keys from the question's showing; the helper ends
        # unanswered once they are played. Typing "hello" and Return when the
        # question appears, then Return after a pause, or Tab and Return
        # (without keyboard navigation): nothing opens, and the question shows
        # the line that says what does. A Return after the hold, or a click
        # on Yes after typing, opens. A Return made 0.1 s after the question
        # became key and handled 2 s later, the helper stalled: nothing.
        typing = 'h@0.05,e@0.1,l@0.15,l@0.2,o@0.25,return@0.3'
        for keys, opened in ((typing + ',return@1.2', False), (typing + ',tab@1.2,return@1.4', False),
                             ('return@0.8', True), (typing + ',click@1.2', True),
                             ('stall@0.05-2.05,return@0.1', False)):
            with self.subTest(keys=keys):
                self.forget_calls(self.opener_record)
                scanner = self.start(OSASCRIPT_KEYS=keys, OSASCRIPT_PLAYED_OUT='end')
                self.wait_for_call('progress')
                send_datagram(b'LN=Lab 3')
                self.wait_for_call('question')
                self.assert_ended_quietly(scanner)
                answers = [a['button'] for a in self.events('answered')]
                self.assertEqual(answers, ['Yes'] if opened else [])
                if opened:
                    wait_until(lambda: os.path.exists(self.opener_record), what='the URL opener')
                else:
                    self.assertEqual(len(self.events('played')), 1)
                    self.assertFalse(os.path.exists(self.opener_record))
                    prompts = [e['prompt'] for e in self.events('look')]
                    self.assertEqual(prompts[-1], 'Click Yes to open the page.', prompts)

    def test_a_long_name_is_cut_so_that_the_question_fits_the_screen(self):
        tail = "' at 127.0.0.1. Would you like to visit it now?"
        for name, screen in (('W' * 1021, 500), ('\ufdfd' * 340, 800), ('Lab 3', 500)):
            with self.subTest(name=name[:3]):
                self.forget_calls()
                scanner = self.start(OSASCRIPT_ANSWER='cancel',
                                     OSASCRIPT_SCREEN_HEIGHT=str(screen))
                self.wait_for_call('progress')
                send_datagram(b'LN=' + name.encode())
                self.wait_for_call('question')
                self.assert_ended_quietly(scanner)
                shown = [e for e in self.events('shown') if e['box'] == 'alert'][0]
                self.assertLessEqual(shown['height'], screen)
                text = shown['informativeText']
                self.assertTrue(text.endswith(tail), text[-80:])
                if len(name) > 5:
                    self.assertTrue(text.endswith('\u2026' + tail), text[-80:])
                else:
                    self.assertIn("'Lab 3'", text)

    def wait_for_hint(self, started):
        """The stand-in's announcement of the progress box's hint, which must
        not come before the silence has lasted the build's delay."""
        [hint] = wait_until(lambda: self.events('announcement')[:1], HINT_DELAY + PATIENCE,
                            what='the hint in the progress box')
        self.assertGreaterEqual(time.monotonic() - started, HINT_DELAY)
        self.assertIn('UDP port 38733', hint['text'])
        if only_loopback():  # the interfaces as the system lists them
            self.assertTrue(hint['text'].startswith(NOT_CONNECTED_HINT), hint['text'])
        self.assertEqual(hint['texts'], ['Scanning for Halcyonix...', hint['text']])
        self.assertTrue(hint['laidOut'], hint)
        # An information message with its symbol; no command, so no Copy.
        kinds = {v['kind']: v for v in hint['views'] if v['kind'] != 'NSButton'}
        self.assertTrue(kinds['NSImageView']['shows'])
        self.assertFalse(kinds['NSScrollView']['shows'])
        [copy] = [v for v in hint['views'] if v.get('title') == 'Copy']
        self.assertFalse(copy['shows'])
        return hint

    def test_a_hint_joins_the_progress_box_and_a_broadcast_still_leads_to_the_question(self):
        started = time.monotonic()
        scanner = self.start()
        progress = self.wait_for_call('progress')
        self.wait_for_hint(started)
        send_datagram(b'LN=Lab 3', source='127.0.0.5')
        self.assertIn("' at 127.0.0.5. Would you like", ''.join(self.wait_for_call('question')['argv']))
        self.assert_ended_quietly(scanner)
        self.assertEqual([c['kind'] for c in self.calls()], ['progress', 'question'])
        self.assertFalse(process_running(progress['pid']))

    def test_cancel_after_the_hint_ends_the_run(self):
        started = time.monotonic()
        scanner = self.start()
        self.wait_for_call('progress')
        self.wait_for_hint(started)
        open(self.log + '.cancel', 'w').close()
        self.assert_ended_quietly(scanner)

    def test_a_held_port_is_reported_in_an_error_box(self):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as holder:
            holder.bind(('127.0.0.1', SYNC_PORT))
            scanner = self.start()
            self.assertEqual(self.wait_exit(scanner), 0)
        self.assertEqual(self.output(scanner)[1], b'')
        [error] = self.calls()
        self.assertEqual(error['kind'], 'error')
        # Built here, the program names the holder as Linux shows it; on a Mac
        # it cannot (port_holder_macos.cpp).
        self.assertRegex(error['argv'][0],
                         r'^Failed to create sync UDP listener: .*Address already in use'
                         r'(?: \(held by python3, process %d\))?$' % os.getpid())
        self.assertEqual(error['argv'][1], '', 'no bundle, no icon')
        [shown] = self.events('shown')
        self.assertEqual((shown['style'], [b['title'] for b in shown['buttons']]), (2, ['OK']))

    def test_a_program_in_a_bundle_shows_the_bundles_icon(self):
        contents = os.path.join(self.dir, 'Halcyonix Scanner.app', 'Contents')
        os.makedirs(os.path.join(contents, 'MacOS'))
        os.makedirs(os.path.join(contents, 'Resources'))
        program = os.path.join(contents, 'MacOS', 'Halcyonix Scanner')
        shutil.copy(os.environ['SCANNER_BIN'], program)
        icon = os.path.join(contents, 'Resources', 'org.halcyonix.Scanner.icns')
        with open(icon, 'wb') as f:
            f.write(b'icns\0\0\0\x08')
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as holder:
            holder.bind(('127.0.0.1', SYNC_PORT))
            scanner = self.start(program)
            self.wait_exit(scanner)
        [error] = self.calls()
        self.assertEqual(error['argv'][1], icon)
        self.assertEqual(self.events('shown')[0]['icon'], icon)

    def test_a_progress_box_that_cannot_show_makes_the_fatal_stop(self):
        for how, text in (('throw', b'execution error: Error: Error: the progress panel did '
                                    b'not appear (-2700)'),
                          ('silent', b'osascript exited with status 3')):
            with self.subTest(how=how):
                self.forget_calls()
                scanner = self.start(OSASCRIPT_PROGRESS=how)
                self.assertEqual(self.wait_exit(scanner), 2)
                out, err = self.output(scanner)
                self.assertEqual(out, b'')
                self.assertIn(text, err)
                self.assertEqual(err.count(b'\n'), 1, err)
                self.assertEqual([c['kind'] for c in self.calls()], ['progress'],
                                 'no box after a progress box that could not be shown')
                wait_until(port_is_free, what='the sync port to be free')

    def test_a_progress_box_that_never_appears_makes_the_fatal_stop(self):
        started = time.monotonic()
        scanner = self.start(OSASCRIPT_PROGRESS='stall')
        progress = self.wait_for_call('progress')
        # The program's own 15 seconds, and the patience of every wait.
        status = self.wait_exit(scanner, 15 + PATIENCE)
        took = time.monotonic() - started
        out, err = self.output(scanner)
        self.assertEqual((status, out), (2, b''))
        self.assertEqual(err, b'halcyonix-scanner: fatal: osascript did not show the progress box '
                              b'within 15 seconds\n')
        self.assertGreaterEqual(took, 15)
        self.assertLess(took, 15 + PATIENCE / 2)  # the deadline is kept, give or take a busy machine
        self.assertFalse(process_running(progress['pid']))
        wait_until(port_is_free, what='the sync port to be free')

    def assert_box_ends_with(self, scanner, kind):
        box = self.wait_for_call(kind)
        self.addCleanup(lambda: process_running(box['pid']) and os.kill(box['pid'], signal.SIGKILL))
        self.assertTrue(process_running(box['pid']))
        scanner.kill()  # SIGKILL: the scanner cleans nothing up
        self.wait_exit(scanner)
        wait_until(lambda: not process_running(box['pid']),
                   what='the %s box to end with the scanner' % kind)

    def test_a_progress_box_ends_when_the_scanner_is_killed(self):
        self.assert_box_ends_with(self.start(), 'progress')

    def test_a_question_box_ends_when_the_scanner_is_killed(self):
        scanner = self.start(OSASCRIPT_ANSWER='hang')
        self.wait_for_call('progress')
        send_datagram(b'LN=Lab 3')
        self.assert_box_ends_with(scanner, 'question')

    def test_an_error_box_ends_when_the_scanner_is_killed(self):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as holder:
            holder.bind(('127.0.0.1', SYNC_PORT))
            self.assert_box_ends_with(self.start(OSASCRIPT_HANG_ERRORS='1'), 'error')

if __name__ == '__main__':
    unittest.main()
