"""The scan as a user meets it: progress box, question, answer, browser."""

import configparser
import os
import shutil
import subprocess
import tempfile
import unittest

import scenarios
from harness import (APPLICATION_NAME, HERE, SCREEN, Driver, ScannerTest, blueness,
                     send_datagram, wait_until)


def window_classes(scanner):
    """The window classes (the second part of WM_CLASS) of the scanner's windows."""
    classes = set()
    for window in scanner.windows():
        line = subprocess.run(['xprop', '-id', window, 'WM_CLASS'], capture_output=True,
                              text=True).stdout
        classes.add(line.split('=', 1)[1].split(',')[1].strip().strip('"'))
    return sorted(classes)


class ScanFlow(ScannerTest):

    def test_broadcast_leads_to_the_question_and_return_visits_the_instance(self):
        scanner = self.start(env={'USER_SETTING': 'kept'})
        progress = scanner.wait_for_progress()
        self.assertEqual(progress.title, 'Scanning for Halcyonix...')
        self.assertEqual(progress.progress_bars, 1)
        self.assertEqual(progress.button_names, ['Cancel'])

        send_datagram(b'LN=Lab 3\nIP=10.9.8.7\n', source='127.0.0.5')
        question = scanner.wait_for_question()  # the only box: the progress box is gone
        self.assertEqual(question.role, 'alert')
        self.assertIn('Halcyonix found', question.labels)
        self.assertIn("Discovered instance 'Lab 3' at 127.0.0.5. "
                      'Would you like to visit it now?', question.labels)
        self.assertEqual(question.button_names, ['No', 'Yes'])

        scanner.press('Return')
        self.assert_ended_quietly(scanner)
        opener = scanner.opener_record()
        self.assertEqual(opener['argv0'], 'xdg-open')
        self.assertEqual(opener['args'], ['http://127.0.0.5'])
        # Nothing of the scanner's is inherited: only the standard streams, on the null device.
        self.assertEqual({fd: target for fd, target in opener['fds'].items() if fd in '012'},
                         {'0': '/dev/null', '1': '/dev/null', '2': '/dev/null'})
        self.assertEqual(set(opener['fds']) - {'0', '1', '2'}, set(),
                         'descriptors leaked to the opener: %r' % opener['fds'])
        # It inherits the user's environment as it was, with nothing of the scanner's own
        # but the X startup ID that lets the browser come to the front.
        self.assertEqual(opener['env'].get('USER_SETTING'), 'kept')
        self.assertFalse('GDK_GL' in opener['env'], 'the scanner leaked GDK_GL to the opener')
        scanner.assert_opener_environment('DESKTOP_STARTUP_ID', token_expected=True)
        self.assertNotIn('XDG_ACTIVATION_TOKEN', opener['env'])

    def test_the_desktop_knows_the_program_and_lists_its_boxes(self):
        launcher = configparser.ConfigParser(interpolation=None)
        launcher.read(os.path.join(HERE, '..', '..', 'data', 'org.halcyonix.Scanner.desktop'))
        window_class = launcher['Desktop Entry']['StartupWMClass']
        # The icon installed as the package installs it, in the icon theme's
        # data folders.
        data = tempfile.mkdtemp(prefix='scanner-e2e-data-')
        self.addCleanup(shutil.rmtree, data, True)
        for source, folder in (('org.halcyonix.Scanner.svg', 'scalable'),
                               ('icons/16x16/org.halcyonix.Scanner.png', '16x16'),
                               ('icons/24x24/org.halcyonix.Scanner.png', '24x24')):
            target = os.path.join(data, 'icons', 'hicolor', folder, 'apps')
            os.makedirs(target)
            shutil.copy(os.path.join(HERE, '..', '..', 'data', source), target)
        scanner = self.start(env={'XDG_DATA_DIRS': data + ':/usr/share'})
        scanner.wait_for_progress()
        # Screen readers and switchers read the human name.
        self.assertEqual(scanner._app().name, APPLICATION_NAME)
        self.assertEqual(window_classes(scanner), [window_class])
        # The window carries the icon, the small sizes among its pictures.
        [progress] = scanner.windows()
        icons = subprocess.run(['xprop', '-id', progress, '_NET_WM_ICON'], capture_output=True,
                               text=True).stdout
        for size in ('16 x 16', '24 x 24', '48 x 48'):
            self.assertIn('Icon (%s)' % size, icons)
        send_datagram(b'LN=Lab 3')
        question = scanner.wait_for_question().wait_settled()
        self.assertEqual(window_classes(scanner), [window_class])
        # Listed in the taskbar and the switcher, so that it can be found again.
        for window in scanner.windows():
            state = subprocess.run(['xprop', '-id', window, '_NET_WM_STATE'], capture_output=True,
                                   text=True).stdout
            self.assertNotIn('SKIP_TASKBAR', state)
            self.assertNotIn('SKIP_PAGER', state)
        # "Yes", the default, is drawn as the suggested action once it takes keys: unlike "No".
        question.wait_enabled('Yes')

        # A slow build redraws the button some time after it takes keys.
        looks = []

        def marked():
            looks.append([blueness(question.extents(b)) for b in
                          sorted(question.buttons, key=lambda b: b.name != 'Yes')])
            return looks[-1][0] - looks[-1][1] > 40
        wait_until(marked, what='Yes to be drawn as the default',
                   describe=lambda: 'Yes and No drawn %r blue' % looks[-5:])
        scanner.press('Escape')
        self.assert_ended_quietly(scanner)

    def test_a_name_of_1021_bytes_wraps_and_the_buttons_stay_on_screen(self):
        scanner = self.start()
        scanner.wait_for_progress()
        send_datagram(b'LN=' + b'W' * 1021)
        question = scanner.wait_for_question().wait_settled()
        width, height = SCREEN
        for what in [question.accessible] + question.buttons:
            x, y, w, h = question.extents(what)
            self.assertTrue(0 <= x and x + w <= width and 0 <= y and y + h <= height,
                            '%s at %r is off a %dx%d screen' % (what.name, (x, y, w, h),
                                                                 width, height))
        scanner.press('Return')
        self.assert_ended_quietly(scanner)


class ScanFlowScenarios(scenarios.table(Driver, scenarios.SCAN_FLOW, ScannerTest)):
    """The scan flow's scenarios shared by every backend (scenarios.py)."""


if __name__ == '__main__':
    unittest.main()
