"""The Windows installer, silently under Wine: it installs the program, its
Start-menu entry and the firewall rule for the sync port, and its uninstaller
takes all of them away again. While a scanner runs, neither replaces nor
removes anything: a silent run ends at once with a non-zero status. Wine's
netsh has no firewall, so a recording stand-in takes its place (and, for a
firewall that refuses the rule, a failing one): the test sees the rule asked
for, not its effect."""

import glob
import os
import shutil
import subprocess
import tempfile
import unittest

from wine_harness import WINE, boxes, wine, wait_until

INSTALLER = os.environ.get('SCANNER_INSTALLER', '')
NETSH_STANDIN = os.environ.get('NETSH_STANDIN', '')
DRIVE_C = os.path.join(os.environ['WINEPREFIX'], 'drive_c')
INSTALL_DIR = os.path.join(DRIVE_C, 'Program Files', 'Halcyonix Scanner')
WINDOWS_INSTALL_DIR = 'C:\\Program Files\\Halcyonix Scanner'
PROGRAM = WINDOWS_INSTALL_DIR + '\\halcyonix-scanner.exe'
UNINSTALLER = WINDOWS_INSTALL_DIR + '\\Uninstall.exe'
RULE = 'advfirewall firewall %s rule name="Halcyonix Scanner" program="' + PROGRAM + '"'
ADD_RULE = (RULE % 'add') + (' dir=in action=allow protocol=UDP localport=38733 '
                             'remoteip=localsubnet profile=private,domain')
DELETE_RULE = RULE % 'delete'
UNINSTALL_KEY = r'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Halcyonix Scanner'
TIMEOUT = 120  # a run that waits on a box nobody answers ends the test here
# The runs' output is not captured: a process that they leave running would
# hold the pipe open, and the wait for it would outlast any time limit.
QUIET = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def shortcuts():
    return glob.glob(os.path.join(DRIVE_C, '**', 'Halcyonix Scanner.lnk'), recursive=True)


def in_apps():
    return wine('reg', 'query', UNINSTALL_KEY, capture_output=True).returncode == 0


def installed_state():
    """What an installation consists of, each file with its size and time."""
    files = {}
    for path in glob.glob(os.path.join(INSTALL_DIR, '**'), recursive=True):
        if os.path.isfile(path):
            status = os.stat(path)
            files[os.path.relpath(path, INSTALL_DIR)] = (status.st_size, status.st_mtime_ns)
    return {'files': files, 'shortcuts': shortcuts(), 'in apps': in_apps()}


