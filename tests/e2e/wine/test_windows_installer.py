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
DEFAULT_FOLDER = 'C:\\Program Files\\Halcyonix Scanner'
# The uninstaller shows its real status only when run in place, with the
# folder as its last argument, unquoted: Wine quotes an argument with a
# space, so the tests that need the status install without one.
PLAIN_FOLDER = 'C:\\HalcyonixScanner'
UNINSTALL_KEY = r'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Halcyonix Scanner'
TIMEOUT = 120  # a run that waits on a box nobody answers ends the test here
# The runs' output is not captured: a process that they leave running would
# hold the pipe open, and the wait for it would outlast any time limit.
QUIET = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def unix_path(folder):
    return os.path.join(DRIVE_C, *folder[len('C:\\'):].split('\\'))


def rule(verb, folder):
    return ('advfirewall firewall %s rule name="Halcyonix Scanner" '
            'program="%s\\halcyonix-scanner.exe"' % (verb, folder))


def add_rule(folder):
    return rule('add', folder) + (' dir=in action=allow protocol=UDP localport=38733 '
                                  'remoteip=localsubnet profile=private,domain')


def shortcuts():
    return glob.glob(os.path.join(DRIVE_C, '**', 'Halcyonix Scanner.lnk'), recursive=True)


def in_apps():
    return wine('reg', 'query', UNINSTALL_KEY, capture_output=True).returncode == 0


def installed_state(folder):
    """What an installation consists of, each file with its size and time."""
    files = {}
    root = unix_path(folder)
    for path in glob.glob(os.path.join(root, '**'), recursive=True):
        if os.path.isfile(path):
            status = os.stat(path)
            files[os.path.relpath(path, root)] = (status.st_size, status.st_mtime_ns)
    return {'files': files, 'shortcuts': shortcuts(), 'in apps': in_apps()}


