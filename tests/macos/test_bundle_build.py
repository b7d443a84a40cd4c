"""How the build makes the macOS bundle, checked where no Mac is at hand: the
deployment target and architectures a fresh configure chooses, the
Info.plist generated from them, and the signing step run against a recording
stand-in for codesign."""

import json
import os
import plistlib
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get('SCANNER_SOURCE_DIR',
                        os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
SIGN_SCRIPT = os.path.join(SOURCE, 'cmake', 'macos_sign.cmake')


def configure(build, *options):
    """Configures the osascript build into `build`; returns (output, Info.plist, cache)."""
    env = {k: v for k, v in os.environ.items()
           if k not in ('MACOSX_DEPLOYMENT_TARGET', 'CMAKE_OSX_ARCHITECTURES')}
    done = subprocess.run(['cmake', '-S', SOURCE, '-B', build, '-DSCANNER_DIALOGS=osascript',
                           '-DBUILD_TESTING=OFF', *options],
                          env=env, capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        raise AssertionError('configure failed:\n' + done.stdout + done.stderr)
    with open(os.path.join(build, 'scanner', 'Info.plist'), 'rb') as f:
        info = plistlib.load(f)
    cache = {}
    with open(os.path.join(build, 'CMakeCache.txt')) as f:
        for line in f:
            if '=' in line and not line.startswith(('#', '//')):
                key, value = line.rstrip('\n').split('=', 1)
                cache[key.split(':')[0]] = value
    return done.stdout, info, cache


class Configure(unittest.TestCase):

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='scanner-bundle-build-')
        self.addCleanup(shutil.rmtree, self.dir, True)

    def test_every_supported_mac_unless_told_otherwise(self):
        cases = [
            ((), '11.0', 'arm64;x86_64', '-'),
            (('-DCMAKE_OSX_DEPLOYMENT_TARGET=12.3', '-DCMAKE_OSX_ARCHITECTURES=arm64',
              '-DSCANNER_CODESIGN_IDENTITY=Developer ID Application: Example (ABCDE12345)'),
             '12.3', 'arm64', 'Developer ID Application: Example (ABCDE12345)'),
        ]
        for index, (options, target, architectures, identity) in enumerate(cases):
            with self.subTest(options=options):
                output, info, cache = configure(os.path.join(self.dir, str(index)), *options)
                self.assertEqual(cache['CMAKE_OSX_DEPLOYMENT_TARGET'], target)
                self.assertEqual(cache['CMAKE_OSX_ARCHITECTURES'], architectures)
                self.assertEqual(cache['SCANNER_CODESIGN_IDENTITY'], identity)
                self.assertEqual(info['LSMinimumSystemVersion'], target,
                                 'the bundle claims what the build targets')
                self.assertIn('-- macOS bundle: deployment target %s, architectures %s, '
                              'signing identity %s\n' % (target, architectures, identity), output)


class Signing(unittest.TestCase):
    """cmake/macos_sign.cmake, as the bundle's last build step runs it."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='scanner-sign-')
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.bundle = os.path.join(self.dir, 'Halcyonix Scanner.app')
        os.mkdir(self.bundle)
        self.record = os.path.join(self.dir, 'calls')
        self.codesign = os.path.join(self.dir, 'codesign')
        with open(self.codesign, 'w') as f:
            f.write('#!%s\nimport json, os, sys\n'
                    'with open(%r, "a") as f: f.write(json.dumps(sys.argv[1:]) + "\\n")\n'
                    'sys.exit(int(os.environ.get("FAIL_ON", "0") == sys.argv[1]))\n'
                    % (sys.executable, self.record))
        os.chmod(self.codesign, 0o755)

    def sign(self, identity, **env):
        done = subprocess.run(['cmake', '-DSCANNER_CODESIGN=' + self.codesign,
                               '-DSCANNER_IDENTITY=' + identity, '-DSCANNER_BUNDLE=' + self.bundle,
                               '-P', SIGN_SCRIPT], env=dict(os.environ, **env),
                              capture_output=True, text=True, timeout=60)
        calls = []
        if os.path.exists(self.record):
            with open(self.record) as f:
                calls = [json.loads(line) for line in f]
        return done.returncode, calls

    def test_the_whole_bundle_is_signed_then_verified_strictly(self):
        developer = 'Developer ID Application: Example (ABCDE12345)'
        cases = [
            ('-', ['--force', '--sign', '-']),
            (developer, ['--force', '--sign', developer, '--options', 'runtime', '--timestamp']),
        ]
        for identity, sign_options in cases:
            with self.subTest(identity=identity):
                if os.path.exists(self.record):
                    os.remove(self.record)
                status, calls = self.sign(identity)
                self.assertEqual(status, 0)
                self.assertEqual(calls, [sign_options + [self.bundle],
                                         ['--verify', '--strict', '--verbose=2', self.bundle]])

    def test_a_failed_signature_or_check_fails_the_build(self):
        for failing in ('--force', '--verify'):
            with self.subTest(failing=failing):
                status, _ = self.sign('-', FAIL_ON=failing)
                self.assertNotEqual(status, 0)


if __name__ == '__main__':
    unittest.main(verbosity=2)
