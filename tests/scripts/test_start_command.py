"""The start command installs and builds only what running the scanner needs:
its package set holds nothing of the test suite's, and its build needs none
of the test suite's tools."""

import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
DEPS = os.path.join(ROOT, 'scripts', 'deps.sh')


def write_stand_in(folder, name, log, body):
    """A program `name` in `folder` that records its name and arguments in
    `log`, a line a call and a tab between them, then runs `body`."""
    path = os.path.join(folder, name)
    with open(path, 'w') as f:
        f.write("#!/usr/bin/env bash\n{ printf %%s %s; printf '\\t%%s' \"$@\"; echo; } >> %s\n%s\n"
                % (name, log, body))
    os.chmod(path, 0o755)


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
        # start.sh and deps.sh run as they are, from a copy of the tree's
        # scripts, against stand-ins that record what they were asked: the
        # package query (every package installed), cmake, and the program.
        with tempfile.TemporaryDirectory() as tree:
            os.mkdir(os.path.join(tree, 'scripts'))
            for name in ('start.sh', 'deps.sh'):
                shutil.copy(os.path.join(ROOT, 'scripts', name), os.path.join(tree, 'scripts'))
            stand_ins = os.path.join(tree, 'bin')
            os.mkdir(stand_ins)
            log = os.path.join(tree, 'calls')
            write_stand_in(stand_ins, 'dpkg-query', log,
                           'for p in "${@:3}"; do echo "$p installed"; done')
            write_stand_in(stand_ins, 'cmake', log,
                           'if [ "$1" = --build ]; then mkdir -p "$2/scanner"; '
                           'printf "#!/bin/sh\\necho scanner \\"\\$@\\" >> %s\\n" > "$2/scanner/halcyonix-scanner"; '
                           'chmod +x "$2/scanner/halcyonix-scanner"; fi' % log)
            write_stand_in(stand_ins, 'apt-get', log, 'exit 1')
            write_stand_in(stand_ins, 'sudo', log, 'exit 1')
            env = dict(os.environ, PATH=stand_ins + ':' + os.environ['PATH'])
            started = subprocess.run(['bash', os.path.join(tree, 'scripts', 'start.sh')],
                                     env=env, capture_output=True, text=True, timeout=60)
            self.assertEqual(started.returncode, 0, started.stderr)
            with open(log) as f:
                calls = [line.rstrip('\n').split('\t') for line in f]
        queried = {word for call in calls if call[0] == 'dpkg-query' for word in call[3:]}
        self.assertEqual(queried, package_set('start'))
        self.assertNotIn('apt-get', [call[0] for call in calls], 'nothing to install')
        configure, build = [call for call in calls if call[0] == 'cmake']
        self.assertIn('-DBUILD_TESTING=OFF', configure)
        self.assertEqual(build[:2] + build[-2:], ['cmake', '--build', '--target', 'halcyonix-scanner'])
        self.assertEqual(calls[-1], ['scanner'], 'the scanner is started last, with no argument')

    def test_the_program_configures_without_googletest(self):
        with tempfile.TemporaryDirectory() as build:
            configured = subprocess.run(
                ['cmake', '-S', ROOT, '-B', build, '-DBUILD_TESTING=OFF',
                 '-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON'], capture_output=True, text=True)
            self.assertEqual(configured.returncode, 0, configured.stderr)


if __name__ == '__main__':
    unittest.main()
