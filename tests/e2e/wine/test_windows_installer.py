"""The Windows installer, silently under Wine: it installs the program, its
Start-menu entry and the firewall rule for the sync port, and its uninstaller
takes all of them away again. Wine's netsh has no firewall, so a recording
stand-in takes its place: the test sees the rule asked for, not its effect."""

import glob
import os
import shutil
import tempfile
import unittest

from wine_harness import wine, wait_until

INSTALLER = os.environ.get('SCANNER_INSTALLER', '')
NETSH_STANDIN = os.environ.get('NETSH_STANDIN', '')
DRIVE_C = os.path.join(os.environ['WINEPREFIX'], 'drive_c')
INSTALL_DIR = os.path.join(DRIVE_C, 'Program Files', 'Halcyonix Scanner')
RULE = ('advfirewall firewall %s rule name="Halcyonix Scanner" '
        'program="C:\\Program Files\\Halcyonix Scanner\\halcyonix-scanner.exe"')
ADD_RULE = (RULE % 'add') + (' dir=in action=allow protocol=UDP localport=38733 '
                             'profile=private,domain')
DELETE_RULE = RULE % 'delete'
UNINSTALL_KEY = r'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Halcyonix Scanner'


def shortcuts():
    return glob.glob(os.path.join(DRIVE_C, '**', 'Halcyonix Scanner.lnk'), recursive=True)


class Installer(unittest.TestCase):

    def setUp(self):
        if not os.path.exists(INSTALLER):
            self.skipTest('no installer built: run cpack in the build folder first')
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

    def netsh_calls(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding='utf-8') as f:
            return [line.strip() for line in f]

    def test_installs_and_uninstalls_silently(self):
        self.assertEqual(shortcuts(), [])
        wine(INSTALLER, '/S', env=self.env, check=True, capture_output=True, timeout=120)
        program = os.path.join(INSTALL_DIR, 'halcyonix-scanner.exe')
        self.assertTrue(os.path.isfile(program))
        self.assertTrue(os.path.isfile(os.path.join(INSTALL_DIR, 'Uninstall.exe')))
        self.assertEqual(len(shortcuts()), 1, 'one Start-menu entry')
        self.assertEqual(wine('reg', 'query', UNINSTALL_KEY, capture_output=True).returncode, 0,
                         'no entry in Apps')
        calls = self.netsh_calls()
        self.assertTrue(any(call.endswith(ADD_RULE) for call in calls), calls)

        # The uninstaller runs from a copy of itself and returns at once.
        wine('C:\\Program Files\\Halcyonix Scanner\\Uninstall.exe', '/S', env=self.env, check=True,
             capture_output=True, timeout=120)
        wait_until(lambda: not os.path.exists(INSTALL_DIR), 30, 'the uninstaller to finish')
        self.assertEqual(shortcuts(), [])
        self.assertEqual(glob.glob(os.path.join(DRIVE_C, '**', '*Halcyonix*'), recursive=True), [])
        self.assertNotEqual(wine('reg', 'query', UNINSTALL_KEY, capture_output=True).returncode, 0,
                            'the uninstaller left its entry in Apps')
        calls = self.netsh_calls()
        self.assertTrue(calls and calls[-1].endswith(DELETE_RULE), calls)


if __name__ == '__main__':
    unittest.main()
