"""The stand-in osascript refuses what the real one would: it runs the
backend's own scripts (printed by print_osascript_scripts) and fails on a
script that does not parse, a misspelt selector or constant, a wrong argument
count and a button order other than the question's. It also plays the user
against the question's guard: keys, held keys, clicks and the key window's
changes, as AppKit would hand them to the alert."""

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
HELD_HELP = 'Held: available half a second after this window is active'
PROMPT = 'Click Yes to go on.'
QUESTION_ARGS = ['Halcyonix found', "Discovered instance '", 'Lab 3',
                 "' at 10.0.0.7. Would you like to visit it now?", 'Yes', 'No', '', '500',
                 HELD_HELP, PROMPT]
ARGS = {'error': ['Error opening browser: x', ''], 'question': QUESTION_ARGS,
        'progress': ['Scanning for Halcyonix...']}


def changed(kind, old, new, count=1):
    """The backend's `kind` script with `old` replaced by `new`."""
    script = SCRIPTS[kind]
    if script.count(old) < count:
        raise AssertionError('%r is not in the %s script' % (old, kind))
    return script.replace(old, new, count)


class Run:
    """One run of the stand-in, its input held open like the scanner's lifeline.
    Started at once; finish() waits up to `wait` seconds for it to end."""

    def __init__(self, script, args, wait=10, **env):
        self.dir = tempfile.mkdtemp(prefix='standin-test-')
        self.log = os.path.join(self.dir, 'calls.jsonl')
        self.wait = wait
        # Activation granted unless a test says otherwise.
        full_env = {'PATH': '/nonexistent', 'OSASCRIPT_LOG': self.log,
                    'OSASCRIPT_ACTIVATION': 'granted'}
        full_env.update(env)
        self.process = subprocess.Popen([STANDIN, '-l', 'JavaScript', '-e', script] + args,
                                        env=full_env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def finish(self):
        try:
            self.process.wait(timeout=self.wait)  # its output is far below a pipe's buffer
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
        return self

    def event(self, name):
        return [e for e in self.events if e.get('event') == name]

    def yes_states(self):
        """(seconds, ready) each time "Yes" changed between held and ready
        (enabled and the default button), to the millisecond that the guard
        adds to each wait so as never to end it early."""
        changes, ready = [], None
        for e in self.event('button'):
            now = e['enabled'] and e['key'] == '\r'
            if e['title'] == 'Yes' and now != ready:
                changes.append((round(e['at'] / 1000, 2), now))
                ready = now
        return changes

    def looks(self):
        """How the question looked once each moment's changes were made:
        (seconds, look), the look as the model records it."""
        last = {}
        for e in self.event('look'):
            last[round(e['at'] / 1000, 2)] = e
        return sorted(last.items())

    def states(self):
        """(seconds, state) each time the question's look changed between the
        guard's states: held, typedAhead, ready."""
        changes, state = [], None
        for at, look in self.looks():
            now = ('held' if not look['enabled'] else 'ready' if look['key'] == '\r'
                   else 'typedAhead')
            if now != state:
                changes.append((at, now))
                state = now
        return changes


def run_once(script, args, **env):
    return Run(script, args, **env).finish()


def played(keys, args=QUESTION_ARGS, **env):
    """Starts the question with the user's `keys`, to end when they are played."""
    return Run(SCRIPTS['question'], args, wait=20, OSASCRIPT_KEYS=keys, OSASCRIPT_PLAYED_OUT='end',
               **env)


class TheBackendsScripts(unittest.TestCase):

    def test_the_error_box_is_a_critical_alert_that_return_dismisses(self):
        run = run_once(SCRIPTS['error'], ARGS['error'])
        self.assertEqual((run.ended, run.status, run.err), (True, 0, ''))
        [shown] = run.event('shown')
        self.assertEqual((shown['style'], shown['messageText']), (2, 'Error opening browser: x'))
        self.assertEqual([b['title'] for b in shown['buttons']], ['OK'])
        self.assertTrue(shown['active'], 'the helper asked to be the active application')

    def test_the_question_reads_no_then_yes_and_return_answers_yes_after_the_guard(self):
        run = run_once(SCRIPTS['question'], QUESTION_ARGS, OSASCRIPT_ANSWER='ok')
        self.assertEqual((run.status, run.out), (0, 'Yes\n'), run.err)
        [shown] = run.event('shown')
        self.assertEqual(shown['style'], 1)
        self.assertEqual([(b['title'], b['key'], b['enabled']) for b in shown['buttons']],
                         [('No', '\x1b', True), ('Yes', '', False)], 'shown with "Yes" held')
        self.assertEqual(shown['informativeText'],
                         "Discovered instance 'Lab 3' at 10.0.0.7. Would you like to visit it now?")
        self.assertEqual(run.yes_states(), [(0, False), (0.5, True)])
        [answered] = run.event('answered')
        self.assertGreaterEqual(answered['at'], 500)
        self.assertLess(answered['at'], 900)

    def test_escape_answers_no_as_the_cancelled_error(self):
        run = run_once(SCRIPTS['question'], QUESTION_ARGS, OSASCRIPT_ANSWER='cancel')
        self.assertEqual((run.status, run.out), (1, ''))
        self.assertIn('(-128)', run.err)
        self.assertEqual(run.event('answered')[0]['button'], 'No')

    # The user's keys (see keyScript in jxa_model.js), further settings, the
    # answer (button, seconds) or None, and when the question changed between
    # the guard's states (yes_guard_rule.h): held, typedAhead, ready.
    FKA = {'OSASCRIPT_FULL_KEYBOARD_ACCESS': '1'}
    GUARD_CASES = [
        # Typing that reaches the question restarts the hold, and keeps its Return.
        ('h@0.1,e@0.2,l@0.3,l@0.4,o@0.5,return@0.6', {}, None, [(0, 'held'), (1.15, 'typedAhead')]),
        # Typed ahead: Return, Enter, and Return after a Tab (which moves no
        # focus without keyboard navigation) answer nothing; a click does.
        ('h@0.1,e@0.2,return@1.0', {}, None, [(0, 'held'), (0.75, 'typedAhead')]),
        ('h@0.1,enter@1.0', {}, None, [(0, 'held'), (0.65, 'typedAhead')]),
        ('h@0.1,e@0.2,return@1.0,tab@1.2,return@1.4', {}, None, [(0, 'held'), (0.75, 'typedAhead')]),
        ('h@0.1,e@0.2,return@1.0,click@1.2', {}, ('Yes', 1.2), [(0, 'held'), (0.75, 'typedAhead')]),
        ('h@0.1,tab@1.0,h@1.1,return@1.3', {}, None,
         [(0, 'held'), (0.65, 'typedAhead'), (1.1, 'held'), (1.85, 'typedAhead')]),
        # "l", "s", Return typed ahead, then an arrow that moves no focus and Return.
        ('l@0.1,s@0.13,return@0.22,up@1.05,return@1.11', {}, None,
         [(0, 'held'), (0.77, 'typedAhead')]),
        # A letter typed into a ready question holds "Yes" again, and Return
        # then answers nothing.
        ('y@0.8,return@1.5', {}, None,
         [(0, 'held'), (0.5, 'ready'), (0.8, 'held'), (1.35, 'typedAhead')]),
        # A held Return never answers: its repeats keep the hold, its
        # release restarts it; so too when its first repeat comes late, and
        # for one pressed while another window had the keys.
        ('return@0.2-1.5', {}, None, [(0, 'held'), (2.0, 'typedAhead')]),
        ('return@0.2-2.0/1.0', {}, None,
         [(0, 'held'), (0.7, 'typedAhead'), (1.2, 'held'), (2.5, 'typedAhead')]),
        ('resign@0,return@0.1-0.6/0.3,become@0.2', {}, None, [(0, 'held'), (1.1, 'typedAhead')]),
        # A Return made 0.1 s after the alert became key, handled 2 s later
        # when the helper's thread comes back: judged by when it was made.
        ('stall@0.05-2.05,return@0.1', {}, None, [(0, 'held'), (2.05, 'typedAhead')]),
        # Untouched, the hold ends after the delay; then one Return or click answers.
        ('return@0.8', {}, ('Yes', 0.8), [(0, 'held'), (0.5, 'ready')]),
        # A click holds "Yes" again; once the hold is over, one after the
        # pointer moved answers; two where the pointer stood when the
        # question appeared do not.
        ('click@0.1,click@0.6', {}, ('Yes', 0.6), [(0, 'held'), (0.6, 'ready')]),
        ('click@0.1,click@0.6', {'OSASCRIPT_POINTER': 'yes'}, None, [(0, 'held'), (1.1, 'ready')]),
        ('click-elsewhere@0.6,click@0.8', {}, None,
         [(0, 'held'), (0.5, 'ready'), (0.6, 'held'), (1.3, 'ready')]),
        # With keyboard navigation, "Yes" takes the focus when ready: Return
        # and space answer it, but not after typing; Tab then moves the focus
        # onto a button, and space presses it.
        ('return@0.8', FKA, ('Yes', 0.8), [(0, 'held'), (0.5, 'ready')]),
        ('space@0.8', FKA, ('Yes', 0.8), [(0, 'held'), (0.5, 'ready')]),
        ('h@0.1,space@1.0', FKA, None, [(0, 'held'), (0.65, 'typedAhead')]),
        ('h@0.1,space@1.0,tab@1.2,space@1.4', FKA, ('No', 1.4), [(0, 'held'), (0.65, 'typedAhead')]),
        ('h@0.1,tab@1.0,tab@1.2,space@1.4', FKA, ('Yes', 1.4), [(0, 'held'), (0.65, 'typedAhead')]),
        # Not the key window: held, whatever the time; key again: held anew.
        ('resign@0.3,return@0.9', {}, None, [(0, 'held')]),
        ('resign@0.7,become@1.0,return@1.7', {}, ('Yes', 1.7),
         [(0, 'held'), (0.5, 'ready'), (0.7, 'held'), (1.5, 'ready')]),
        # Shown behind another application's window: held until a click
        # brings it forward and for the delay after; that click does not
        # answer, and a click on the held "Yes" holds it again.
        ('return@0.3,click@1.0,click@1.6', {'OSASCRIPT_INACTIVE': '1'}, ('Yes', 1.6),
         [(0, 'held'), (1.5, 'ready')]),
        ('return@0.3,click@1.0,click@1.3,click@1.6', {'OSASCRIPT_INACTIVE': '1'}, None,
         [(0, 'held'), (2.1, 'ready')]),
        # "No" and Escape are never held.
        ('h@0.1,escape@0.2', {}, ('No', 0.2), [(0, 'held')]),
        ('h@0.1,click-no@0.2', {}, ('No', 0.2), [(0, 'held')]),
    ]

    def assert_looks_as_it_does(self, run, keyboard_navigation):
        """Each state shown as the guard has it: held, disabled and described
        as held, nothing focused; typed ahead, enabled without Return, the
        prompt under the message and told of "Yes", nothing focused as it
        begins; ready, the default button and, with keyboard navigation, the
        focus. The alert keeps its size throughout."""
        looks = run.looks()
        self.assertTrue(looks, 'no look recorded')
        state = None
        for at, look in looks:
            where = '%s at %g s' % (look, at)
            if not look['enabled']:
                self.assertEqual((look['key'], look['help'], look['focus'], look['prompt']),
                                 ('', HELD_HELP, None, None), where)
                state = 'held'
            elif look['key'] == '\r':
                self.assertEqual((look['help'], look['focus'], look['prompt']),
                                 (None, 'Yes' if keyboard_navigation else None, None), where)
                state = 'ready'
            else:
                self.assertEqual((look['help'], look['prompt']), (PROMPT, PROMPT), where)
                if state != 'typedAhead':
                    self.assertIsNone(look['focus'], where)
                state = 'typedAhead'
        self.assertEqual(len({look['height'] for _, look in looks}), 1, 'the alert changed size')

    def test_the_guard_holds_yes_while_keys_come_and_until_the_user_deals_with_the_box(self):
        runs = [played(keys, **env) for keys, env, _, _ in self.GUARD_CASES]
        for (keys, env, answer, states), run in zip(self.GUARD_CASES, runs):
            run.finish()
            with self.subTest(keys=keys, **env):
                self.assertTrue(run.ended, 'still running: %s' % run.events[-3:])
                answers = [(a['button'], a['at'] / 1000) for a in run.event('answered')]
                self.assertEqual(answers, [answer] if answer else [], run.err)
                if answer is None:
                    self.assertEqual(run.status, 3, run.err)  # played out, unanswered
                else:
                    self.assertEqual(run.out, 'Yes\n' if answer[0] == 'Yes' else '')
                self.assertEqual(run.states(), states)
                self.assert_looks_as_it_does(run, 'OSASCRIPT_FULL_KEYBOARD_ACCESS' in env)

    def test_the_delay_is_whole_milliseconds_and_anything_else_holds_for_the_default(self):
        cases = [('500', 0.5), ('200', 0.2), ('0,5', 0.5), ('0,500000', 0.5), ('0.5', 0.5),
                 ('2e2', 0.5), ('NaN', 0.5), ('-1', 0.5), ('', 0.5), ('0', 0.5), ('Infinity', 0.5)]
        runs = []
        for delay, _ in cases:
            args = list(QUESTION_ARGS)
            args[7] = delay
            runs.append(played('return@1.0', args))
        for (delay, held), run in zip(cases, runs):
            run.finish()
            with self.subTest(delay=delay):
                self.assertEqual(run.yes_states(), [(0, False), (held, True)], run.err)
                self.assertEqual(run.out, 'Yes\n')

    def test_activation_asks_with_every_call_each_macos_has(self):
        # activate where it exists, then on every version the call that
        # activates regardless of the active application.
        for version, calls in (('13', ['activateIgnoringOtherApps']),
                               ('14', ['activate', 'activateIgnoringOtherApps']),
                               ('15', ['activate', 'activateIgnoringOtherApps'])):
            for kind in ('question', 'error'):
                with self.subTest(version=version, kind=kind):
                    run = run_once(SCRIPTS[kind], ARGS[kind], OSASCRIPT_ANSWER='ok',
                                   OSASCRIPT_MACOS=version)
                    self.assertEqual(run.event('shown')[0]['activation'], calls, run.err)

    def test_activation_is_granted_only_as_each_macos_decides(self):
        # Before 14 the old call activates regardless; from 14 `activate` is
        # granted only if the active application yielded, and the old call's
        # flag is ignored, unless a Mac shows it still activating.
        cases = [('13', 'declined', 'ignored', True), ('14', 'declined', 'ignored', False),
                 ('15', 'granted', 'ignored', True), ('15', 'declined', 'activates', True),
                 ('26', 'declined', 'ignored', False)]
        runs = [Run(SCRIPTS['question'], QUESTION_ARGS, OSASCRIPT_KEYS='click-no@0.1',
                    OSASCRIPT_MACOS=v, OSASCRIPT_ACTIVATION=a, OSASCRIPT_OLD_CALL=o)
                for v, a, o, _ in cases]
        for (version, activation, old, active), run in zip(cases, runs):
            run.finish()
            with self.subTest(version=version, activation=activation, old=old):
                self.assertEqual(run.event('shown')[0]['active'], active, run.err)

    def test_a_question_declined_activation_answers_after_a_click_made_it_key(self):
        # Declined, the alert is on screen but not key: a click on No answers
        # at once; after a click on the alert, Escape, Return and Yes work;
        # keys before it go elsewhere.
        ready = 1.0  # the guard (500 ms) over, from the click at 0.1
        cases = [('click-no@0.1', 'No'), ('return@0.1,escape@0.2', None),
                 ('click-elsewhere@0.1,escape@0.3', 'No'),
                 ('click-elsewhere@0.1,return@%g' % ready, 'Yes'),
                 ('click@0.1,click@%g' % ready, 'Yes')]
        runs = [played(keys, OSASCRIPT_ACTIVATION='declined') for keys, _ in cases]
        for (keys, answer), run in zip(cases, runs):
            run.finish()
            with self.subTest(keys=keys):
                shown = run.event('shown')[0]
                self.assertFalse(shown['active'])
                self.assertEqual(shown['collectionBehavior'], 1 | 256, 'on every Space')
                self.assertEqual([a['button'] for a in run.event('answered')],
                                 [answer] if answer else [], run.err)

    def test_every_box_joins_all_spaces_and_full_screen_apps(self):
        run = run_once(SCRIPTS['error'], ARGS['error'])
        self.assertEqual(run.event('shown')[0]['collectionBehavior'], 1 | 256)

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
                run = run_once(SCRIPTS['question'], args, OSASCRIPT_ANSWER='cancel',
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
        short = run_once(SCRIPTS['question'], QUESTION_ARGS, OSASCRIPT_ANSWER='cancel')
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
                                  shown['closeObserved']), (True, False, True))

    def test_return_typed_into_the_progress_panel_does_not_cancel_the_scan(self):
        with tempfile.TemporaryDirectory() as d:
            log = os.path.join(d, 'calls.jsonl')
            process = subprocess.Popen(
                [STANDIN, '-l', 'JavaScript', '-e', SCRIPTS['progress']] + ARGS['progress'],
                env={'OSASCRIPT_LOG': log}, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
            self.assertEqual(process.stdout.readline(), b'shown\n')
            with open(log + '.cancel', 'w') as f:
                f.write('return')
            deadline = time.monotonic() + 10
            while os.path.exists(log + '.cancel') and time.monotonic() < deadline:
                time.sleep(0.02)
            with open(log + '.events') as f:
                keys = [json.loads(line) for line in f][1:]
            self.assertEqual([(e['event'], e['taken']) for e in keys], [('return', False)])
            self.assertIsNone(process.poll(), 'Return ended the panel')
            with open(log + '.cancel', 'w') as f:
                f.write('escape')
            self.assertEqual(process.wait(timeout=10), 0)
            process.stdin.close()
            process.stdout.close()

    def test_each_line_of_input_is_a_hint_under_the_description_and_the_end_still_ends(self):
        panel = Panel()
        long_hint = 'Windows Firewall blocks UDP port 38733 on public networks. ' * 4
        panel.send(hint_line('first'), 1)
        panel.send(hint_line(long_hint), 2)
        # Half a line waits for its end, also one cut inside a character;
        # two lines at once are both shown; a line that is no hint is passed over.
        half = hint_line('System Settings \u203a Privacy')
        cut = half.index(b'\xe2\x80') + 2
        panel.process.stdin.write(half[:cut])
        panel.process.stdin.flush()
        panel.send(half[cut:] + b'$.exit(3)\n' + hint_line('$.exit(3)'), 4)
        events = panel.announced()
        self.assertEqual([e['text'] for e in events],
                         ['first', long_hint, 'System Settings \u203a Privacy', '$.exit(3)'])
        for e in events:
            self.assertEqual(e['texts'], [ARGS['progress'][0], e['text']])
            self.assertTrue(e['laidOut'], e)
            self.assertEqual(e['priority'], 90)
            self.assertEqual(view(e, 'NSImageView')['image'], 'info.circle')
            self.assertTrue(view(e, 'NSImageView')['shows'])
        self.assertEqual({e['height'] for e in events}, {events[0]['height']}, 'the panel kept its size')
        self.assertEqual(panel.end(), 0)

    def test_the_command_stands_apart_unbroken_and_copy_puts_exactly_it_on_the_pasteboard(self):
        panel = Panel(OSASCRIPT_FULL_KEYBOARD_ACCESS='1')
        text = 'The firewall (firewalld) blocks UDP port 38733. To let them in, run:'
        command = ("sudo firewall-cmd --permanent --zone='it''s \"a\\\\b\"\t\u00e9' "
                   '--add-service=halcyonix-scanner && sudo firewall-cmd --reload')
        [shown] = panel.send(hint_line(text, command), 1)
        self.assertEqual(shown['text'], text + ' ' + command)
        self.assertEqual(shown['texts'], [ARGS['progress'][0], text, command.replace(' && ', '\n')])
        self.assertTrue(shown['laidOut'], shown)
        lines = view(shown, 'NSScrollView')
        self.assertEqual((lines['shows'], lines['monospaced'], lines['selectable'], lines['wraps'],
                          lines['horizontal']), (True, True, True, False, True))
        copy = view(shown, 'NSButton', 'Copy')
        self.assertEqual((copy['shows'], copy['key'], copy['modifiers']), (True, 'c', 1 << 20))
        # A click, Command-C, and Tab to it then space: each copies the whole command.
        self.assertEqual(panel.act('copy')['taken'], True)
        self.assertEqual(panel.act('command-c')['taken'], True)
        self.assertEqual(panel.act('tab')['focus'], 'Copy')
        self.assertEqual(panel.act('space')['button'], 'Copy')
        self.assertEqual(panel.pasteboard(), [command] * 3)
        # Return is still nobody's, and Escape still Cancel's.
        self.assertEqual(panel.act('return')['taken'], False)
        self.assertEqual(panel.end('escape'), 0)

    def test_without_a_command_copy_is_hidden_and_takes_nothing(self):
        panel = Panel(OSASCRIPT_FULL_KEYBOARD_ACCESS='1')
        panel.send(hint_line('A guess.', 'sudo ufw allow halcyonix-scanner'), 1)
        self.assertEqual(panel.act('tab')['focus'], 'Copy')
        [shown] = panel.send(hint_line('This computer is not connected to a network.'), 2)[1:]
        self.assertEqual(shown['texts'], [ARGS['progress'][0], 'This computer is not connected to a network.'])
        self.assertFalse(view(shown, 'NSButton', 'Copy')['shows'])
        self.assertFalse(view(shown, 'NSScrollView')['shows'])
        # The focus left the hidden button; it takes neither clicks nor keys.
        self.assertEqual(panel.act('look')['focus'], 'Cancel')
        self.assertEqual(panel.act('copy')['taken'], False)
        self.assertEqual(panel.act('command-c')['taken'], False)
        self.assertEqual(panel.act('tab')['focus'], 'Cancel')
        self.assertEqual(panel.pasteboard(), [])
        self.assertEqual(panel.end(), 0)

    def test_the_panel_and_cancel_keep_their_frames_as_the_hint_comes_changes_and_goes(self):
        panel = Panel()
        looks = [panel.act('look')]
        three = ' && '.join('sudo firewall-cmd --permanent --zone=zone%d --add-service=halcyonix-scanner'
                            % n for n in range(3))
        for text, command in (('A guess.', 'sudo ufw allow 38733/udp'), ('Longer. ' * 40, ''),
                              ('Zones.', three), ('', ''), ('Back.', 'sudo ufw allow halcyonix-scanner')):
            panel.process.stdin.write(hint_line(text, command))
            panel.process.stdin.flush()
            want = [ARGS['progress'][0]] + ([text] if text else []) + (
                [command.replace(' && ', '\n')] if text and command else [])
            looks.append(wait_for(lambda: (lambda look: look['texts'] == want and look)(panel.act('look')),
                                  'the panel showing %r' % text))
        for look in looks:
            self.assertTrue(look['laidOut'], look)
            self.assertEqual(look['frame'], looks[0]['frame'])
            self.assertEqual(view(look, 'NSButton', 'Cancel')['frame'],
                             view(looks[0], 'NSButton', 'Cancel')['frame'])
            self.assertEqual([v['frame'] for v in look['views']], [v['frame'] for v in looks[0]['views']])
        self.assertEqual(panel.end(), 0)


def hint_line(text, command=''):
    """A hint as the scanner writes it to the progress helper."""
    return json.dumps({'text': text, 'command': command}, ensure_ascii=False).encode() + b'\n'


def view(look, kind, title=None):
    """The view of `kind` (and `title`) in a recorded look of the panel."""
    [found] = [v for v in look['views'] if v['kind'] == kind and (title is None or v.get('title') == title)]
    return found


class Panel:
    """The progress panel run by the stand-in, shown, its input held open."""

    def __init__(self, script=None, **env):
        self.dir = tempfile.TemporaryDirectory()
        self.log = os.path.join(self.dir.name, 'calls.jsonl')
        self.process = subprocess.Popen(
            [STANDIN, '-l', 'JavaScript', '-e', script or SCRIPTS['progress']] + ARGS['progress'],
            env=dict({'OSASCRIPT_LOG': self.log}, **env), stdin=subprocess.PIPE,
            stdout=subprocess.PIPE)
        assert self.process.stdout.readline() == b'shown\n'

    def events(self, name):
        with open(self.log + '.events') as f:
            return [e for e in map(json.loads, f) if e['event'] == name]

    def announced(self):
        return self.events('announcement')

    def pasteboard(self):
        return [e['text'] for e in self.events('pasteboard')]

    def send(self, data, count):
        """Writes `data`, then waits until `count` hints have been announced."""
        self.process.stdin.write(data)
        self.process.stdin.flush()
        return wait_for(lambda: len(self.announced()) >= count and self.announced(), 'hint %r' % data)

    def act(self, how):
        """The user's act on the panel (see jxa_model.js); what it recorded."""
        before = len(self.events(how))
        with open(self.log + '.cancel', 'w') as f:
            f.write(how)
        wait_for(lambda: not os.path.exists(self.log + '.cancel'), how)
        return self.events(how)[before]

    def end(self, how=None):
        """Ends the panel by the user's act `how`, or else by the scanner's end."""
        if how:
            with open(self.log + '.cancel', 'w') as f:
                f.write(how)
        else:
            self.process.stdin.close()
        status = self.process.wait(timeout=10)
        if how:
            self.process.stdin.close()
        self.process.stdout.close()
        self.dir.cleanup()
        return status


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
        run = Run(script, ARGS[kind], wait=5, **env).finish()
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
            ('progress', "$.NSMakeRect(copyX, 12, kButtonWidth, kButtonHeight)",
             "$.NSMakeRect(copyX, 12, kButtonWidth)"),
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
            # Escape on "Yes" once it is ready.
            changed('question', "ok.keyEquivalent = state === 'ready' ? '\\r' : '';",
                    "ok.keyEquivalent = state === 'ready' ? '\\u001b' : '';"),
        ]
        for script in cases:
            with self.subTest():
                self.assert_fails('question', script, 'must', OSASCRIPT_ANSWER='ok')

    def test_a_question_whose_helper_never_comes_forward_takes_no_key(self):
        script = changed('question', '  comeForward();\n  var alert', '  var alert')
        run = Run(script, QUESTION_ARGS, wait=2, OSASCRIPT_ANSWER="ok").finish()
        self.assertFalse(run.ended, 'answered without being the active application')
        self.assertTrue(all(not k['taken'] for k in run.event('key')))

    def test_an_unconditional_activate_fails_before_macos_14(self):
        script = changed('question', "if (app.respondsToSelector('activate')) app.activate;",
                         'app.activate;')
        self.assert_fails('question', script, 'activate', OSASCRIPT_ANSWER='ok', OSASCRIPT_MACOS='13')

    def test_a_string_written_to_the_pasteboard_for_a_type_never_declared(self):
        script = changed('progress', 'pasteboard.declareTypesOwner($([$.NSPasteboardTypeString]), $());',
                         'pasteboard.clearContents;')
        panel = Panel(script)
        panel.send(hint_line('Run:', 'sudo ufw allow 38733/udp'), 1)
        panel.act('copy')
        self.assertEqual(panel.process.wait(timeout=10), 1)
        self.assertIn('undeclared', panel.events('error')[0]['text'])
        self.assertEqual(panel.end(), 1)

    def test_a_subclass_method_only_in_the_documented_form(self):
        # {types, implementation} is what the release notes show; a bare
        # function is not. The panel's own class, Copy's target, is in that form.
        self.assertIn("'copyCommand:': {\n        types: ['void', ['id']],", SCRIPTS['progress'])
        at = '  panel.center;'
        subclass = ("  ObjC.registerSubclass({name: 'Closer', protocols: ['NSWindowDelegate'], "
                    "methods: {'windowWillClose:': %s}});\n")
        bare = changed('progress', at, subclass % 'function (n) {}' + at)
        self.assert_fails('progress', bare, 'bare function')
        documented = changed('progress', at, subclass % "{types: ['void', ['id']], "
                             "implementation: function (n) {}}" + at)
        run = Run(documented, ARGS['progress'], wait=2).finish()
        self.assertEqual(run.out, 'shown\n', run.err)


if __name__ == '__main__':
    unittest.main(verbosity=2)
