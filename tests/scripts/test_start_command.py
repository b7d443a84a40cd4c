"""The start command installs and builds only what running the scanner needs:
its package set holds nothing of the test suite's, and its build needs none
of the test suite's tools."""

import os
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
DEPS = os.path.join(ROOT, 'scripts', 'deps.sh')


def package_set(name):
    listed = subprocess.run(['bash', DEPS, '--list', name], check=True, capture_output=True,
                            text=True).stdout.split()
    return set(listed)


class StartCommand(unittest.TestCase):

    def test_the_start_set_holds_nothing_of_the_test_suite(self):
        start, tests = package_set('start'), package_set('test')
        self.assertTrue(start)
        self.assertTrue(tests)
        self.assertEqual(start & tests, set())
        # The test suite's tools by name, whatever list they sit in.
        for tool in ('libgtest-dev', 'googletest', 'xvfb', 'wine', 'clang', 'weston', 'mutter',
                     'lintian', 'nsis', 'zenity', 'python3-pyatspi'):
            self.assertNotIn(tool, start)

    def test_the_start_command_installs_only_the_start_set_and_builds_without_tests(self):
        with open(os.path.join(ROOT, 'scripts', 'start.sh')) as f:
            script = f.read()
        self.assertIn('scripts/deps.sh start', script)
        self.assertIn('-DBUILD_TESTING=OFF', script)
        self.assertIn('--target halcyonix-scanner', script)

    def test_the_program_configures_without_googletest(self):
        with tempfile.TemporaryDirectory() as build:
            configured = subprocess.run(
                ['cmake', '-S', ROOT, '-B', build, '-DBUILD_TESTING=OFF',
                 '-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON'], capture_output=True, text=True)
            self.assertEqual(configured.returncode, 0, configured.stderr)


if __name__ == '__main__':
    unittest.main()
