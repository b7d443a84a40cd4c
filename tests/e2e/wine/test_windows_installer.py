"""The Windows installer, silently under Wine: it installs the program, its
notices, its one Start-menu entry, its Apps entry and the firewall rule for
the sync port, and its uninstaller takes all of them away again. While the
installed scanner runs, neither replaces nor removes anything: a silent run
ends at once with status 1618; a program of the same name elsewhere is no
reason to refuse. The installer carries the program's version information.
Wine's netsh has no firewall, so a recording stand-in takes its place (and,
for a firewall that refuses the rule, a failing one): the test sees the rule
asked for, not its effect. A signed installer installs a signed program and
uninstaller."""

import glob
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

from wine_harness import PATIENCE, SCANNER, WINE, boxes, wine, wait_until

INSTALLER = os.environ.get('SCANNER_INSTALLER', '')
NETSH_STANDIN = os.environ.get('NETSH_STANDIN', '')
EXIT_STATUS = os.environ.get('EXIT_STATUS', '')
# A signed release's installer and the certificate authority its signatures
# chain to (scripts/test.sh gives both); without them that test is skipped.
SIGNED_INSTALLER = os.environ.get('SCANNER_SIGNED_INSTALLER', '')
SIGNING_CA = os.environ.get('SCANNER_SIGNING_CA', '')
DRIVE_C = os.path.join(os.environ['WINEPREFIX'], 'drive_c')
DEFAULT_FOLDER = 'C:\\Program Files\\Halcyonix Scanner'
# The uninstaller shows its real status only when run in place, with the
# folder as its last argument, unquoted: Wine quotes an argument with a
# space, so the tests that need the status install without one.
PLAIN_FOLDER = 'C:\\HalcyonixScanner'
UNINSTALL_KEY = r'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Halcyonix Scanner'
TIMEOUT = 120  # a run that waits on a box nobody answers ends the test here
ALREADY_RUNNING = 1618  # ERROR_INSTALL_ALREADY_RUNNING: deployment tools retry later
# The runs' output is not captured: a process that they leave running would
# hold the pipe open, and the wait for it would outlast any time limit.
QUIET = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def windows_path(path):
    return 'Z:' + path.replace('/', '\\')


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


def apps_entry():
    """The Apps entry's values: name -> (type, value), as reg shows them."""
    shown = wine('reg', 'query', UNINSTALL_KEY, check=True, capture_output=True).stdout
    return {m[1]: (m[2], m[3].rstrip('\r')) for m in
            re.finditer(r'^ +(\S+) +(REG_\w+) +(.*)$', shown.decode('utf-8'), re.M)}


