"""A scan that hears nothing says why: a certain cause (no network) at once
and for as long as it holds; after a silence the likeliest guess, worked out
again while the silence lasts. The hint is an information bar below the
progress bar, in room the box holds from the start. The test build shortens
the silence (SCANNER_SILENCE_HINT_SECONDS); the product waits 20 s."""

import json
import os
import socket
import subprocess
import tempfile
import time
import unittest

import pyatspi

from harness import ScannerTest, send_datagram, wait_until
from sync_traffic import NAMESPACE_LINK, PATIENCE, add_link, ensure_link

DELAY = float(os.environ.get('SCANNER_SILENCE_HINT_SECONDS', '20'))
# How long one look may take at the most.
LOOK_DEADLINE = 5.0
HERE = os.path.dirname(os.path.abspath(__file__))
OWN_NETWORK = os.environ.get('E2E_OWN_NETWORK') == '1'
# The interface run.sh gives the namespace, so that it counts as connected.
DUMMY = NAMESPACE_LINK

NOT_CONNECTED = ('This computer is not connected to a network, so no announcement on UDP port '
                 '38733 can reach it. Connect it to the network the Halcyonix instance is on.')
FIREWALLD = ('The firewall (firewalld) blocks UDP port 38733, where instances announce '
             'themselves. To let them in, run: ')
FIREWALLD_PUBLIC = (FIREWALLD + 'sudo firewall-cmd --permanent --zone=public '
                    '--add-service=halcyonix-scanner && sudo firewall-cmd --reload')
UFW = ('The firewall (ufw) is on and may block UDP port 38733, where instances announce '
       'themselves. If you have not allowed it yet, run: sudo ufw allow ')
GENERAL = ('No instance has announced itself yet. Check that the Halcyonix instance is switched '
           'on and on this network, and that no firewall blocks UDP port 38733.')


def hint_node(box):
    """The box's hint, announced as a notification, while it shows; else None."""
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
    node = walk(box.accessible)
    if node is None or not node.getState().contains(pyatspi.STATE_SHOWING) or not node.name:
        return None
    return node


def hint_of(box):
    node = hint_node(box)
    return None if node is None else node.name


def ufw_on():
    try:
        with open('/etc/ufw/ufw.conf') as f:
            return any(line.strip() in ('ENABLED=yes', 'ENABLED="yes"') for line in f)
    except OSError:
        return False


def guess_without_firewalld():
    return UFW if ufw_on() else GENERAL


def clipboard_text():
    """The clipboard's text, as another program on the display reads it."""
    return subprocess.run(
        ['/usr/bin/python3', '-c',
         'import gi; gi.require_version("Gtk", "3.0"); from gi.repository import Gdk, Gtk; '
         'print(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text() or "", end="")'],
        capture_output=True, text=True, timeout=PATIENCE).stdout


