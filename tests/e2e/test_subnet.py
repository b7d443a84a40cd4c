"""A real subnet broadcast from another host. Runs inside the scanner host's
network namespace (see in_netns.sh); the instance sends from its own."""

import os
import subprocess
import unittest

from harness import SYNC_PORT, ScannerTest

SEND_BROADCAST = '''
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
s.sendto(sys.argv[1].encode(), (sys.argv[2], int(sys.argv[3])))
'''


def broadcast_from_instance(payload):
    subprocess.run(['ip', 'netns', 'exec', os.environ['INSTANCE_NETNS'], '/usr/bin/python3',
                    '-c', SEND_BROADCAST, payload, os.environ['SUBNET_BROADCAST'], str(SYNC_PORT)],
                   check=True)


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


if __name__ == '__main__':
    unittest.main()
