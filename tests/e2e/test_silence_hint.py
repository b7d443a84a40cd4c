"""A scan that hears nothing says why: after a silence the progress box gains
a hint line, worked out again while the silence lasts. The test build
shortens the silence (SCANNER_SILENCE_HINT_SECONDS); the product waits 20 s."""

import json
import os
import subprocess
import tempfile
import time
import unittest

import pyatspi

from harness import ScannerTest, send_datagram, wait_until

DELAY = float(os.environ.get('SCANNER_SILENCE_HINT_SECONDS', '20'))
# How late a hint may come on a busy machine.
MARGIN = 10.0
HERE = os.path.dirname(os.path.abspath(__file__))
OWN_NETWORK = os.environ.get('E2E_OWN_NETWORK') == '1'

NOT_CONNECTED = ('This computer is not connected to a network, so no announcement on UDP port '
                 '38733 can reach it. Connect it to the network the Halcyonix instance is on.')
FIREWALLD = ('The firewall (firewalld) blocks UDP port 38733, where instances announce '
             'themselves. To let them in, run: sudo firewall-cmd --permanent '
             '--add-service=halcyonix-scanner && sudo firewall-cmd --reload')
UFW = ('The firewall (ufw) is on and may block UDP port 38733, where instances announce '
       'themselves. If you have not allowed it yet, run: sudo ufw allow halcyonix-scanner')
GENERAL = ('No instance has announced itself yet. Check that the Halcyonix instance is switched '
           'on and on this network, and that no firewall blocks UDP port 38733.')


def hint_node(box):
    """The box's hint line, announced as a notification; None without one."""
    def walk(node):
        for child in node:
            if child is None:
                continue
            if child.getRole() == pyatspi.ROLE_NOTIFICATION:
                return child
            found = walk(child)
            if found is not None:
                return found
        return None
    return walk(box.accessible)


def hint_of(box):
    node = hint_node(box)
    return None if node is None else node.name


def placed(extents):
    """`extents` once they are on screen; None while they are not yet known."""
    x, y, width, height = extents
    return extents if x >= 0 and y >= 0 and width > 0 and height > 0 else None


def ufw_on():
    try:
        with open('/etc/ufw/ufw.conf') as f:
            return any(line.strip() in ('ENABLED=yes', 'ENABLED="yes"') for line in f)
    except OSError:
        return False


class SilenceHint(ScannerTest):

    def wait_for_hint(self, scanner, text=None):
        def shown():
            for box in scanner.boxes():
                try:
                    hint = hint_of(box)
                except Exception:
                    continue  # a label that went away meanwhile: the box is being rebuilt
                if hint is not None and (text is None or hint == text):
                    return box, hint
            return None
        return wait_until(shown, DELAY + MARGIN, 'the hint %r' % (text,))

    def private_firewalld(self, state):
        """A bus of its own with a firewalld stand-in on it; returns the bus's
        address and the file the stand-in answers from."""
        bus = subprocess.Popen(['dbus-daemon', '--session', '--nofork', '--print-address=1'],
                               stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (bus.kill(), bus.wait()))
        address = bus.stdout.readline().strip()
        state_file = tempfile.NamedTemporaryFile('w', suffix='.json', delete=False)
        self.addCleanup(os.unlink, state_file.name)
        json.dump(state, state_file)
        state_file.close()
        firewalld = subprocess.Popen([os.path.join(HERE, 'firewalld_standin.py'), state_file.name],
                                     env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address),
                                     stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (firewalld.kill(), firewalld.wait()))
        self.assertEqual(firewalld.stdout.readline().strip(), 'ready')
        return address, state_file.name

    def connect_to_a_network(self):
        """A veth pair of the test's own namespace, up, one end with an
        address: the machine counts as connected. Nothing is sent through it."""
        subprocess.run(['ip', 'link', 'add', 'hxlan0', 'type', 'veth', 'peer', 'name', 'hxlan1'],
                       check=True)
        self.addCleanup(subprocess.run, ['ip', 'link', 'del', 'hxlan0'])
        subprocess.run(['ip', 'addr', 'add', '10.213.9.1/24', 'dev', 'hxlan0'], check=True)
        for end in ('hxlan0', 'hxlan1'):
            subprocess.run(['ip', 'link', 'set', end, 'up'], check=True)

    @unittest.skipUnless(OWN_NETWORK, 'needs a network namespace with only loopback up')
    def test_after_a_silence_a_machine_without_network_is_told_so_and_a_broadcast_still_leads_on(self):
        scanner = self.start()
        shown_at = time.monotonic()
        box = scanner.wait_for_progress()
        self.assertIsNone(hint_of(box))
        box, hint = self.wait_for_hint(scanner)
        self.assertGreaterEqual(time.monotonic() - shown_at, DELAY * 0.9)
        self.assertEqual(hint, NOT_CONNECTED)
        # The rest of the box is as it was, and the hint is under the description.
        self.assertIn('Scanning for Halcyonix...', box.labels)
        [description] = [n for n in box.label_nodes if n.name == 'Scanning for Halcyonix...']
        # A line just added has no place on screen until the box is laid out again.
        hint_top = wait_until(lambda: placed(box.extents(hint_node(box))),
                              what='the hint to be laid out')[1]
        self.assertLess(box.extents(description)[1], hint_top)
        self.assertEqual(box.progress_bars, 1)
        self.assertEqual(box.button_names, ['Cancel'])

        send_datagram(b'LN=Lab 3')
        scanner.wait_for_question()
        scanner.press('Escape')
        self.assert_ended_quietly(scanner)
        self.assertFalse(scanner.opener_started())

    def test_a_datagram_before_the_delay_even_an_empty_one_keeps_the_hint_away(self):
        scanner = self.start()
        box = scanner.wait_for_progress()
        send_datagram(b'')
        silence_ends = time.monotonic() + DELAY + 2
        while time.monotonic() < silence_ends:  # the time the hint would take, and more
            self.assertIsNone(hint_of(box))
            time.sleep(0.5)
        box.click('Cancel')
        self.assert_ended_quietly(scanner)

    @unittest.skipUnless(OWN_NETWORK, 'needs a network namespace of its own')
    def test_a_firewalld_that_blocks_the_port_is_named_until_it_lets_the_port_in(self):
        self.connect_to_a_network()
        zones = {'public': {'interfaces': ['hxlan0'], 'services': ['ssh', 'dhcpv6-client']}}
        address, state = self.private_firewalld({'zones': zones, 'default': 'public'})
        scanner = self.start(env={'DBUS_SYSTEM_BUS_ADDRESS': address})
        scanner.wait_for_progress()
        self.wait_for_hint(scanner, FIREWALLD)

        # The user lets the port in: the next look finds it open.
        zones['public']['ports'] = [['38733', 'udp']]
        with open(state, 'w') as f:
            json.dump({'zones': zones, 'default': 'public'}, f)
        box, _ = self.wait_for_hint(scanner, UFW if ufw_on() else GENERAL)

        cancelled_at = time.monotonic()
        box.click('Cancel')
        self.assert_ended_quietly(scanner)
        self.assertLess(time.monotonic() - cancelled_at, 5)


if __name__ == '__main__':
    unittest.main()