class SilenceHint(ScannerTest):

    def wait_for_hint(self, scanner, text=None, within=None):
        """The box and its hint once it shows (`text`, when given); fails after
        `within` seconds, by default the delay and PATIENCE."""
        seen = [None]

        def shown():
            for box in scanner.boxes():
                try:
                    hint = hint_of(box)
                except Exception:
                    continue  # a widget that went away meanwhile
                seen[0] = hint
                if hint is not None and (text is None or hint == text):
                    return box, hint
            return None
        return wait_until(shown, DELAY + PATIENCE if within is None else within, 'the hint %r' % (text,),
                          describe=lambda: 'the hint was %r' % (seen[0],))

    def assert_in_place(self, box, placed):
        """The box's size and Cancel's place are still `placed`."""
        self.assertEqual(self.place_of(box), placed)

    def place_of(self, box):
        """The box's size and Cancel's place. The hint's Copy button may go
        away while the buttons are read (a new hint is shown afresh): such a
        read is made again."""
        def read():
            try:
                [cancel] = [b for b in box.buttons if b.name == 'Cancel']
                return box.extents()[2:], box.extents(cancel)
            except Exception:
                return None  # a widget that went away meanwhile
        return wait_until(read, what="the box's size and Cancel's place")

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

    @unittest.skipUnless(OWN_NETWORK, 'needs a network namespace of its own')
    def test_without_network_the_line_shows_at_once_goes_once_connected_and_the_box_holds_still(self):
        subprocess.run(['ip', 'link', 'del', DUMMY], check=True)
        self.addCleanup(ensure_link)
        scanner = self.start()
        box = scanner.wait_for_progress().wait_settled()
        seen_at = time.monotonic()
        placed = self.place_of(box)
        box, hint = self.wait_for_hint(scanner, NOT_CONNECTED)
        self.assertLess(time.monotonic() - seen_at, 1.0)
        self.assert_in_place(box, placed)
        # Below the bar, and the rest of the box as it was.
        [bar] = box.progress_bar_nodes
        self.assertLess(box.extents(bar)[1], box.extents(hint_node(box))[1])
        self.assertEqual(box.progress_bars, 1)

        add_link(DUMMY, '10.213.0.1')
        connected_at = time.monotonic()
        wait_until(lambda: hint_of(box) != NOT_CONNECTED, what='the line to go',
                   describe=lambda: 'the hint was %r' % (hint_of(box),))
        self.assertLess(time.monotonic() - connected_at, 2.5)
        self.assert_in_place(box, placed)

        send_datagram(b'LN=Lab 3')
        scanner.wait_for_question()
        scanner.press('Escape')
        self.assert_ended_quietly(scanner)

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
    def test_firewalld_names_the_zones_that_block_and_its_command_is_copied_with_the_keyboard(self):
        add_link('hxdock0', '10.213.1.1')
        self.addCleanup(subprocess.run, ['ip', 'link', 'del', 'hxdock0'])
        # A zone that accepts everything on another interface hides nothing.
        zones = {'public': {'interfaces': [DUMMY], 'services': ['ssh', 'dhcpv6-client']},
                 'docker': {'interfaces': ['hxdock0'], 'target': 'ACCEPT'}}
        address, state = self.private_firewalld({'zones': zones, 'default': 'public'})
        scanner = self.start(env={'DBUS_SYSTEM_BUS_ADDRESS': address})
        box = scanner.wait_for_progress().wait_settled()
        placed = self.place_of(box)
        shown_at = time.monotonic()
        box, _ = self.wait_for_hint(scanner, FIREWALLD_PUBLIC)
        self.assertGreaterEqual(time.monotonic() - shown_at, DELAY * 0.8)
        self.assert_in_place(box, placed)
        self.assertEqual(box.button_names, ['Copy', 'Cancel'])

        # Tab reaches Copy first, Return presses it.
        scanner.press('Tab')
        scanner.press('Return')
        command = FIREWALLD_PUBLIC[len(FIREWALLD):]
        wait_until(lambda: clipboard_text() == command, what='the command on the clipboard',
                   describe=lambda: 'the clipboard held %r' % (clipboard_text(),))

        # The user lets the port in: the next look finds it open.
        zones['public']['ports'] = [['38733', 'udp']]
        with open(state, 'w') as f:
            json.dump({'zones': zones, 'default': 'public'}, f)
        box, _ = self.wait_for_hint(scanner, guess_without_firewalld())
        self.assert_in_place(box, placed)

        cancelled_at = time.monotonic()
        box.click('Cancel')
        self.assert_ended_quietly(scanner)
        self.assertLess(time.monotonic() - cancelled_at, 5)

    @unittest.skipUnless(OWN_NETWORK, 'needs a network namespace of its own')
    def test_firewalld_without_the_service_gets_the_port_for_the_interfaces_zone(self):
        # The interface's zone is closed, the default one open.
        zones = {'home': {'interfaces': [DUMMY], 'services': ['mdns']},
                 'public': {'services': ['halcyonix-scanner']}}
        address, _ = self.private_firewalld({'zones': zones, 'default': 'public', 'services': ['ssh']})
        scanner = self.start(env={'DBUS_SYSTEM_BUS_ADDRESS': address})
        scanner.wait_for_progress()
        self.wait_for_hint(scanner, FIREWALLD + 'sudo firewall-cmd --permanent --zone=home '
                           '--add-port=38733/udp && sudo firewall-cmd --reload')

    def test_a_look_ends_by_its_deadline_with_a_slow_firewalld_or_a_silent_bus(self):
        zones = {'public': {'interfaces': [DUMMY], 'services': ['ssh']}}
        slow, _ = self.private_firewalld({'zones': zones, 'default': 'public', 'delay': 1.9})
        folder = tempfile.mkdtemp()
        self.addCleanup(os.rmdir, folder)
        silent = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        silent.bind(os.path.join(folder, 'bus'))
        self.addCleanup(os.unlink, os.path.join(folder, 'bus'))
        self.addCleanup(silent.close)
        silent.listen(8)  # takes connections and never says a word
        # Nothing of firewalld's is known by the deadline: the guess without it.
        for name, address in (('slow firewalld', slow),
                              ('silent bus', 'unix:path=' + os.path.join(folder, 'bus'))):
            with self.subTest(name), self.scanner_for_subtest(env={'DBUS_SYSTEM_BUS_ADDRESS': address}) as scanner:
                scanner.wait_for_progress()
                started = time.monotonic()
                self.wait_for_hint(scanner, guess_without_firewalld(),
                                   within=DELAY + LOOK_DEADLINE + PATIENCE)
                self.assertLess(time.monotonic() - started, DELAY + LOOK_DEADLINE + 1.5)


if __name__ == '__main__':
    unittest.main()
