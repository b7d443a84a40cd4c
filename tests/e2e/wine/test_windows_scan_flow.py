"""The scan on Windows as a user meets it: progress box, question, answer, browser."""

import os
import signal
import subprocess
import time
import unittest

from wine_harness import (PATIENCE, WINDOW_TITLE, Driver, ScannerTest, port_is_free,
                          send_datagram, start_helper, wait_until)
import scenarios  # found through the path wine_harness sets
from sync_traffic import NOT_CONNECTED_HINT, ensure_link, only_loopback

QUESTION_END = '. Would you like to visit it now?'
TYPED_AHEAD_PROMPT = 'Click Yes or press Alt+Y to open the page.'
SETTLE = 0.5  # winebrowser starts the opener after the program has ended
IDOK, IDCANCEL = 1, 2  # the dialog IDs of winuser.h
# The build's silence before the progress box shows a hint (a test build
# shortens it); the build passes it through the test's environment.
HINT_DELAY = float(os.environ['SCANNER_SILENCE_HINT_SECONDS'])


class ScanFlow(ScannerTest):

    def test_broadcast_leads_to_the_question_and_return_visits_the_instance(self):
        scanner = self.start(env={'USER_SETTING': 'kept'})
        progress = scanner.wait_for_progress()
        self.assertEqual(progress.title, WINDOW_TITLE)
        self.assertEqual(progress.labels, ['Scanning for Halcyonix...'])
        self.assertEqual(progress.progress_bars, 1)
        self.assertEqual(progress.buttons, ['Cancel'])

        send_datagram(b'LN=Lab 3\nIP=10.9.8.7\n', source='127.0.0.5')
        question = scanner.wait_for_question()  # the only box: the progress box is gone
        self.assertEqual(question.title, WINDOW_TITLE)
        self.assertEqual(question.labels, [
            'Halcyonix found',
            "Discovered instance 'Lab 3' at 127.0.0.5%s" % QUESTION_END])
        self.assertEqual(question.buttons, ['No', 'Yes'])
        self.assertEqual(question.default_buttons, ['Yes'])
        self.assertEqual(question.progress_bars, 0)
        # As Windows reads a dialog: the buttons are direct children with the
        # dialog IDs, and once the guard lets go "Yes" is the default
        # (DM_GETDEFID) and has the focus, so that Return answers it.
        self.assertEqual(question.button_ids, {'No': IDCANCEL, 'Yes': IDOK})
        self.assertEqual(question.default_id, IDOK)
        wait_until(lambda: scanner.wait_for_question().focused == ['Yes'], what='the focus on Yes')
        self.assertEqual(progress.button_ids, {'Cancel': IDCANCEL})
        self.assert_centred(progress)
        self.assert_centred(question)

        question.press('return')
        self.assert_ended_quietly(scanner)
        opener = scanner.opener_record()
        self.assertEqual(opener['argv0'], 'xdg-open')
        # Wine's winebrowser adds the "/" of an empty path; the scanner asked for http://127.0.0.5.
        self.assertEqual(opener['args'], ['http://127.0.0.5/'])
        self.assertEqual(opener['env'].get('USER_SETTING'), 'kept')

    def assert_centred(self, box):
        """The box stands whole in the middle of the 1280x800 screen."""
        x, y, width, height = box.rect
        self.assertTrue(0 <= x and x + width <= 1280 and 0 <= y and y + height <= 800, box.rect)
        self.assertLessEqual(abs(2 * x + width - 1280), 2, box.rect)
        self.assertLessEqual(abs(2 * y + height - 800), 2, box.rect)

    def test_a_name_of_1021_bytes_keeps_the_box_and_its_buttons_on_screen(self):
        scanner = self.start()
        scanner.wait_for_progress()
        send_datagram(b'LN=' + b'W' * 1021)
        question = scanner.wait_for_question()
        for control in [{'text': 'the box', 'rect': question.rect}] + question.controls:
            x, y, width, height = control['rect']
            self.assertTrue(0 <= x and x + width <= 1280 and 0 <= y and y + height <= 800,
                            '%r at %r is off the screen' % (control['text'][:20], control['rect']))
        question.press('return')
        self.assert_ended_quietly(scanner)
        self.assertEqual(scanner.opener_record()['args'], ['http://127.0.0.1/'])

    def test_a_name_with_a_link_is_shown_as_text(self):
        scanner = self.start()
        scanner.wait_for_progress()
        name = '<a href="http://evil.invalid/">click</a>'
        send_datagram(b'LN=' + name.encode())
        question = scanner.wait_for_question()
        # Shown exactly, but for the breaks that draw nothing a long word may get.
        self.assertIn("Discovered instance '%s' at 127.0.0.1%s" % (name, QUESTION_END),
                      [label.replace('\u200b', '') for label in question.labels])
        self.assertNotIn('SysLink', [c['class'] for c in question.controls])
        question.press('escape')
        self.assert_ended_quietly(scanner)

    def test_a_broadcast_before_the_progress_box_is_taken_once_it_shows(self):
        scanner = self.start()
        wait_until(lambda: not port_is_free(), what='the scanner to bind the sync port')
        send_datagram(b'LN=early')
        question = scanner.wait_for_question()
        self.assertIn("Discovered instance 'early' at 127.0.0.1%s" % QUESTION_END,
                      question.labels)
        question.press('escape')
        self.assert_ended_quietly(scanner)


    def end_helper(self, helper):
        self.addCleanup(lambda: (helper.kill(), helper.wait()))

    def test_the_question_comes_to_the_front_when_the_progress_box_was_there(self):
        scanner = self.start()
        wait_until(lambda: scanner.wait_for_progress().foreground, what='the progress box in front')
        send_datagram(b'LN=Lab 3')
        wait_until(lambda: scanner.wait_for_box('Discovered instance').foreground,
                   what='the question in front')
        scanner.wait_for_question().click('No')
        self.assert_ended_quietly(scanner)

    def test_the_question_leaves_another_programs_window_in_front_with_yes_held(self):
        scanner = self.start()
        scanner.wait_for_progress()
        self.end_helper(start_helper('front', '120'))
        wait_until(lambda: not scanner.wait_for_progress().foreground,
                   what='the other window in front')
        send_datagram(b'LN=Lab 3', source='127.0.0.5')
        scanner.wait_for_box('Discovered instance')
        time.sleep(1.5)
        question = scanner.wait_for_box('Discovered instance')
        self.assertFalse(question.foreground)
        self.assertEqual(question.enabled_buttons, ['No'])
        # The click that brings the question to the front finds "Yes" held.
        question.mouse_click('Yes')
        wait_until(lambda: scanner.wait_for_box('Discovered instance').foreground,
                   what='the question in front')
        time.sleep(1.0)
        self.assertFalse(scanner.opener_started())
        # Once the hold is over, a deliberate click answers.
        scanner.wait_for_question().mouse_click('Yes')
        self.assert_ended_quietly(scanner)
        self.assertEqual(scanner.opener_record()['args'], ['http://127.0.0.5/'])

    def assert_typed_ahead(self, question):
        """After keys typed ahead: "Yes" takes presses, the prompt says how,
        and neither button shows the focus or the default, as Return and
        space answer nothing."""
        self.assertIn(TYPED_AHEAD_PROMPT, question.labels)
        self.assertEqual(question.focused, [])
        self.assertEqual(question.default_buttons, [])
        self.assertEqual(question.default_id, 0)

    def test_keys_meant_for_another_window_never_answer_yes(self):
        """Keys reaching the question as it appears hold "Yes" until 500 ms after
        the last; then Return alone answers nothing, and an arrow moves no
        focus; Alt+Y or a click answers, Tab puts the focus on "No" first."""
        appears = 'Discovered instance'
        # helper, then keys answering nothing, then the answer: 'click', or keys
        cases = {'Return as it appears': (('race', appears), [], ['alt+y'], True),
                 'hello and Return typed as it appears':
                     (('typein', appears, 'hello|', '150'), [], 'click', True),
                 'l, s and Return typed as it appears':
                     (('typein', appears, 'ls|', '60'), ['up', 'return'], ['alt+y'], True),
                 'Return held down as it appears':
                     (('holdin', appears, '1500'), [], ['tab', 'return'], False)}
        for what, (helper, idle, answer, opens) in cases.items():
            with self.subTest(what), self.scanner_for_subtest() as scanner:
                scanner.wait_for_progress()
                typist = start_helper(*helper)
                self.end_helper(typist)
                send_datagram(b'LN=Lab 3', source='127.0.0.5')
                self.assertEqual(typist.wait(timeout=3 * PATIENCE), 0)
                if helper[0] != 'race':
                    seen = typist.last_line_json()
                    print('%s: %s' % (what, seen))
                    self.assertNotIn(True, seen['yes_enabled_before_keys'], seen)
                    self.assertGreaterEqual(seen['ready_after_last_key_ms'], 490, seen)
                question = scanner.wait_for_question()  # still asking, "Yes" takes presses
                self.assert_typed_ahead(question)
                self.assertFalse(scanner.opener_started())
                for key in ['return'] + idle:
                    question.press(key)
                time.sleep(1.0)  # an answer would have ended the run by now
                self.assertIsNone(scanner.process.poll(), 'Return answered')
                self.assert_typed_ahead(scanner.wait_for_question())
                if answer == 'click':
                    question.mouse_click('Yes')
                else:
                    for key in answer:
                        question.press(key)
                        if key == 'tab':
                            self.assertEqual(scanner.wait_for_question().focused, ['No'])
                self.assert_ended_quietly(scanner)
                if opens:
                    self.assertEqual(scanner.opener_record()['args'], ['http://127.0.0.5/'])
                else:
                    time.sleep(SETTLE)  # winebrowser would have started the opener by now
                    self.assertFalse(scanner.opener_started())

    def test_a_return_made_while_the_process_stood_still_never_answers(self):
        """The scanner stopped for 2 s from 0.05 s after the question came to
        the front, and a Return made 0.1 s after it: handled late, it is
        judged by when it was made."""
        scanner = self.start()
        wait_until(lambda: scanner.wait_for_progress().foreground, what='the progress box in front')
        typist = start_helper('latereturn', 'Discovered instance', '100')
        self.end_helper(typist)
        send_datagram(b'LN=Lab 3', source='127.0.0.5')
        # Read closely: the stop is to begin 0.05 s after the question came to the front.
        deadline = time.monotonic() + PATIENCE
        while 'in front\n' not in typist.lines():
            self.assertTrue(time.monotonic() < deadline and typist.poll() is None,
                            'the question never came to the front; the helper said %r, %s'
                            % (typist.lines(), scanner.describe()))
            time.sleep(0.002)
        time.sleep(0.05)
        stopped = scanner.windows_process()
        self.assertIsNotNone(stopped, scanner.describe())
        os.kill(stopped, signal.SIGSTOP)
        try:
            self.assertEqual(typist.wait(timeout=PATIENCE), 0)
            time.sleep(2.0 - 0.05)
        finally:
            os.kill(stopped, signal.SIGCONT)
        question = scanner.wait_for_question()
        self.assert_typed_ahead(question)
        time.sleep(1.0)  # an answer would have ended the run by now
        self.assertIsNone(scanner.process.poll(), 'the late Return answered')
        question.press('escape')
        self.assert_ended_quietly(scanner)
        self.assertFalse(scanner.opener_started())

    def test_return_and_space_in_the_progress_box_do_not_cancel_the_scan(self):
        # Someone still typing as the box appears presses its focused Cancel
        # neither with Return nor with space.
        for key in ('return', 'space'):
            with self.subTest(key=key):
                scanner = self.start()
                scanner.wait_for_progress().press(key)
                time.sleep(1.0)
                self.assertIsNone(scanner.process.poll(), '%s cancelled the scan' % key)
                send_datagram(b'LN=Lab 3')
                scanner.wait_for_question().click('No')
                self.assert_ended_quietly(scanner)