def version_strings(program):
    """The StringFileInfo values of a program's version resource."""
    data = subprocess.run(['wrestool', '-x', '--raw', '-t', '16', program],
                          check=True, capture_output=True).stdout
    values = {}

    def node(offset):  # wLength, wValueLength, wType, szKey, padding, value, children
        length, value_length, kind = struct.unpack_from('<HHH', data, offset)
        end = data.index(b'\0\0', offset + 6)
        while (end - offset) % 2:
            end = data.index(b'\0\0', end + 1)
        key = data[offset + 6:end].decode('utf-16-le')
        at = (end + 2 + 3) & ~3
        if kind == 1 and value_length:  # a String: its value in characters
            values[key] = data[at:at + 2 * value_length].decode('utf-16-le').rstrip('\0')
            return offset + length
        if kind == 0:  # binary, in bytes: VS_FIXEDFILEINFO, a translation
            at = (at + value_length + 3) & ~3
        while at < offset + length:
            at = (node(at) + 3) & ~3
        return offset + length
    node(0)
    return values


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
        self.env = dict(os.environ, NETSH_RECORD=windows_path(self.record),
                        WINEDLLOVERRIDES=overrides + ';netsh.exe=n')
        self.remove_installations()  # of a run that was ended on its way
        self.addCleanup(self.remove_installations)

    def netsh_calls(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding='utf-8') as f:
            return [line.strip() for line in f]

    def status_of(self, program, *arguments, **env):
        """A run's whole exit status, which Wine's own gives only modulo 256."""
        shown = wine(EXIT_STATUS, program, *arguments, env=dict(self.env, **env),
                     timeout=TIMEOUT, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.assertEqual(shown.returncode, 0, 'the program did not start')
        return int(shown.stdout.decode().strip().splitlines()[-1])

    def install(self, folder=None, **env):
        """Into the folder given, or else into the installer's choice."""
        arguments = ['/S'] if folder is None else ['/S', '/D=' + folder]
        return self.status_of(windows_path(INSTALLER), *arguments, **env)

    def uninstall_in_place(self, folder=PLAIN_FOLDER):
        """The uninstaller's real status: run in place, it does not hand over
        to a copy of itself and return at once (and so stays behind)."""
        return self.status_of(folder + '\\Uninstall.exe', '/S', '_?=' + folder)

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
            wait_until(lambda: boxes() == [], what='the scanner to end')
        self.addCleanup(stop)
        wait_until(lambda: any('Scanning for Halcyonix...' in label
                               for box in boxes() for label in box.labels),
                   what='the progress box')
        return stop

    def test_the_installer_is_dpi_aware(self):
        # Otherwise Windows stretches its pages, blurred, on a scaled screen.
        manifest = subprocess.run(['wrestool', '-x', '--raw', '-t', '24', INSTALLER],
                                  check=True, capture_output=True).stdout.decode('utf-8')
        self.assertRegex(manifest, r'<dpiAware [^>]*>true</dpiAware>')

    def test_the_installer_has_the_programs_version_information(self):
        program, installer = version_strings(SCANNER), version_strings(INSTALLER)
        for key in 'ProductName', 'ProductVersion', 'CompanyName', 'LegalCopyright':
            with self.subTest(key=key):
                self.assertEqual(installer.get(key), program[key])
        self.assertEqual(installer.get('FileDescription'), 'Halcyonix Scanner Setup')

    def test_installs_and_uninstalls_silently(self):
        folder = unix_path(DEFAULT_FOLDER)
        self.assertEqual(self.install(), 0)
        state = installed_state(DEFAULT_FOLDER)
        self.assertEqual(sorted(state['files']), ['LICENSE.txt', 'THIRD-PARTY-NOTICES.txt',
                                                  'Uninstall.exe', 'halcyonix-scanner.exe'])
        # One Start-menu entry, the program's, named without a "\\.\\" in its path.
        self.assertEqual([os.path.basename(path) for path in glob.glob(
            os.path.join(DRIVE_C, '**', 'Start Menu', '**', '*.lnk'), recursive=True)],
            ['Halcyonix Scanner.lnk'])
        with open(state['shortcuts'][0], 'rb') as f:
            link = f.read()
        target = DEFAULT_FOLDER + '\\halcyonix-scanner.exe'
        self.assertTrue(target.encode('utf-16-le') in link or target.encode() in link, link)
        self.assertNotIn('\\.\\'.encode('utf-16-le'), link)
        self.assertNotIn(b'\\.\\', link)

        size = sum(size for size, _ in state['files'].values())
        entry = apps_entry()
        expected = {
            'DisplayName': ('REG_SZ', 'Halcyonix Scanner'),
            'DisplayVersion': ('REG_SZ', version_strings(SCANNER)['ProductVersion']),
            'Publisher': ('REG_SZ', 'The Halcyonix developers'),
            'DisplayIcon': ('REG_SZ', DEFAULT_FOLDER + '\\halcyonix-scanner.exe,0'),
            'InstallLocation': ('REG_SZ', DEFAULT_FOLDER),
            'UninstallString': ('REG_SZ', '"%s\\Uninstall.exe"' % DEFAULT_FOLDER),
            'QuietUninstallString': ('REG_SZ', '"%s\\Uninstall.exe" /S' % DEFAULT_FOLDER),
            'NoModify': ('REG_DWORD', '0x1'),
            'NoRepair': ('REG_DWORD', '0x1'),
        }
        for name, value in expected.items():
            with self.subTest(value=name):
                self.assertEqual(entry.get(name), value)
        # In KiB, of the installed files.
        kind, estimated = entry.get('EstimatedSize', (None, '0'))
        self.assertEqual(kind, 'REG_DWORD')
        self.assertAlmostEqual(int(estimated, 16), size / 1024, delta=len(state['files']))
        calls = self.netsh_calls()
        self.assertTrue(any(call.endswith(add_rule(DEFAULT_FOLDER)) for call in calls), calls)

        # The uninstaller runs from a copy of itself and returns at once.
        wine(DEFAULT_FOLDER + '\\Uninstall.exe', '/S', env=self.env, check=True,
             timeout=TIMEOUT, **QUIET)
        # Its copy goes on after the folder is gone: everything it removes is
        # waited for, not the folder alone.
        def left():
            return {'folder': os.path.exists(folder), 'shortcuts': shortcuts(),
                    'files': glob.glob(os.path.join(DRIVE_C, '**', '*Halcyonix*'), recursive=True),
                    'Apps entry': in_apps()}
        wait_until(lambda: not any(left().values()), 2 * PATIENCE, 'the uninstaller to finish',
                   describe=lambda: 'left behind: %r' % left())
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

        self.assertEqual(self.uninstall_in_place(), ALREADY_RUNNING)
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

        # Over the installation; as an upgrade (which first runs the old
        # uninstaller) to another folder; and into the folder it chooses.
        for folder in PLAIN_FOLDER, DEFAULT_FOLDER, None:
            with self.subTest(folder=folder):
                # A hang is a TimeoutExpired.
                self.assertEqual(self.install(folder), ALREADY_RUNNING)
                self.assertEqual(installed_state(PLAIN_FOLDER), before,
                                 'the installer changed the installation')
                self.assertFalse(os.path.exists(unix_path(DEFAULT_FOLDER)))
                self.assertEqual(self.netsh_calls(), calls,
                                 'the installer touched the firewall rule')

    def test_a_program_of_the_same_name_elsewhere_does_not_stop_an_upgrade(self):
        # What anyone may run from a folder of their own.
        self.assertEqual(self.install(PLAIN_FOLDER), 0)
        elsewhere = 'C:\\users\\Public\\Squatter'
        os.makedirs(unix_path(elsewhere), exist_ok=True)
        self.addCleanup(shutil.rmtree, unix_path(elsewhere), ignore_errors=True)
        shutil.copy2(SCANNER, unix_path(elsewhere))
        self.start_installed_scanner(elsewhere)

        # The upgrade goes into the installed version's folder.
        self.assertEqual(self.install(), 0)
        self.assertIn('halcyonix-scanner.exe', installed_state(PLAIN_FOLDER)['files'])
        self.assertFalse(os.path.exists(unix_path(DEFAULT_FOLDER)))
        self.assertEqual(apps_entry()['InstallLocation'], ('REG_SZ', PLAIN_FOLDER))

    @unittest.skipUnless(SIGNED_INSTALLER and SIGNING_CA, 'no signed release given')
    def test_a_signed_installer_installs_a_signed_program_and_uninstaller(self):
        self.assertEqual(self.status_of(windows_path(SIGNED_INSTALLER), '/S'), 0)
        for name in 'halcyonix-scanner.exe', 'Uninstall.exe':
            with self.subTest(program=name):
                verified = subprocess.run(
                    ['osslsigncode', 'verify', '-CAfile', SIGNING_CA, '-TSA-CAfile', SIGNING_CA,
                     '-in', os.path.join(unix_path(DEFAULT_FOLDER), name)],
                    capture_output=True, text=True)
                self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)


if __name__ == '__main__':
    unittest.main()
