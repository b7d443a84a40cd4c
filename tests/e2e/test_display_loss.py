"""The display going away under the scanner: the X server or the Wayland
compositor ends while a box is on screen. Each case runs on a display server
of its own, which the test then ends; the boxes are read through AT-SPI."""

import unittest

from harness import (ScannerTest, port_is_free, send_datagram, start_wayland_compositor,
                     start_x_server, wait_until)


def own_display(kind):
    """A display server for one scanner: the process and the scanner's environment."""
    if kind == 'x11':
        server, name = start_x_server()
        return server, {'DISPLAY': name, 'WAYLAND_DISPLAY': None}
    server, runtime = start_wayland_compositor('wayland-lost')
    return server, {'WAYLAND_DISPLAY': 'wayland-lost', 'XDG_RUNTIME_DIR': runtime, 'DISPLAY': None}


class DisplayLoss(ScannerTest):

    def test_losing_the_display_ends_the_run_quietly_with_status_0(self):
        for kind in ('x11', 'wayland'):
            for shown in ('progress box', 'question'):
                with self.subTest(display=kind, shown=shown):
                    server, env = own_display(kind)
                    with self.scanner_for_subtest(env=env) as scanner:
                        scanner.wait_for_progress()
                        if shown == 'question':
                            send_datagram(b'LN=Lab 3')
                            scanner.wait_for_question()
                        server.kill()
                        server.wait()
                        self.assertEqual(scanner.wait_exit(), 0)
                        self.assertEqual(scanner.stderr, b'')
                        wait_until(port_is_free, what='port 38733 to be free')
                        self.assertFalse(scanner.opener_started())

    def test_a_wayland_display_that_cannot_be_opened_is_named_in_the_report(self):
        scanner = self.start(env={'DISPLAY': None, 'WAYLAND_DISPLAY': 'wayland-absent'})
        self.assertEqual(scanner.wait_exit(), 2)
        report = scanner.stderr.decode()
        self.assertIn('cannot open display', report)
        self.assertIn('wayland-absent', report)
        self.assertNotIn('DISPLAY is not set', report)
        self.assertTrue(port_is_free())


if __name__ == '__main__':
    unittest.main()
