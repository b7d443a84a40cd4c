"""A real subnet broadcast from another host, and a datagram from a host
without an address. Runs inside the scanner host's network namespace (see
in_netns.sh); the instance sends from its own."""

import os
import subprocess
import unittest

from harness import HERE, SYNC_PORT, ScannerTest

SEND_BROADCAST = '''
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
s.sendto(sys.argv[1].encode(), (sys.argv[2], int(sys.argv[3])))
'''

# Puts one frame on the instance's link by hand: a UDP datagram to the
# limited broadcast from 0.0.0.0, as a host without an address sends, which
# the system delivers.
SEND_FROM_NO_ADDRESS = '''
import socket, sys
sys.path.insert(0, sys.argv[1])
from sync_traffic import ipv4_udp_packet
link = sys.argv[2]
with open('/sys/class/net/%s/address' % link) as f:
    own = bytes.fromhex(f.read().strip().replace(':', ''))
frame = b'\\xff' * 6 + own + b'\\x08\\x00' + ipv4_udp_packet(
    sys.argv[3].encode(), '0.0.0.0', '255.255.255.255', int(sys.argv[4]))
with socket.socket(socket.AF_PACKET, socket.SOCK_RAW) as s:
    s.bind((link, 0))
    s.send(frame)
'''


def in_instance(*command):
    subprocess.run(['ip', 'netns', 'exec', os.environ['INSTANCE_NETNS']] + list(command),
                   check=True)


def broadcast_from_instance(payload):
    in_instance('/usr/bin/python3', '-c', SEND_BROADCAST, payload, os.environ['SUBNET_BROADCAST'],
                str(SYNC_PORT))


def send_from_no_address(payload):
    in_instance('/usr/bin/python3', '-c', SEND_FROM_NO_ADDRESS, HERE,
                os.environ['INSTANCE_LINK'], payload, str(SYNC_PORT))


@unittest.skipUnless('INSTANCE_NETNS' in os.environ, 'needs the namespaces of in_netns.sh')
class SubnetBroadcast(ScannerTest):

    def test_a_broadcast_from_another_host_names_that_host_and_yes_opens_it(self):
        address = os.environ['INSTANCE_ADDRESS']
        scanner = self.start()
        scanner.wait_for_progress()
        broadcast_from_instance('ID=42\nLN=Lab 3\n')
        question = scanner.wait_for_question()
        self.assertIn("Discovered instance 'Lab 3' at %s. Would you like to visit it now?"
                      % address, question.labels)
        scanner.press('Return')
        self.assert_ended_quietly(scanner)
        self.assertEqual(scanner.opener_record()['args'], ['http://' + address])

    def test_a_datagram_from_no_address_is_passed_over(self):
        address = os.environ['INSTANCE_ADDRESS']
        scanner = self.start()
        scanner.wait_for_progress()
        send_from_no_address('LN=nobody\n')
        broadcast_from_instance('LN=Lab 3\n')
        question = scanner.wait_for_question()
        self.assertIn("Discovered instance 'Lab 3' at %s. Would you like to visit it now?"
                      % address, question.labels)
        question.click('No')
        self.assert_ended_quietly(scanner)


if __name__ == '__main__':
    unittest.main()
