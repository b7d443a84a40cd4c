"""The AppStream metadata's release notes are the changelog's: each entry of
data/changelog, newest first, is a <release> with its version, its date and
its items, word for word."""

import email.utils
import os
import re
import unittest
import xml.etree.ElementTree as ElementTree

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data')


def changelog_entries():
    """(version, date, items) of each entry, newest first."""
    with open(os.path.join(DATA, 'changelog')) as f:
        text = f.read()
    entries = []
    for block in re.split(r'\n(?=\S)', text.strip()):
        version = re.match(r'\S+ \(([^)]+)\)', block).group(1)
        stamp = re.search(r'^ -- .*?>  (.*)$', block, re.M).group(1)
        date = email.utils.parsedate_to_datetime(stamp).date().isoformat()
        items = [' '.join(item.split()) for item in
                 re.findall(r'^  \* (.*?)(?=^  \* |^ -- )', block, re.M | re.S)]
        entries.append((version, date, items))
    return entries


def metainfo_releases():
    root = ElementTree.parse(os.path.join(DATA, 'org.halcyonix.Scanner.metainfo.xml')).getroot()
    return [(release.get('version'), release.get('date'),
             [' '.join(''.join(item.itertext()).split()) for item in release.iter('li')])
            for release in root.find('releases')]


class MetainfoReleases(unittest.TestCase):

    def test_every_changelog_entry_is_a_release_with_its_notes(self):
        self.assertEqual(metainfo_releases(), changelog_entries())


if __name__ == '__main__':
    unittest.main()
