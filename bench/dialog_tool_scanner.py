#!/usr/bin/python3
"""The baseline: the scanner's job done the way many desktop scripts do it,
with every box shown by the stock zenity tool. Used only to compare against."""

import os
import selectors
import socket
import subprocess
import sys

PORT = 38733


def zenity(*args):
    return ['zenity', '--no-markup'] + list(args)


def parse_name(payload):
    for line in payload.split(b'\n'):
        key, sep, value = line.partition(b'=')
        if sep and key == b'LN':
            return value.decode('utf-8', 'replace')
    return '<unknown>'


def main():
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        sock.bind(('0.0.0.0', PORT))
    except OSError as error:
        subprocess.run(zenity('--error', '--text=Failed to create sync UDP listener: %s' % error))
        return 0

    progress = subprocess.Popen(
        zenity('--progress', '--pulsate', '--title=Scanning for Halcyonix...',
               '--text=Scanning for Halcyonix...'), stdin=subprocess.PIPE)
    waiting = selectors.DefaultSelector()
    waiting.register(sock, selectors.EVENT_READ)
    waiting.register(os.pidfd_open(progress.pid), selectors.EVENT_READ)
    while True:
        for key, _ in waiting.select():
            if key.fileobj is not sock:
                return 0  # the progress box was cancelled
            payload, (address, _) = sock.recvfrom(1024)
            if payload:
                break
        else:
            continue
        break
    progress.terminate()
    progress.wait()

    answer = subprocess.run(zenity(
        '--question', '--title=Halcyonix found', '--ok-label=Yes', '--cancel-label=No',
        "--text=Discovered instance '%s' at %s. Would you like to visit it now?"
        % (parse_name(payload), address)))
    if answer.returncode == 0:
        subprocess.Popen(['xdg-open', 'http://' + address],
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    return 0


if __name__ == '__main__':
    sys.exit(main())
