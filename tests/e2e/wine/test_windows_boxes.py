"""The Task Dialog boxes' own tests (taskdialog_tests.exe, linked against the
dialog library) under this module's desktop: X server and wineserver."""

import os
import unittest

from wine_harness import wine


class Boxes(unittest.TestCase):

    def test_the_dialog_librarys_tests_pass(self):
        run = wine(os.environ['TASKDIALOG_TESTS_EXE'], capture_output=True, timeout=300)
        output = run.stdout.decode('utf-8', 'replace') + run.stderr.decode('utf-8', 'replace')
        print(output)
        self.assertEqual(run.returncode, 0, output)


if __name__ == '__main__':
    unittest.main()
