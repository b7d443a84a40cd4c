"""The macOS application bundle as the build lays it out: its Info.plist, its
executable and its icon. Run on the tree that the macos_bundle target (or, on
a Mac, the build itself) made; the paths come from the environment."""

import filecmp
import os
import plistlib
import re
import shutil
import struct
import subprocess
import unittest

BUNDLE = os.environ['SCANNER_BUNDLE']
CONTENTS = os.path.join(BUNDLE, 'Contents')


def icns_elements(data):
    """The (type, payload) pairs of an .icns file, after checking its header."""
    if data[:4] != b'icns':
        raise AssertionError('no icns magic: %r' % data[:4])
    (total,) = struct.unpack('>I', data[4:8])
    if total != len(data):
        raise AssertionError('header says %d bytes, file has %d' % (total, len(data)))
    elements, at = [], 8
    while at < len(data):
        kind, length = struct.unpack('>4sI', data[at:at + 8])
        if length < 8 or at + length > len(data):
            raise AssertionError('element %r at %d runs past the end' % (kind, at))
        elements.append((kind.decode('ascii'), data[at + 8:at + length]))
        at += length
    return elements


# The element types that hold a picture of each size (pixels), old and new kinds.
PICTURE_TYPES = {
    16: {'is32', 'icp4', 'ic04'}, 32: {'il32', 'icp5', 'ic05', 'ic11'},
    128: {'it32', 'ic07'}, 256: {'ic08', 'ic13'}, 512: {'ic09', 'ic14'}, 1024: {'ic10'},
}


class Bundle(unittest.TestCase):

    def setUp(self):
        if not os.path.isdir(BUNDLE):
            self.fail('no bundle at %s: build the macos_bundle target first' % BUNDLE)
        with open(os.path.join(CONTENTS, 'Info.plist'), 'rb') as f:
            self.info = plistlib.load(f)

    def assert_string(self, key, expected=None):
        self.assertIn(key, self.info)
        value = self.info[key]
        self.assertIsInstance(value, str, key)
        self.assertTrue(value.strip(), key + ' is empty')
        if expected is not None:
            self.assertEqual(value, expected, key)
        return value

    def test_the_bundle_is_named_for_the_program(self):
        self.assertEqual(os.path.basename(BUNDLE.rstrip('/')), 'Halcyonix Scanner.app')

    def test_identity_and_version(self):
        self.assert_string('CFBundleIdentifier', 'org.halcyonix.Scanner')
        self.assert_string('CFBundleName', 'Halcyonix Scanner')
        self.assert_string('CFBundleDisplayName', 'Halcyonix Scanner')
        self.assert_string('CFBundlePackageType', 'APPL')
        self.assert_string('CFBundleInfoDictionaryVersion', '6.0')
        self.assert_string('CFBundleShortVersionString', os.environ['SCANNER_VERSION'])
        self.assertRegex(self.assert_string('CFBundleVersion'), r'^\d+(\.\d+){0,2}$')
        self.assertRegex(self.assert_string('LSMinimumSystemVersion'), r'^\d+(\.\d+){0,2}$')
        if 'SCANNER_DEPLOYMENT_TARGET' in os.environ:
            self.assert_string('LSMinimumSystemVersion', os.environ['SCANNER_DEPLOYMENT_TARGET'])

    def test_an_agent_without_a_dock_icon(self):
        self.assertIs(self.info.get('LSUIElement'), True)

    def test_the_local_network_usage_is_one_plain_sentence(self):
        text = self.assert_string('NSLocalNetworkUsageDescription')
        self.assertRegex(text, r'^[A-Z][^.!?\n]*\blocal network\b[^.!?\n]*\.$')
        self.assertNotIn('$(', text)
        self.assertNotIn('@', text, 'a placeholder left over')

    def test_the_executable_is_the_one_named(self):
        name = self.assert_string('CFBundleExecutable')
        path = os.path.join(CONTENTS, 'MacOS', name)
        self.assertTrue(os.path.isfile(path), path)
        self.assertTrue(os.access(path, os.X_OK), path + ' is not executable')
        self.assertEqual(os.listdir(os.path.join(CONTENTS, 'MacOS')), [name])
        if 'SCANNER_BIN' in os.environ:
            self.assertTrue(filecmp.cmp(path, os.environ['SCANNER_BIN'], shallow=False),
                            'the bundle holds another build of the program')

    def test_the_icon_is_a_real_icns_with_every_size(self):
        name = self.assert_string('CFBundleIconFile')
        if not name.endswith('.icns'):
            name += '.icns'
        with open(os.path.join(CONTENTS, 'Resources', name), 'rb') as f:
            elements = icns_elements(f.read())
        kinds = {kind for kind, _ in elements}
        for size, types in PICTURE_TYPES.items():
            self.assertTrue(kinds & types, 'no %dx%d picture in %s' % (size, size, sorted(kinds)))
        for kind, payload in elements:
            self.assertGreater(len(payload), 0, kind)

    @unittest.skipUnless(shutil.which('icns2png'), 'icns2png (icnsutils) not installed')
    def test_the_icon_reads_back_with_the_icon_tools(self):
        name = self.info['CFBundleIconFile']
        listing = subprocess.run(['icns2png', '-l', os.path.join(CONTENTS, 'Resources', name)],
                                 capture_output=True, text=True, check=True).stdout
        sizes = {int(s) for s in re.findall(r"'\w{4}' (\d+)x\1 32-bit icon", listing)}
        self.assertLessEqual({16, 32, 128, 256, 512, 1024}, sizes, listing)


if __name__ == '__main__':
    unittest.main(verbosity=2)