class Installer(unittest.TestCase):

    def setUp(self):
        # A missing installer fails the test: a skip would pass unnoticed.
        self.assertTrue(os.path.exists(INSTALLER),
                        'no installer %r: run cpack in the build folder first' % INSTALLER)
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
        self.remove_installations()  # of a run that was ended on its way
        self.addCleanup(self.remove_installations)

    def netsh_calls(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding='utf-8') as f:
            return [line.strip() for line in f]

    def install(self, folder=DEFAULT_FOLDER, **env):
        arguments = ['/S'] if folder == DEFAULT_FOLDER else ['/S', '/D=' + folder]
        return wine(INSTALLER, *arguments, env=dict(self.env, **env), timeout=TIMEOUT,
                    **QUIET).returncode

    def uninstall_in_place(self, folder=PLAIN_FOLDER):
        """The uninstaller's real status: run in place, it does not hand over
        to a copy of itself and return at once (and so stays behind)."""
        return wine(folder + '\\Uninstall.exe', '/S', '_?=' + folder, env=self.env,
                    timeout=TIMEOUT, **QUIET).returncode

    @staticmethod
    def remove_installations():
        """Whatever a test, or a run that was ended on its way, left installed."""
        for folder in DEFAULT_FOLDER, PLAIN_FOLDER:
            shutil.rmtree(unix_path(folder), ignore_errors=True)
        for shortcut in shortcuts():
            shutil.rmtree(os.path.dirname(shortcut), ignore_errors=True)
        if in_apps():
            wine('reg', 'delete', UNINSTALL_KEY, '/f', **QUIET)

    def start_installed_scanner(self, folder):
        """The installed program, up and showing its progress box."""
        scanner = subprocess.Popen([WINE, folder + '\\halcyonix-scanner.exe'],
                                   stdin=subprocess.DEVNULL, **QUIET)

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

    def test_the_installer_is_dpi_aware(self):
        # Otherwise Windows stretches its pages, blurred, on a scaled screen.
        manifest = subprocess.run(['wrestool', '-x', '--raw', '-t', '24', INSTALLER],
                                  check=True, capture_output=True).stdout.decode('utf-8')
        self.assertRegex(manifest, r'<dpiAware [^>]*>true</dpiAware>')

    def test_installs_and_uninstalls_silently(self):
        folder = unix_path(DEFAULT_FOLDER)
        self.assertEqual(self.install(), 0)
        self.assertTrue(os.path.isfile(os.path.join(folder, 'halcyonix-scanner.exe')))
        self.assertTrue(os.path.isfile(os.path.join(folder, 'Uninstall.exe')))
        self.assertEqual(len(shortcuts()), 1, 'one Start-menu entry')
        self.assertTrue(in_apps(), 'no entry in Apps')
        calls = self.netsh_calls()
        self.assertTrue(any(call.endswith(add_rule(DEFAULT_FOLDER)) for call in calls), calls)

        # The uninstaller runs from a copy of itself and returns at once.
        wine(DEFAULT_FOLDER + '\\Uninstall.exe', '/S', env=self.env, check=True,
             timeout=TIMEOUT, **QUIET)
        wait_until(lambda: not os.path.exists(folder), 30, 'the uninstaller to finish')
        self.assertEqual(shortcuts(), [])
        self.assertEqual(glob.glob(os.path.join(DRIVE_C, '**', '*Halcyonix*'), recursive=True), [])
        self.assertFalse(in_apps(), 'the uninstaller left its entry in Apps')
        calls = self.netsh_calls()
        self.assertTrue(calls and calls[-1].endswith(rule('delete', DEFAULT_FOLDER)), calls)

    def test_a_refused_firewall_rule_leaves_a_complete_installation(self):
        # The warning box that a refused rule brings up is passed over by a
        # silent run, which must not wait for an answer.
        self.assertEqual(self.install(NETSH_STATUS='1'), 0)
        self.assertTrue(any(call.endswith(add_rule(DEFAULT_FOLDER))
                            for call in self.netsh_calls()))
        state = installed_state(DEFAULT_FOLDER)
        self.assertIn('halcyonix-scanner.exe', state['files'])
        self.assertEqual(len(state['shortcuts']), 1)
        self.assertTrue(state['in apps'])

    def test_no_silent_uninstall_while_the_scanner_runs(self):
        self.assertEqual(self.install(PLAIN_FOLDER), 0)
        before, calls = installed_state(PLAIN_FOLDER), self.netsh_calls()
        stop_scanner = self.start_installed_scanner(PLAIN_FOLDER)

        self.assertNotEqual(self.uninstall_in_place(), 0)
        self.assertEqual(installed_state(PLAIN_FOLDER), before,
                         'the uninstaller changed the installation')
        self.assertEqual(self.netsh_calls(), calls, 'the uninstaller touched the firewall rule')

        # Once the scanner has ended, the same uninstaller removes everything.
        stop_scanner()
        self.assertEqual(self.uninstall_in_place(), 0)
        self.assertEqual(list(installed_state(PLAIN_FOLDER)['files']), ['Uninstall.exe'])
        self.assertEqual(shortcuts(), [])
        self.assertFalse(in_apps())
        self.assertTrue(self.netsh_calls()[-1].endswith(rule('delete', PLAIN_FOLDER)))

    def test_no_silent_installation_while_the_scanner_runs(self):
        self.assertEqual(self.install(PLAIN_FOLDER), 0)
        before, calls = installed_state(PLAIN_FOLDER), self.netsh_calls()
        self.start_installed_scanner(PLAIN_FOLDER)

        # Over the installation, and as an upgrade (which first runs the old
        # uninstaller), to the default folder.
        for folder in PLAIN_FOLDER, DEFAULT_FOLDER:
            with self.subTest(folder=folder):
                self.assertNotEqual(self.install(folder), 0)  # a hang is a TimeoutExpired
                self.assertEqual(installed_state(PLAIN_FOLDER), before,
                                 'the installer changed the installation')
                self.assertFalse(os.path.exists(unix_path(DEFAULT_FOLDER)))
                self.assertEqual(self.netsh_calls(), calls,
                                 'the installer touched the firewall rule')


if __name__ == '__main__':
    unittest.main()
