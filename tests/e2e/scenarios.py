"""The scan and its failures as a user meets them, written once for every
dialog backend: each scenario is data, played by `play` against a small
driver that one backend's harness provides.

A driver offers:
  SYSTEM                 "posix" or "windows": which of a text's spellings
                         the program shows (the system's own error texts)
  SETTLE                 seconds in which what must not come (a box beside
                         the error, an opener's start after the end) would
                         have come: the time the tests give it
  ANSWERS                the answers (see below) the backend's user can
                         give, by box: "progress", "question" and "error"
  OPENERS                the openers (see Scenario) the backend can be given
  start(scenario)        starts the program; the scenario tells a backend
                         whose user is played by a stand-in what to play
  wait_for_progress()    once the progress box shows
  progress_box_shown()   whether a progress box showed (or shows)
  wait_for_question()    the question, once it takes an answer, as Shown
  wait_for_error(start)  the error box whose text begins with `start`, as Shown
  answer(how)            the user answers the box that shows now
  assert_ended_quietly() the program ended with status 0, said nothing, and
                         left no box and the sync port free
  opened()               the URLs the opener was started with, in order

Answers: "Return", "Escape", "click Yes", "click No", "click Cancel" and
"close" (the title bar's close button)."""

import collections
import json
import os
import re
import socket
import time

from sync_traffic import SYNC_PORT, send_datagram, wait_until

# What the program shows, read by a driver: the box's headline (None for a
# box without one), its message and its buttons from left to right.
Shown = collections.namedtuple('Shown', 'headline message buttons')

# Marks that draw nothing: the isolation around an outside name, and the
# breaks a long word may get.
INVISIBLE = re.compile('[\u2068\u2069\u200b]')


def visible(text):
    return INVISIBLE.sub('', text)


def question(name, address):
    return "Discovered instance '%s' at %s. Would you like to visit it now?" % (name, address)


LISTENER_FAILED = 'Failed to create sync UDP listener: '
OPENER_FAILED = 'Error opening browser: '


class Scenario(collections.namedtuple('Scenario', [
        'name', 'group', 'datagrams', 'asked', 'answer', 'opens', 'port_taken', 'opener',
        'error', 'error_answer', 'after', 'reading'])):
    """One run: `datagrams` ((payload, source) pairs) sent once the progress
    box shows; the question's message `asked` (None: no question); `answer`
    to the question, or to the progress box when nothing is asked; the URLs
    `opens`; with `port_taken` the sync port held by another socket; with
    `opener` False no URL opener to be found, with "fails" one that exits
    with status 3 as it is started, without opening anything; `error` the error box's text
    per system, answered with `error_answer`; `after`, payloads sent once
    the program has ended. A `reading` scenario is about how the system's
    network code reads datagrams, not about the boxes."""


def scenario(name, group, datagrams=(), asked=None, answer='Escape', opens=(),
             port_taken=False, opener=True, error=None, error_answer='Return', after=(),
             reading=False):
    return Scenario(name, group, tuple(datagrams), asked, answer, list(opens), port_taken,
                    opener, error, error_answer, tuple(after), reading)


def cut_name(starts_at):
    """A datagram of 1500 bytes whose name begins at byte `starts_at`: the
    program reads the first 1024 bytes only."""
    payload = b'p' * (starts_at - 1) + b'\nLN='
    return payload + b'n' * (1500 - len(payload))


SCAN_FLOW, FAILURES = 'scan flow', 'failures'
LAB_3 = [(b'LN=Lab 3', '127.0.0.1')]

