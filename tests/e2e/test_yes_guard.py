"""The question's guarded "Yes": held (insensitive, drawn so and described as
held) while the question is not the active window and until half a second
after it became active and after the last key it received, so that nobody
typing for another window answers it; one click or one Return answers it once
the user is with it. Under mutter (X11), and with
E2E_DISPLAY_SERVER=wayland-in-x under weston, which gives every new window the
keyboard (weston runs in an X server there, so that xdotool's keys reach it).
Set E2E_REPORT=1 to see the guard's timings."""

import os
import signal
import subprocess
import time
import unittest

from harness import (OtherProgram, ScannerTest, blueness, focused_window, is_enabled,
                     send_datagram, start_window_manager, wait_until)
import pyatspi  # noqa: E402  (after the harness has started the display)

WAYLAND = os.environ.get('E2E_DISPLAY_SERVER') == 'wayland-in-x'
KEY_INTERVAL = 0.12  # between the keys of someone typing
HOLD = 0.5           # the guard's delay
HELD = 'Available in a moment'
PROMPT = 'Click Yes or press Alt+Y to open the page.'
# A name that costs the toolkit much work to lay out: soft hyphens, each
# carrying an accent.
COSTLY_NAME = '\u00ad\u0301'.encode() * 255


def setUpModule():
    if not WAYLAND:
        start_window_manager()  # ended at exit


def report(text):
    if os.environ.get('E2E_REPORT'):
        print('\n' + text, end='')


def key(*names, action='key'):
    subprocess.run(['xdotool', action] + list(names), check=True)


def button(box, name):
    [found] = [b for b in box.buttons if b.name == name]
    return found


def is_active(box):
    return box.accessible.getState().contains(pyatspi.STATE_ACTIVE)


def question_shown(scanner):
    """The question, when it is on screen (without waiting)."""
    for box in scanner.boxes():
        try:
            if any('Discovered instance' in label for label in box.labels):
                return box
        except Exception:
            pass  # a box being built or torn down
    return None


def wait_sensitive(yes, since):
    """Seconds from `since` until `yes` takes keys and clicks, read closely."""
    def sensitive():
        time.sleep(0.01)
        return is_enabled(yes)
    wait_until(sensitive, what='Yes to take keys and clicks')
    return time.monotonic() - since


def default_look(box, window):
    """How much bluer "Yes" is drawn than "No", read from X window `window`,
    the box's own: what a compositing window manager shows of it may lag."""
    def drawn(name):
        e = button(box, name).queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        return blueness((e.x, e.y, e.width, e.height), window)
    return drawn('Yes') - drawn('No')


