"""What the network can throw at the scanner: floods, bursts, early and hostile broadcasts."""

import time
import unittest

from harness import (FSI, PDI, SCREEN, ScannerTest, port_is_bound, send_datagram, wait_until)
from sync_traffic import can_forge_datagrams, send_forged_datagram

BLANK_LOOKING = ' \u00a0\u2800\u3000\u3164\u200b'
QUESTION_END = ". Would you like to visit it now?"
# A name that copies the question with another address, and characters that
# draw nothing after it to push the real end of the question away.
IMITATION = ("Lab 3' at 192.168.1.20" + QUESTION_END).encode()
BLANK_PADDING = '\u2800\u3000\u00a0 \u200b\u3164'.encode() * 64


class NetworkFaults(ScannerTest):

    def test_a_flood_of_empty_datagrams_shows_nothing_and_costs_nothing_after(self):
        scanner = self.start()
        scanner.wait_for_progress()
        for _ in range(30000):
            send_datagram(b'')
        time.sleep(0.5)
        self.assertEqual(len(scanner.boxes()), 1, 'empty datagrams must not show a box')
        before = scanner.cpu_seconds()
        time.sleep(2)
        used = scanner.cpu_seconds() - before
        self.assertLess(used, 0.2, 'the scanner kept %.2fs of CPU busy in 2s of waiting' % used)

        send_datagram(b'LN=real', source='127.0.0.8')
        question = scanner.wait_for_question()
        self.assertIn("Discovered instance 'real' at 127.0.0.8%s" % QUESTION_END,
                      question.labels)
        scanner.press('Escape')
        self.assert_ended_quietly(scanner)

    def test_a_burst_from_many_senders_asks_once_about_the_first(self):
        scanner = self.start()
        scanner.wait_for_progress()
        for host in range(10, 60):
            send_datagram(b'LN=host %d' % host, source='127.0.0.%d' % host)
        question = scanner.wait_for_question()
        self.assertIn("Discovered instance 'host 10' at 127.0.0.10%s" % QUESTION_END,
                      question.labels)
        time.sleep(0.5)
        self.assertEqual(len(scanner.boxes()), 1)
        question.click('No')
        self.assert_ended_quietly(scanner)

    @unittest.skipUnless(can_forge_datagrams(), 'forging a source address needs a raw socket')
    def test_datagrams_from_addresses_no_host_sends_from_are_passed_over(self):
        scanner = self.start()
        scanner.wait_for_progress()
        # This network, multicast, reserved, the limited broadcast; the
        # system would put its own address in place of 0.0.0.0 itself.
        for source in ('0.1.2.3', '224.0.0.251', '239.255.255.250', '240.0.0.1',
                       '255.255.255.255'):
            send_forged_datagram(b'LN=forged from ' + source.encode(), source)
        send_forged_datagram(b'LN=real', '127.0.0.8')
        question = scanner.wait_for_question()
        self.assertIn("Discovered instance 'real' at 127.0.0.8%s" % QUESTION_END,
                      question.labels)
        self.assertEqual(len(scanner.boxes()), 1)
        scanner.press('Escape')
        self.assert_ended_quietly(scanner)

    def test_a_broadcast_before_the_progress_box_is_taken_once_it_shows(self):
        scanner = self.start()
        wait_until(port_is_bound, what='the scanner to bind the sync port')
        send_datagram(b'LN=early')
        question = scanner.wait_for_question()
        self.assertIn("Discovered instance 'early' at 127.0.0.1%s" % QUESTION_END,
                      question.labels)
        scanner.press('Escape')
        self.assert_ended_quietly(scanner)

    def test_names_that_attack_the_box_leave_the_sentence_whole_and_in_order(self):
        names = {
            'markup': b'<b>bold</b> <span foreground="red">&amp;</span>',
            'nul': b'before\x00after',
            'invalid utf-8': b'\xff\xfe\xc3\x28 \xed\xa0\x80 \xf4\x90\x80\x80',
            'carriage returns': b'one\rtwo\r',
            'override': '\u202eevil 1.2.3.4'.encode(),
            'override reversing an address': 'Lab \u202e5.0.0.721 ta'.encode(),
            'stray isolate end': '\u2069\u202e\u202bevil'.encode(),
            'open isolates': '\u2067\u2067\u2066abc \u05d0\u05d1'.encode(),
            'right-to-left text': '\u05e9\u05dc\u05d5\u05dd 123'.encode(),
            'long': b'W' * 1021,
            # One letter with hundreds of marks, a chain of hundreds of joined
            # emoji, a Hangul syllable of hundreds of letters: each a single
            # cluster that no renderer can wrap.
            'combining marks': b'a' + '\u0301'.encode() * 508,
            'spacing marks': '\u0915'.encode() + '\u0903'.encode() * 338,
            'joined emoji': '\U0001F600\u200d'.encode() * 145,
            'one hangul syllable': '\u1100'.encode() * 339,
            'imitation and padding': IMITATION + BLANK_PADDING,
        }
        for what, name in names.items():
            with self.subTest(name=what), self.scanner_for_subtest() as scanner:
                scanner.wait_for_progress()
                send_datagram(b'LN=' + name + b'\nX=1', source='127.0.0.42')
                question = scanner.wait_for_question().wait_settled()
                [label] = [b for b in question.label_nodes if b.name.startswith('Discovered')]
                # Isolated only when it holds what can reorder the sentence;
                # embeddings and overrides are dropped.
                isolated = what in ('open isolates', 'right-to-left text')
                self.assertFalse(set(label.name) & set('\u202a\u202b\u202c\u202d\u202e'),
                                 repr(label.name))
                self.assertTrue(label.name.endswith("%s' at 127.0.0.42%s"
                                                    % (PDI if isolated else '', QUESTION_END)),
                                repr(label.name))
                self.assertEqual(FSI in label.name, isolated, repr(label.name))
                tail = "' at 127.0.0.42" + QUESTION_END
                if what == 'override reversing an address':
                    tail = "Lab 5.0.0.721 ta" + tail  # the name's own characters in order too
                self._assert_shown_in_order(question, label, tail)
                scanner.press('Escape')
                self.assert_ended_quietly(scanner)

    def test_an_imitated_question_is_followed_closely_by_the_real_one(self):
        scanner = self.start()
        scanner.wait_for_progress()
        send_datagram(b'LN=' + IMITATION + BLANK_PADDING, source='127.0.0.42')
        question = scanner.wait_for_question().wait_settled()
        [label] = [b for b in question.label_nodes if b.name.startswith('Discovered')]
        import pyatspi
        text = label.queryText()
        tail_start = text.characterCount - len("' at 127.0.0.42" + QUESTION_END)
        name_end = text.getText(0, tail_start).rstrip(BLANK_LOOKING + FSI + PDI)
        self.assertTrue(name_end.endswith(QUESTION_END), repr(name_end[-40:]))
        _, last_y, _, line_height = text.getCharacterExtents(len(name_end) - 1, pyatspi.DESKTOP_COORDS)
        x, y, w, h = text.getCharacterExtents(tail_start, pyatspi.DESKTOP_COORDS)
        self.assertLessEqual(y - last_y, line_height,
                             'the real question starts %d px below the imitation' % (y - last_y))
        # The name is bold to its end, the real tail in the regular weight.
        name_start = len("Discovered instance '")
        bold, start, end = text.getAttributeRun(name_start, True)
        self.assertIn('weight:700', bold, bold)
        self.assertEqual((start, end), (name_start, tail_start), text.getText(start, end))
        regular, start, _ = text.getAttributeRun(tail_start, True)
        self.assertNotIn('weight:700', regular, regular)
        self.assertEqual(start, tail_start)
        self._assert_shown_in_order(question, label, "' at 127.0.0.42" + QUESTION_END)
        scanner.press('Escape')
        self.assert_ended_quietly(scanner)

    def _assert_shown_in_order(self, box, label, tail):
        """The characters of `tail`, at the end of `label`, stand left to right
        on their lines, top to bottom, inside the box on the screen."""
        import pyatspi
        text = label.queryText()
        count = text.characterCount
        box_x, box_y, box_w, box_h = box.extents()
        previous = None
        for offset in range(count - len(tail), count):
            x, y, w, h = text.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)
            self.assertTrue(box_x <= x and x + w <= box_x + box_w and box_y <= y and
                            y + h <= box_y + box_h, 'character %d is outside the box' % offset)
            if previous is not None:
                px, py = previous
                self.assertTrue(y > py or (y == py and x > px),
                                'character %d (%r) is out of order' % (offset, text.getText(offset, offset + 1)))
            previous = (x, y)
        width, height = SCREEN
        for button in box.buttons:
            x, y, w, h = box.extents(button)
            self.assertTrue(0 <= x and x + w <= width and 0 <= y and y + h <= height)


if __name__ == '__main__':
    unittest.main()