class Installer(unittest.TestCase):

    def setUp(self):
        # A missing installer fails the test: a skip would pass unnoticed.
        self.assertTrue(os.path.exists(INSTALLER),
                        'no installer %r: run cpack in the build folder first' % INSTALLER)
        self.assertFalse(os.path.exists(INSTALL_DIR), 'an installation left by another test')
        netsh = os.path.join(DRIVE_C, 'windows', 'system32', 'netsh.exe')
        saved = os.path.join(tempfile.mkdtemp(prefix='scanner-wine-e2e-'), 'netsh.exe')
        shutil.copy2(netsh, saved)
        self.addCleanup(shutil.copy2, saved, netsh)
        shutil.copy2(NETSH_STANDIN, netsh)
        self.record = os.path.join(os.path.dirname(saved), 'netsh.txt')
        # Wine prefers its own netsh over a file in system32 unless told otherwise.
        overrides = os.environ.get('WINEDLLOVERRIDES', 'winedbg.exe=d;mscoree=d;mshtml=d')
        self.env = dict(os.environ, NETSH_RECORD='Z:' + self.record.replace('/', '\\'),
                        WINEDLLOVERRIDES=overrides + ';netsh.exe=n')
        self.addCleanup(self.remove_installation)

    def netsh_calls(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding='utf-8') as f:
            return [line.strip() for line in f]

    def install(self, **env):
        return wine(INSTALLER, '/S', env=dict(self.env, **env), timeout=TIMEOUT,
                    **QUIET).returncode

    def uninstall_in_place(self):
        """The uninstaller's real status: run in place, it does not hand over
        to a copy of itself and return at once (and so stays behind)."""
        return wine(UNINSTALLER, '/S', '_?=' + WINDOWS_INSTALL_DIR, env=self.env,
                    timeout=TIMEOUT, **QUIET).returncode

    def remove_installation(self):
        if os.path.exists(os.path.join(INSTALL_DIR, 'Uninstall.exe')):
            self.uninstall_in_place()
        shutil.rmtree(INSTALL_DIR, ignore_errors=True)

    def start_installed_scanner(self):
        """The installed program, up and showing its progress box."""
        scanner = subprocess.Popen([WINE, PROGRAM], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def stop():
            if scanner.poll() is None:
                scanner.kill()
                scanner.wait()
            wait_until(lambda: boxes() == [], 15, 'the scanner to end')
        self.addCleanup(stop)
        wait_until(lambda: any('Scanning for Halcyonix...' in label
                               for box in boxes() for label in box.labels),
                   30, 'the progress box')
        return stop

    def test_installs_and_uninstalls_silently(self):
        self.assertEqual(shortcuts(), [])
        self.assertEqual(self.install(), 0)
        self.assertTrue(os.path.isfile(os.path.join(INSTALL_DIR, 'halcyonix-scanner.exe')))
        self.assertTrue(os.path.isfile(os.path.join(INSTALL_DIR, 'Uninstall.exe')))
        self.assertEqual(len(shortcuts()), 1, 'one Start-menu entry')
        self.assertTrue(in_apps(), 'no entry in Apps')
        calls = self.netsh_calls()
        self.assertTrue(any(call.endswith(ADD_RULE) for call in calls), calls)

        # The uninstaller runs from a copy of itself and returns at once.
        wine(UNINSTALLER, '/S', env=self.env, check=True, timeout=TIMEOUT, **QUIET)
        wait_until(lambda: not os.path.exists(INSTALL_DIR), 30, 'the uninstaller to finish')
        self.assertEqual(shortcuts(), [])
        self.assertEqual(glob.glob(os.path.join(DRIVE_C, '**', '*Halcyonix*'), recursive=True), [])
        self.assertFalse(in_apps(), 'the uninstaller left its entry in Apps')
        calls = self.netsh_calls()
        self.assertTrue(calls and calls[-1].endswith(DELETE_RULE), calls)

    def test_a_refused_firewall_rule_leaves_a_complete_installation(self):
        # The warning box that a refused rule brings up is passed over by a
        # silent run, which must not wait for an answer.
        self.assertEqual(self.install(NETSH_STATUS='1'), 0)
        self.assertTrue(any(call.endswith(ADD_RULE) for call in self.netsh_calls()))
        state = installed_state()
        self.assertIn('halcyonix-scanner.exe', state['files'])
        self.assertEqual(len(state['shortcuts']), 1)
        self.assertTrue(state['in apps'])

    def test_no_silent_uninstall_while_the_scanner_runs(self):
        self.assertEqual(self.install(), 0)
        before, calls = installed_state(), self.netsh_calls()
        stop_scanner = self.start_installed_scanner()

        self.assertNotEqual(self.uninstall_in_place(), 0)
        self.assertEqual(installed_state(), before, 'the uninstaller changed the installation')
        self.assertEqual(self.netsh_calls(), calls, 'the uninstaller touched the firewall rule')

        # Once the scanner has ended, the same uninstaller removes everything.
        stop_scanner()
        self.assertEqual(self.uninstall_in_place(), 0)
        self.assertEqual(list(installed_state()['files']), ['Uninstall.exe'])
        self.assertEqual(shortcuts(), [])
        self.assertFalse(in_apps())
        self.assertTrue(self.netsh_calls()[-1].endswith(DELETE_RULE))

    def test_no_silent_installation_while_the_scanner_runs(self):
        self.assertEqual(self.install(), 0)
        before, calls = installed_state(), self.netsh_calls()
        self.start_installed_scanner()

        self.assertNotEqual(self.install(), 0)  # a hang is a TimeoutExpired
        self.assertEqual(installed_state(), before, 'the installer changed the installation')
        self.assertEqual(self.netsh_calls(), calls, 'the installer touched the firewall rule')


if __name__ == '__main__':
    unittest.main()
