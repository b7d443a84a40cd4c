"""What a screen reader finds of each box through AT-SPI: every box named
after its headline, the progress bar named after its description and busy
rather than at 0 %, and no empty label."""

import unittest

import pyatspi

from harness import ScannerTest, send_datagram


def empty_labels(box):
    return [node for node in box.label_nodes if not node.name]


class AccessibleNames(ScannerTest):

    def test_every_box_is_named_after_its_headline_with_no_empty_label(self):
        scanner = self.start(opener=False)
        progress = scanner.wait_for_progress()
        self.assertEqual(progress.accessible.name, 'Scanning for Halcyonix...')
        [bar] = progress.progress_bar_nodes
        self.assertEqual(bar.name, 'Scanning for Halcyonix...')
        states = bar.getState()
        self.assertTrue(states.contains(pyatspi.STATE_INDETERMINATE))
        self.assertTrue(states.contains(pyatspi.STATE_BUSY))
        self.assertEqual(empty_labels(progress), [])

        send_datagram(b'LN=Lab 3')
        question = scanner.wait_for_question()
        self.assertEqual(question.accessible.name, 'Halcyonix found')
        self.assertEqual(empty_labels(question), [])
        scanner.press('Return')

        error = scanner.wait_for_box('Error opening browser: ')
        headline = ('Error opening browser: exec: "xdg-open": No such file or directory'
                    ' (http://127.0.0.1 not opened)')
        self.assertEqual(error.accessible.name, headline)
        self.assertEqual(error.labels, [headline])
        scanner.press('Return')
        self.assert_ended_quietly(scanner)


if __name__ == '__main__':
    unittest.main()