SCENARIOS = [
    scenario('return_on_the_question_visits_the_instance', SCAN_FLOW,
             [(b'LN=Lab 3\nIP=10.9.8.7\n', '127.0.0.5')], question('Lab 3', '127.0.0.5'),
             'Return', opens=['http://127.0.0.5']),
    scenario('clicking_yes_visits_the_instance', SCAN_FLOW,
             [(b'LN=Lab 3', '127.0.0.7')], question('Lab 3', '127.0.0.7'),
             'click Yes', opens=['http://127.0.0.7']),
    scenario('clicking_no_ends_the_run_without_visiting', SCAN_FLOW,
             LAB_3, question('Lab 3', '127.0.0.1'), 'click No'),
    scenario('escape_on_the_question_ends_the_run_without_visiting', SCAN_FLOW,
             LAB_3, question('Lab 3', '127.0.0.1'), 'Escape'),
    scenario('closing_the_question_ends_the_run_without_visiting', SCAN_FLOW,
             LAB_3, question('Lab 3', '127.0.0.1'), 'close'),
    scenario('clicking_cancel_in_the_progress_box_ends_the_run_at_once', SCAN_FLOW,
             answer='click Cancel', after=[b'LN=too late']),
    scenario('escape_in_the_progress_box_ends_the_run_at_once', SCAN_FLOW,
             answer='Escape', after=[b'LN=too late']),
    scenario('closing_the_progress_box_ends_the_run_at_once', SCAN_FLOW,
             answer='close', after=[b'LN=too late']),
    scenario('only_the_first_of_two_instances_is_asked_about', SCAN_FLOW,
             [(b'LN=first', '127.0.0.5'), (b'LN=second', '127.0.0.6')],
             question('first', '127.0.0.5'), 'click No', reading=True),
    scenario('an_empty_datagram_is_passed_over_and_one_without_a_name_is_asked_about',
             SCAN_FLOW, [(b'', '127.0.0.1'), (b'hello', '127.0.0.1')],
             question('<unknown>', '127.0.0.1'), 'Escape', reading=True),
    scenario('a_name_after_the_first_1024_bytes_is_not_read', SCAN_FLOW,
             [(cut_name(1100), '127.0.0.9')], question('<unknown>', '127.0.0.9'), 'Escape',
             reading=True),
    scenario('a_name_across_the_1024th_byte_is_cut_there', SCAN_FLOW,
             [(cut_name(1000), '127.0.0.9')], question('n' * (1024 - 1003), '127.0.0.9'),
             'Escape', reading=True),
    scenario('a_taken_port_is_reported_and_no_scan_starts', FAILURES, port_taken=True,
             # The holder, this test's own socket, is named where the system shows it.
             error={'posix': LISTENER_FAILED + r'bind udp4 0\.0\.0\.0:38733: Address already in use'
                                               r' \(held by python3, process %d\)' % os.getpid(),
                    'windows': LISTENER_FAILED + r'bind udp4 0\.0\.0\.0:38733: .+'}),
    scenario('escape_ends_the_error_box', FAILURES, port_taken=True,
             error={'posix': LISTENER_FAILED + '.+', 'windows': LISTENER_FAILED + '.+'},
             error_answer='Escape'),
    scenario('closing_the_error_box_ends_it', FAILURES, port_taken=True,
             error={'posix': LISTENER_FAILED + '.+', 'windows': LISTENER_FAILED + '.+'},
             error_answer='close'),
    scenario('an_opener_that_cannot_start_is_reported_after_yes', FAILURES,
             LAB_3, question('Lab 3', '127.0.0.1'), 'Return', opener=False,
             error={'posix': OPENER_FAILED + 'exec: "xdg-open": No such file or directory'
                                             r' \(http://127\.0\.0\.1 not opened\)',
                    'windows': OPENER_FAILED + r'.+ \(http://127\.0\.0\.1 not opened\)'}),
    scenario('an_opener_that_fails_is_reported_with_the_address', FAILURES,
             [(b'LN=Lab 3', '127.0.0.5')], question('Lab 3', '127.0.0.5'), 'Return',
             opens=['http://127.0.0.5'], opener='fails',
             error={'posix': OPENER_FAILED + r'xdg-open exited with status 3 without opening '
                                             r'http://127\.0\.0\.5'}),
]


def opened_urls(record):
    """The URLs of every start of the opener stand-in (opener_standin.py)
    that records to `record`, in order."""
    try:
        with open(record + '.calls') as f:
            return [url for line in f for url in json.loads(line)]
    except FileNotFoundError:
        return []


def playable(driver, s):
    """Whether the backend's user can give every answer the scenario needs."""
    if s.port_taken:
        needed = [('error', s.error_answer)]
    else:
        needed = [('question' if s.asked is not None else 'progress', s.answer)]
        if s.error is not None:
            needed.append(('error', s.error_answer))
    return s.opener in driver.OPENERS and all(how in driver.ANSWERS[box] for box, how in needed)


def play(test, driver, s):
    """Plays scenario `s` through `driver`, asserting on `test`."""
    holder = None
    if s.port_taken:
        holder = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        test.addCleanup(holder.close)
        holder.bind(('127.0.0.1', SYNC_PORT))
    driver.start(s)
    if not s.port_taken:
        driver.wait_for_progress()
        for payload, source in s.datagrams:
            send_datagram(payload, source)
        if s.asked is not None:
            shown = driver.wait_for_question()
            test.assertEqual(shown.headline, 'Halcyonix found')
            test.assertEqual(visible(shown.message), s.asked)
            test.assertEqual(shown.buttons, ['No', 'Yes'])
        driver.answer(s.answer)
    if s.error is not None:
        start = LISTENER_FAILED if s.port_taken else OPENER_FAILED
        shown = driver.wait_for_error(start)
        test.assertRegex(visible(shown.message), '^(?:%s)$' % s.error[driver.SYSTEM])
        test.assertEqual(len(shown.buttons), 1, shown.buttons)
        if s.port_taken:
            time.sleep(driver.SETTLE)  # a progress box that follows the error would show by now
            test.assertFalse(driver.progress_box_shown(), 'a progress box beside the error')
        driver.answer(s.error_answer)
    if holder is not None:
        holder.close()
    driver.assert_ended_quietly()
    for payload in s.after:
        send_datagram(payload)
    if s.opens:
        wait_until(driver.opened, what='the URL opener to start')
    if s.datagrams or s.after:
        time.sleep(driver.SETTLE)  # a second start, or a late one, would be recorded by now
    test.assertEqual(driver.opened(), s.opens)


def table(driver_class, group, base, reading=True):
    """A test case class, derived from `base`, with one test per scenario of
    `group` that the driver can play; `driver_class(test)` makes the driver.
    Without `reading`, the reading scenarios are left to another backend
    built on the same network code."""
    methods = {}
    for s in SCENARIOS:
        if s.group == group and playable(driver_class, s) and (reading or not s.reading):
            methods['test_' + s.name] = (lambda s: lambda self: play(self, driver_class(self), s))(s)
    return type('Scenarios', (base,), methods)
