"""Takes the pictures of the three boxes for the README: the real program in
Xvfb (through the end-to-end harness), in GTK's light and dark Adwaita, each
box's window read from the X server as it is drawn. Run by screenshots.sh."""

import os
import socket
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'e2e'))
from harness import SYNC_PORT, Scanner, send_datagram  # noqa: E402  (starts the display)

import gi  # noqa: E402
gi.require_version('Gdk', '3.0')
gi.require_version('GdkX11', '3.0')
from gi.repository import Gdk, GdkX11  # noqa: E402

OUT = os.path.join(HERE, '..', 'docs', 'images')


def capture(scanner, box, name):
    box.wait_settled()
    [window] = scanner.windows()
    display = Gdk.Display.open(os.environ['DISPLAY'])
    try:
        drawable = GdkX11.X11Window.foreign_new_for_display(display, int(window))
        width, height = drawable.get_width(), drawable.get_height()
        pixbuf = Gdk.pixbuf_get_from_window(drawable, 0, 0, width, height)
        pixbuf.savev(os.path.join(OUT, name + '.png'), 'png', ['compression'], ['9'])
    finally:
        display.close()


def main():
    os.makedirs(OUT, exist_ok=True)
    for theme, suffix in (('Adwaita', 'light'), ('Adwaita:dark', 'dark')):
        env = {'GTK_THEME': theme}
        scanner = Scanner(env=env)
        try:
            capture(scanner, scanner.wait_for_progress(), 'progress-' + suffix)
            send_datagram(b'LN=Lab 3\n', source='127.0.0.5')
            question = scanner.wait_for_question()
            question.wait_enabled('Yes')
            capture(scanner, question, 'question-' + suffix)
        finally:
            scanner.stop()
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as holder:
            holder.bind(('127.0.0.1', SYNC_PORT))
            scanner = Scanner(env=env)
            try:
                capture(scanner, scanner.wait_for_box('Failed to create sync UDP listener: '),
                        'error-' + suffix)
            finally:
                scanner.stop()


if __name__ == '__main__':
    main()