class ProgressKeys(ScannerTest):

    def test_letters_typed_into_the_progress_box_keep_scanning_and_alt_c_cancels(self):
        scanner = self.start()
        progress = scanner.wait_for_progress()
        # "c" and "o" underline Cancel and Copy; typed without Alt they are typing.
        for key in ('x', 'c', 'o'):
            progress.press(key)
        time.sleep(0.4)  # as long as a cancelled scan would take to end
        self.assertIsNone(scanner.process.poll(), 'a letter typed into the progress box ended the scan')
        progress.press('alt+c')
        self.assert_ended_quietly(scanner)


class ScanFlowScenarios(scenarios.table(Driver, scenarios.SCAN_FLOW, ScannerTest)):
    """The scan flow's scenarios shared by every backend (scenarios.py)."""


HINT_ICON_ID = 106  # the information icon's control (box_controls.h)


def cancel_rect(box):
    cancel, = [c for c in box.controls if c['class'] == 'Button' and c['text'] == 'Cancel']
    return cancel['rect']


class SilenceHint(ScannerTest):

    def wait_for_hint(self, scanner, started):
        """The progress box once it shows a second line, which must not come
        before the silence has lasted the build's delay; the box kept its
        size and place and Cancel its place, and the hint sits below the bar
        with the information icon beside it."""
        before = scanner.wait_for_progress()
        def with_hint():
            box = scanner.wait_for_progress()
            return box if len(box.labels) > 1 else None
        progress = wait_until(with_hint, HINT_DELAY + 15, 'the hint in the progress box')
        if not only_loopback():  # a certain cause shows at once, a guess after the delay
            self.assertGreaterEqual(time.monotonic() - started, HINT_DELAY)
        description, hint = progress.labels
        self.assertEqual(description, 'Scanning for Halcyonix...')
        self.assertIn('UDP port 38733', hint)
        if only_loopback():  # the interfaces as Windows (Wine) lists them
            self.assertTrue(hint.startswith(NOT_CONNECTED_HINT), hint)
        # The bar and Cancel stay, and Cancel still has the keys.
        self.assertEqual(progress.progress_bars, 1)
        self.assertEqual(progress.buttons, ['Cancel'])
        self.assertEqual(progress.title, WINDOW_TITLE)
        self.assertEqual(progress.rect, before.rect, 'the box moved or changed its size')
        self.assertEqual(cancel_rect(progress), cancel_rect(before), 'Cancel moved')
        bar, = [c for c in progress.controls if c['class'] == 'msctls_progress32']
        line, = [c for c in progress.controls if c['text'] == hint]
        icon, = [c for c in progress.controls if c['id'] == HINT_ICON_ID]
        self.assertGreaterEqual(line['rect'][1], bar['rect'][1] + bar['rect'][3], 'the hint is below the bar')
        self.assertLess(icon['rect'][0] + icon['rect'][2], line['rect'][0], 'the icon is beside the hint')
        return progress

    def test_a_hint_joins_the_progress_box_and_a_broadcast_still_leads_to_the_question(self):
        started = time.monotonic()
        scanner = self.start()
        self.wait_for_hint(scanner, started)
        send_datagram(b'LN=Lab 3', source='127.0.0.5')
        question = scanner.wait_for_question()
        question.click('No')
        self.assert_ended_quietly(scanner)

    @unittest.skipUnless(os.environ.get('E2E_OWN_NETWORK') == '1' and os.geteuid() == 0,
                         'needs a network namespace of its own')
    def test_the_hint_changes_once_connected_and_the_box_and_cancel_hold_still(self):
        # The namespace's link (run.sh's) goes: only loopback is up, as on a
        # machine without a network, until the link comes back.
        subprocess.run(['ip', 'link', 'del', 'hxnet0'], check=True)
        self.addCleanup(ensure_link)
        self.assertTrue(only_loopback())
        scanner = self.start()
        progress = self.wait_for_hint(scanner, time.monotonic())
        placed = progress.rect, cancel_rect(progress)
        ensure_link()

        def changed():
            box = scanner.wait_for_progress()
            return box if not any(label.startswith(NOT_CONNECTED_HINT) for label in box.labels) else None
        progress = wait_until(changed, HINT_DELAY + 15, 'the not-connected line to give way')
        self.assertEqual((progress.rect, cancel_rect(progress)), placed,
                         'the box or Cancel moved; the box shows %r' % (progress.labels,))
        progress.press('escape')
        self.assert_ended_quietly(scanner)

    def test_cancel_after_the_hint_ends_the_run_at_once(self):
        started = time.monotonic()
        scanner = self.start()
        self.wait_for_hint(scanner, started).press('escape')
        self.assert_ended_quietly(scanner)


if __name__ == '__main__':
    unittest.main()
