"""The stand-in osascript refuses what the real one would: it runs the
backend's own scripts (printed by print_osascript_scripts) and fails on a
script that does not parse, a misspelt selector or constant, a wrong argument
count and a button order other than the question's. It also plays the user
as the scripts' alerts would take the keys: Return only once the question's
guard delay has passed since the alert became key, and only if the helper
made itself the active application."""

import json
import os
import subprocess
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
STANDIN = os.path.join(HERE, 'osascript_standin.py')
SCRIPTS = json.loads(subprocess.run([os.environ['SCANNER_SCRIPTS_PRINTER']], check=True,
                                    capture_output=True, text=True).stdout)
QUESTION_ARGS = ['Halcyonix found', "Discovered instance '", 'Lab 3',
                 "' at 10.0.0.7. Would you like to visit it now?", 'Yes', 'No', '', '0.5']
ARGS = {'error': ['Error opening browser: x', ''], 'question': QUESTION_ARGS,
        'progress': ['Scanning for Halcyonix...']}


def changed(kind, old, new, count=1):
    """The backend's `kind` script with `old` replaced by `new`."""
    script = SCRIPTS[kind]
    if script.count(old) < count:
        raise AssertionError('%r is not in the %s script' % (old, kind))
    return script.replace(old, new, count)


class Run:
    """One run of the stand-in, its input held open like the scanner's lifeline."""

    def __init__(self, script, args, wait=10, **env):
        self.dir = tempfile.mkdtemp(prefix='standin-test-')
        self.log = os.path.join(self.dir, 'calls.jsonl')
        full_env = {'PATH': '/nonexistent', 'OSASCRIPT_LOG': self.log}
        full_env.update(env)
        self.process = subprocess.Popen([STANDIN, '-l', 'JavaScript', '-e', script] + args,
                                        env=full_env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            self.process.wait(timeout=wait)  # its output is far below a pipe's buffer
            self.ended = True
        except subprocess.TimeoutExpired:
            self.ended = False
        self.process.stdin.close()  # the scanner is gone
        self.process.wait(timeout=10)
        out, err = self.process.stdout.read(), self.process.stderr.read()
        self.process.stdout.close()
        self.process.stderr.close()
        self.status, self.out, self.err = self.process.returncode, out.decode(), err.decode()
        self.events = []
        if os.path.exists(self.log + '.events'):
            with open(self.log + '.events') as f:
                self.events = [json.loads(line) for line in f]
        for name in os.listdir(self.dir):
            os.remove(os.path.join(self.dir, name))
        os.rmdir(self.dir)

    def event(self, name):
        return [e for e in self.events if e.get('event') == name]


class TheBackendsScripts(unittest.TestCase):

    def test_the_error_box_is_a_critical_alert_that_return_dismisses(self):
        run = Run(SCRIPTS['error'], ARGS['error'])
        self.assertEqual((run.ended, run.status, run.err), (True, 0, ''))
        [shown] = run.event('shown')
        self.assertEqual((shown['style'], shown['messageText']), (2, 'Error opening browser: x'))
        self.assertEqual([b['title'] for b in shown['buttons']], ['OK'])
        self.assertTrue(shown['active'], 'the helper asked to be the active application')

    def test_the_question_reads_no_then_yes_and_return_answers_yes_after_the_guard(self):
        run = Run(SCRIPTS['question'], QUESTION_ARGS, OSASCRIPT_ANSWER='ok')
        self.assertEqual((run.status, run.out), (0, 'Yes\n'), run.err)
        [shown] = run.event('shown')
        self.assertEqual(shown['style'], 1)
        self.assertEqual([(b['title'], b['key']) for b in shown['buttons']],
                         [('No', '\x1b'), ('Yes', '\r')])
        self.assertEqual(shown['informativeText'],
                         "Discovered instance 'Lab 3' at 10.0.0.7. Would you like to visit it now?")
        [answered] = run.event('answered')
        self.assertGreaterEqual(answered['at'], 500)
        self.assertLess(answered['at'], 900)

    def test_escape_answers_no_as_the_cancelled_error(self):
        run = Run(SCRIPTS['question'], QUESTION_ARGS, OSASCRIPT_ANSWER='cancel')
        self.assertEqual((run.status, run.out), (1, ''))
        self.assertIn('(-128)', run.err)
        self.assertEqual(run.event('answered')[0]['button'], 'No')

    def test_the_guard_starts_again_each_time_the_alert_becomes_key(self):
        cases = [
            ('return@0.1', None),
            ('return@0.1,return@0.7', 0.7),
            ('resign@0.3,become@0.6,return@0.8,return@1.2', 1.2),
            ('resign@0.3,return@0.9', None),  # not the key window: the key goes elsewhere
        ]
        for keys, answered_at in cases:
            with self.subTest(keys=keys):
                run = Run(SCRIPTS['question'], QUESTION_ARGS, wait=2.5, OSASCRIPT_KEYS=keys)
                answers = run.event('answered')
                if answered_at is None:
                    self.assertFalse(run.ended, 'the question was answered: %s' % run.events)
                    self.assertEqual(answers, [])
                else:
                    self.assertEqual((run.status, run.out), (0, 'Yes\n'), run.err)
                    self.assertAlmostEqual(answers[0]['at'] / 1000, answered_at, delta=0.15)

    def test_activation_uses_the_call_each_macos_has(self):
        for version, call in (('13', 'activateIgnoringOtherApps'), ('14', 'activate'),
                              ('15', 'activate')):
            with self.subTest(version=version):
                run = Run(SCRIPTS['question'], QUESTION_ARGS, OSASCRIPT_ANSWER='ok',
                          OSASCRIPT_MACOS=version)
                self.assertEqual(run.out, 'Yes\n', run.err)
                self.assertEqual(run.event('shown')[0]['activation'], [call])

    def test_a_long_name_is_cut_to_fit_the_screen_with_its_tail_intact(self):
        tail = "' at 10.0.0.7. Would you like to visit it now?"
        cases = [
            ('W' * 1021, 500), ('\ufdfd' * 340, 875), ('\U0001242b' * 255, 600),
            ('\u2068' + '\u05d0' * 500 + '\u2069', 400), ('e\u0301' * 400, 300),
        ]
        for name, screen in cases:
            with self.subTest(name=name[:3], screen=screen):
                args = list(QUESTION_ARGS)
                args[2] = name
                run = Run(SCRIPTS['question'], args, OSASCRIPT_ANSWER='cancel',
                          OSASCRIPT_SCREEN_HEIGHT=str(screen))
                [shown] = run.event('shown')
                self.assertLessEqual(shown['height'], screen)
                text = shown['informativeText']
                self.assertTrue(text.startswith("Discovered instance '"))
                self.assertTrue(text.endswith('\u2026' + tail), text[-80:])
                shown_name = text[len("Discovered instance '"):-len(tail) - 1]
                self.assertTrue(name.startswith(shown_name.rstrip('\u2069')))
                self.assertGreater(len(shown_name), 10)
                self.assertEqual(shown_name.count('\u2068'), shown_name.count('\u2069'),
                                 'the isolate opened is closed again')
                self.assertNotEqual(shown_name[-1:], 'e', 'a cluster was cut: %r' % shown_name[-3:])
        short = Run(SCRIPTS['question'], QUESTION_ARGS, OSASCRIPT_ANSWER='cancel')
        self.assertIn("'Lab 3'", short.event('shown')[0]['informativeText'])

    def test_the_progress_panel_prints_shown_and_cancel_escape_or_close_end_it(self):
        for how in ('button', 'escape', 'close'):
            with self.subTest(how=how), tempfile.TemporaryDirectory() as d:
                log = os.path.join(d, 'calls.jsonl')
                process = subprocess.Popen(
                    [STANDIN, '-l', 'JavaScript', '-e', SCRIPTS['progress']] + ARGS['progress'],
                    env={'OSASCRIPT_LOG': log}, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
                self.assertEqual(process.stdout.readline(), b'shown\n')
                with open(log + '.cancel', 'w') as f:
                    f.write(how)
                self.assertEqual(process.wait(timeout=10), 0)
                process.stdin.close()
                process.stdout.close()
                with open(log + '.events') as f:
                    events = [json.loads(line) for line in f]
                self.assertEqual(events[-1]['event'], 'terminated', events)
                shown = events[0]
                self.assertEqual((shown['floating'], shown['hidesOnDeactivate'],
                                  shown['delegateKept']), (True, False, True))

    def test_each_line_of_input_is_a_hint_under_the_description_and_the_end_still_ends(self):
        with tempfile.TemporaryDirectory() as d:
            log = os.path.join(d, 'calls.jsonl')
            process = subprocess.Popen(
                [STANDIN, '-l', 'JavaScript', '-e', SCRIPTS['progress']] + ARGS['progress'],
                env={'OSASCRIPT_LOG': log}, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
            self.assertEqual(process.stdout.readline(), b'shown\n')

            def announced():
                with open(log + '.events') as f:
                    return [e for e in map(json.loads, f) if e['event'] == 'announcement']

            def send(data, count):
                process.stdin.write(data)
                process.stdin.flush()
                return wait_for(lambda: len(announced()) >= count and announced(), 'hint %r' % data)

            long_hint = 'Windows Firewall blocks UDP port 38733 on public networks. ' * 4
            send(b'first\n', 1)
            send(long_hint.encode() + b'\n', 2)
            # Half a line waits for its end; two lines at once are both shown.
            process.stdin.write(b'System Settings \xe2\x80\xba Pri')
            process.stdin.flush()
            send(b'vacy\n$.exit(3)\n', 4)
            events = announced()
            self.assertEqual([e['text'] for e in events],
                             ['first', long_hint, 'System Settings \u203a Privacy', '$.exit(3)'])
            for e in events:
                self.assertEqual(e['texts'], [ARGS['progress'][0], e['text']])
                self.assertTrue(e['laidOut'], e)
                self.assertEqual(e['priority'], 90)
            self.assertGreater(events[1]['height'], events[0]['height'], 'grown for the long hint')
            self.assertEqual(events[2]['height'], events[0]['height'], 'shrunk again')
            process.stdin.close()  # the scanner is gone
            self.assertEqual(process.wait(timeout=10), 0)
            process.stdout.close()


def wait_for(condition, what, timeout=10):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError('timed out waiting for ' + what)
        time.sleep(0.02)


class BrokenScriptsFail(unittest.TestCase):
    """Each mutation of the backend's scripts fails as it would on a Mac."""

    def assert_fails(self, kind, script, text, **env):
        run = Run(script, ARGS[kind], wait=5, **env)
        self.assertTrue(run.ended, 'the broken %s script still runs' % kind)
        self.assertEqual(run.status, 1, run.err)
        self.assertEqual(run.out, '')
        self.assertIn(text, run.err)
        return run

    def test_a_script_that_does_not_parse(self):
        for kind in ('error', 'question', 'progress'):
            with self.subTest(kind=kind):
                script = SCRIPTS[kind][:-1]  # its last closing brace
                run = self.assert_fails(kind, script, 'SyntaxError')
                self.assertEqual(run.events, [], 'nothing ran')

    def test_a_misspelt_selector_property_or_constant(self):
        cases = [
            ('question', 'alert.addButtonWithTitle(', 'alert.addButtonWithTitel(', 'addButtonWithTitel'),
            ('question', 'alert.runModal', 'alert.runModel', 'runModel'),
            ('question', 'alert.informativeText =', 'alert.informationText =', 'informationText'),
            ('error', '$.NSAlertStyleCritical', '$.NSAlertStyleCritcal', 'NSAlertStyleCritcal'),
            ('progress', 'panel.makeKeyAndOrderFront(', 'panel.makeKeyAndOrderFrnt(',
             'makeKeyAndOrderFrnt'),
            # The watch's first read, not the one each notice asks for again.
            ('progress', '\n  input.readInBackgroundAndNotifyForModes(',
             '\n  input.readInBackgroundAndNotifyForMode(', 'readInBackgroundAndNotifyForMode'),
        ]
        for kind, old, new, text in cases:
            with self.subTest(new=new):
                self.assert_fails(kind, changed(kind, old, new), text, OSASCRIPT_ANSWER='ok')

    def test_a_wrong_argument_count(self):
        cases = [
            ('question', 'alert.addButtonWithTitle(argv[4])',
             'alert.addButtonWithTitle(argv[4], argv[5])'),
            ('progress', '$.NSBackingStoreBuffered, false)', '$.NSBackingStoreBuffered)'),
            ('progress', "$.NSMakeRect(20, 52, 340, 20)", "$.NSMakeRect(20, 52, 340)"),
        ]
        for kind, old, new in cases:
            with self.subTest(new=new):
                self.assert_fails(kind, changed(kind, old, new), 'arguments', OSASCRIPT_ANSWER='ok')

    def test_a_button_order_other_than_no_then_yes(self):
        cases = [
            # Added the other way round: "Yes" on the left, "No" the default.
            changed('question', 'alert.addButtonWithTitle(argv[4]);\n  var cancel = '
                    'alert.addButtonWithTitle(argv[5]);',
                    'alert.addButtonWithTitle(argv[5]);\n  var cancel = '
                    'alert.addButtonWithTitle(argv[4]);'),
            # "No" without Escape.
            changed('question', "cancel.keyEquivalent = '\\u001b';", ''),
            # Escape on "Yes" too.
            changed('question', "cancel.keyEquivalent = '\\u001b';",
                    "cancel.keyEquivalent = '\\u001b'; ok.keyEquivalent = '\\u001b';"),
        ]
        for script in cases:
            with self.subTest():
                self.assert_fails('question', script, 'must', OSASCRIPT_ANSWER='ok')

    def test_a_question_whose_helper_never_comes_forward_takes_no_key(self):
        script = changed('question', '  comeForward();\n  var alert', '  var alert')
        run = Run(script, QUESTION_ARGS, wait=2, OSASCRIPT_ANSWER='ok')
        self.assertFalse(run.ended, 'answered without being the active application')
        self.assertTrue(all(not k['taken'] for k in run.event('key')))

    def test_an_unconditional_activate_fails_before_macos_14(self):
        script = changed('question', "if (app.respondsToSelector('activate')) {", 'if (true) {')
        self.assert_fails('question', script, 'activate', OSASCRIPT_ANSWER='ok', OSASCRIPT_MACOS='13')


if __name__ == '__main__':
    unittest.main(verbosity=2)
