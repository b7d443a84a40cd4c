"""The dialog boxes' own tests (win32_dialog_tests.exe, linked against the
dialog library) under this module's desktop: X server and wineserver."""

import os
import unittest

from wine_harness import captured


class Boxes(unittest.TestCase):

    def test_the_dialog_librarys_tests_pass(self):
        status, output, errors = captured(os.environ['WIN32_DIALOG_TESTS_EXE'])
        output = (output + errors).decode('utf-8', 'replace')
        print(output)
        self.assertEqual(status, 0, output)


if __name__ == '__main__':
    unittest.main()