def pointer_click(box, name):
    """A real click in the middle of button `name`, after the pointer moved
    there as a hand moves it: through a point nearby first (X only)."""
    x, y, w, h = box.extents(button(box, name))
    subprocess.run(['xdotool', 'mousemove', str(x + w // 2 - 3), str(y + h // 2 - 2),
                    'mousemove', str(x + w // 2), str(y + h // 2), 'click', '1'], check=True)


class YesGuard(ScannerTest):

    def setUp(self):
        self.scanner = None
        self.fresh()

    def fresh(self, env=None):
        """A new scan, once its progress box is on screen and active; the last
        one ends."""
        if self.scanner is not None:
            self.scanner.stop()
        self.scanner = self.start(env=env)
        self.progress = self.scanner.wait_for_progress()
        wait_until(lambda: is_active(self.progress), what='the progress box to be active')

    def assert_held(self, question, why):
        yes = button(question, 'Yes')
        self.assertFalse(is_enabled(yes), why)
        self.assertEqual(yes.description, HELD, why)
        self.assertTrue(is_enabled(button(question, 'No')), why)

    def assert_shows_no_focus_and_no_default(self, question, why):
        for name in ('Yes', 'No'):
            states = button(question, name).getState()
            self.assertFalse(states.contains(pyatspi.STATE_FOCUSED), '%s focused: %s' % (name, why))
            self.assertFalse(states.contains(pyatspi.STATE_IS_DEFAULT), '%s default: %s' % (name, why))

    def assert_prompts_for_a_deliberate_answer(self, question):
        """Typed ahead: Yes takes clicks, the box shows no focus and no
        default, and says how to answer, on screen and to screen readers."""
        yes = question.wait_enabled('Yes')
        self.assert_shows_no_focus_and_no_default(question, 'after keys typed ahead')
        self.assertEqual(yes.description, PROMPT)
        [prompt] = [node for node in question.label_nodes if node.name == PROMPT]
        self.assertTrue(prompt.getState().contains(pyatspi.STATE_SHOWING), 'the prompt is not shown')

    def assert_nothing_opened(self, question, what):
        time.sleep(0.4)  # as long as an answer would take to start the opener
        self.assertIsNone(self.scanner.process.poll(), what)
        self.assertFalse(self.scanner.opener_started(), what)
        self.assertIsNotNone(question_shown(self.scanner), what)

    def assert_opens(self):
        self.assertEqual(self.scanner.wait_exit(), 0)
        self.assertEqual(self.scanner.opener_record()['args'], ['http://127.0.0.7'])

    def assert_ready(self, question):
        yes = button(question, 'Yes')
        states = yes.getState()
        self.assertTrue(states.contains(pyatspi.STATE_SENSITIVE))
        self.assertTrue(states.contains(pyatspi.STATE_IS_DEFAULT))
        self.assertTrue(states.contains(pyatspi.STATE_FOCUSED))
        self.assertEqual(yes.description, '')

    def active_question(self):
        """The question, once it is the active window, and when that was seen."""
        question = wait_until(lambda: question_shown(self.scanner), what='the question')
        wait_until(lambda: is_active(question), what='the question to be active')
        return question, time.monotonic()

    def test_typing_for_another_program_never_answers_yes(self):
        other = OtherProgram()
        self.addCleanup(other.stop)
        if not WAYLAND:
            other.click()
        send_datagram(b'LN=Lab 3\n', source='127.0.0.7')
        # The user types "hello" and Return, and goes on until the question has
        # appeared and taken two more keys.
        text, shown_after, started = 'hello' * 4, None, time.monotonic()
        for typed, letter in enumerate(text):
            key(letter)
            if shown_after is None and question_shown(self.scanner) is not None:
                shown_after = typed + 1
            if shown_after is not None and typed >= shown_after + 1 and typed >= 4:
                break
            time.sleep(max(0, started + (typed + 1) * KEY_INTERVAL - time.monotonic()))
        self.assertIsNotNone(shown_after, 'the question did not appear while the user typed')
        key('Return')
        last_key = time.monotonic()
        question = question_shown(self.scanner)
        self.assert_nothing_opened(question, 'typing for another program answered Yes')
        if not WAYLAND:
            # The keys stayed with the program they were meant for; the question
            # waits in the background, held.
            other.assert_line('activate:' + text[:typed + 1])
            self.assert_held(question, 'Yes is ready in a question in the background')
            question.click('No')
            self.assertEqual(self.scanner.wait_exit(), 0)
            return
        # weston gave the question the keys: it let none through, and after the
        # delay a Return that nothing else preceded still does not answer.
        ready_after = wait_sensitive(button(question, 'Yes'), last_key)
        report('typing: question shown after %d keys; Yes took clicks %.0f ms after the last key'
               % (shown_after, ready_after * 1000))
        self.assertGreaterEqual(ready_after, HOLD)
        key('Return')
        self.assert_nothing_opened(question, 'a Return after typing for another program answered')
        question.click('Yes')
        self.assert_opens()

    def test_a_key_pressed_while_yes_is_held_never_answers(self):
        # Return, or Yes's access key Alt+Y, tapped at once, or pressed 0.2 s
        # after the question appears and held down; then one way of dealing
        # with the box that answers.
        for answer, how, press_after, held_for, then in (
                ('Return', 'tapped', 0, 0, 'Tab Tab Return'),
                ('Return', 'held', 0.2, 1.5, 'click'),
                ('alt+y', 'tapped', 0, 0, 'Tab alt+y'),
                ('alt+y', 'held', 0.2, 1.5, 'click')):
            with self.subTest(answer=answer, how=how):
                if (answer, how) != ('Return', 'tapped'):
                    self.fresh()
                send_datagram(b'LN=Lab 3\n', source='127.0.0.7')
                question, active_at = self.active_question()
                time.sleep(press_after)
                key(answer, action='keydown')
                pressed_at = time.monotonic()
                time.sleep(held_for)
                self.assertIsNotNone(question_shown(self.scanner), answer + ' answered while down')
                self.assertFalse(is_enabled(button(question, 'Yes')),
                                 'Yes ready while %s is down' % answer)
                released_at = time.monotonic()
                key(answer, action='keyup')
                ready_after = wait_sensitive(button(question, 'Yes'), released_at)
                report('%s %s %.0f ms after the question was active, for %.0f ms: Yes took '
                       'clicks %.0f ms after its release'
                       % (answer, how, (pressed_at - active_at) * 1000,
                          (released_at - pressed_at) * 1000, ready_after * 1000))
                self.assertGreaterEqual(ready_after, HOLD)
                self.assert_nothing_opened(question, '%s pressed while Yes was held answered' % answer)
                self.assert_prompts_for_a_deliberate_answer(question)
                if answer == 'alt+y':
                    key(answer)  # a deliberate Alt+Y, once the hold has ended
                    self.assert_opens()
                    continue
                key(answer)
                self.assert_nothing_opened(question, '%s after the stray one answered' % answer)
                if then == 'click':
                    question.click('Yes')
                else:
                    key(*then.split())
                self.assert_opens()

    @unittest.skipIf(WAYLAND, 'weston gives every new window the keyboard')
    def test_a_question_in_the_background_is_held_until_the_user_turns_to_it(self):
        # In the light and the dark theme: held, the "Yes" looks no more like the
        # default than "No" does; a click on it only activates the question.
        for theme in ('Adwaita', 'Adwaita:dark'):
            with self.subTest(theme=theme):
                self.fresh(env={'GTK_THEME': theme})
                other = OtherProgram()
                self.addCleanup(other.stop)
                other.click()
                send_datagram(b'LN=Lab 3\n', source='127.0.0.7')
                question = wait_until(lambda: question_shown(self.scanner), what='the question')
                question.wait_settled()
                self.assertFalse(is_active(question))
                self.assert_held(question, 'Yes ready in a question in the background')
                [window] = self.scanner.windows('Halcyonix found')
                held_look = default_look(question, window)
                self.assertLess(held_look, 15, 'the held Yes looks like the default')
                clicked_at = time.monotonic()
                pointer_click(question, 'Yes')
                self.assert_nothing_opened(question, 'the click that activated the question answered')
                ready_after = wait_sensitive(button(question, 'Yes'), clicked_at)
                self.assert_ready(question)
                looks = []
                try:
                    wait_until(lambda: looks.append(default_look(question, window)) or looks[-1] > 40,
                               what='Yes to be drawn as the default')
                except AssertionError:
                    self.fail('Yes is not drawn as the default: %r' % looks[-5:])
                report('%s: held Yes %+.0f bluer than No, ready %+.0f; Yes took clicks %.0f ms after '
                       'the click that activated the question' % (theme, held_look, looks[-1],
                                                                 ready_after * 1000))
                pointer_click(question, 'Yes')
                self.assert_opens()
                other.stop()

    def test_return_answers_once_the_user_has_turned_to_the_question(self):
        if not WAYLAND:
            other = OtherProgram()
            self.addCleanup(other.stop)
            other.click()
        # Under weston the question is active as it appears; under mutter the
        # user turns to it.
        turned_at = time.monotonic()
        send_datagram(b'LN=Lab 3\n', source='127.0.0.7')
        if not WAYLAND:
            wait_until(lambda: question_shown(self.scanner), what='the question')
            turned_at = time.monotonic()
            key('alt+Tab')
        question, _ = self.active_question()
        self.assert_held(question, 'Yes ready at once')
        ready_after = wait_sensitive(button(question, 'Yes'), turned_at)
        report('%s: Yes took keys %.0f ms after %s'
               % ('as shown' if WAYLAND else 'Alt+Tab', ready_after * 1000,
                  'the datagram was sent' if WAYLAND else 'Alt+Tab was pressed'))
        self.assertGreaterEqual(ready_after, HOLD)
        self.assert_ready(question)
        key('Return')
        self.assert_opens()

    def test_typed_ahead_the_box_shows_what_its_keys_do(self):
        # Keys typed while Yes is held, then what the user does once it is not:
        # the answer a person expects from what the box shows.
        for ahead, then, answer in (
                ('Return', 'Return space alt+y', 'Yes'),
                ('Return', 'Tab Return', 'No'),        # Tab focuses No, which Return presses
                ('l s Return', 'Up Return Down space', None),  # arrows move no focus
                ('y', 'click', 'Yes')):
            if WAYLAND and then == 'click':
                continue  # xdotool cannot aim at a window under weston
            with self.subTest(ahead=ahead, then=then):
                self.fresh()
                send_datagram(b'LN=Lab 3\n', source='127.0.0.7')
                question, _ = self.active_question()
                key(*ahead.split())
                self.assert_prompts_for_a_deliberate_answer(question)
                if then == 'click':
                    pointer_click(question, 'Yes')
                else:
                    key(*then.split())
                if answer == 'Yes':
                    self.assert_opens()
                elif answer == 'No':
                    self.assertEqual(self.scanner.wait_exit(), 0)
                    self.assertFalse(self.scanner.opener_started(), 'No opened the page')
                else:
                    self.assert_nothing_opened(question, '%s then %s answered' % (ahead, then))
                    self.assert_shows_no_focus_and_no_default(question, 'after arrows')

    def test_an_early_return_never_answers_however_late_it_is_handled(self):
        # The scanner stopped for 2 s from 50 ms after the question became
        # active, with a Return at 100 ms; and (X only, where the test sees the
        # keyboard's focus without asking the busy scanner) a name that costs
        # the toolkit much work, with a Return 100 ms after the question took
        # the keyboard.
        for name, stall in ((b'Lab 3', 2.0), (COSTLY_NAME, 0)):
            if WAYLAND and not stall:
                continue
            with self.subTest(stalled=stall > 0, costly=name == COSTLY_NAME):
                self.fresh()
                send_datagram(b'LN=' + name + b'\n', source='127.0.0.7')
                if stall:
                    question, active_at = self.active_question()
                    time.sleep(max(0, active_at + 0.05 - time.monotonic()))
                    self.scanner.process.send_signal(signal.SIGSTOP)
                else:
                    wait_until(lambda: focused_window() in self.scanner.windows('Halcyonix found'),
                               what='the question to take the keyboard')
                    active_at = time.monotonic()
                time.sleep(max(0, active_at + 0.1 - time.monotonic()))
                key('Return')
                if stall:
                    time.sleep(max(0, active_at + 0.05 + stall - time.monotonic()))
                    self.scanner.process.send_signal(signal.SIGCONT)
                else:
                    question, _ = self.active_question()
                self.assert_nothing_opened(question, 'an early Return answered')
                self.assert_prompts_for_a_deliberate_answer(question)
                question.click('No')
                self.assertEqual(self.scanner.wait_exit(), 0)

    @unittest.skipIf(WAYLAND, 'xdotool cannot place the pointer under weston')
    def test_clicks_where_the_pointer_already_was_never_answer(self):
        # Where Yes appears, learnt from a first question.
        send_datagram(b'LN=Lab 3\n', source='127.0.0.7')
        question, _ = self.active_question()
        x, y, w, h = question.extents(button(question, 'Yes'))
        question.click('No')
        self.assertEqual(self.scanner.wait_exit(), 0)
        # The pointer rests there as the question appears; clicks made at once,
        # and 0.6 s and 1.4 s later, do nothing.
        self.fresh()
        subprocess.run(['xdotool', 'mousemove', str(x + w // 2), str(y + h // 2)], check=True)
        send_datagram(b'LN=Lab 3\n', source='127.0.0.7')
        question, active_at = self.active_question()
        for after in (0, 0.6, 1.4):
            time.sleep(max(0, active_at + after - time.monotonic()))
            subprocess.run(['xdotool', 'click', '1'], check=True)
        self.assert_nothing_opened(question, 'a click without moving the pointer answered')
        question.wait_enabled('Yes')
        # A move, and a click, once the hold that the last click restarted is over.
        subprocess.run(['xdotool', 'mousemove_relative', '--', '2', '1'], check=True)
        subprocess.run(['xdotool', 'click', '1'], check=True)
        self.assert_opens()

    def test_return_and_space_in_the_progress_box_do_not_cancel_the_scan(self):
        for letter in 'ab':
            key(letter)
        key('Return')
        key('space')
        time.sleep(0.4)  # as long as a cancelled scan would take to end
        self.assertIsNone(self.scanner.process.poll(), 'a key typed into the progress box cancelled')
        key('Escape')
        self.assertEqual(self.scanner.wait_exit(), 0)


if __name__ == '__main__':
    unittest.main()
