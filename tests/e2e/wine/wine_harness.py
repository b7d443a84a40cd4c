"""The end-to-end harness for the Windows program: an X server, a wineserver,
the built .exe under Wine, its dialogs read and pressed through a small
Win32 helper (boxes.exe), and real UDP datagrams from Linux on loopback only."""

import atexit
import contextlib
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from scenarios import Shown, opened_urls  # noqa: E402
from sync_traffic import (PATIENCE, SYNC_PORT, port_is_free, send_datagram,  # noqa: E402,F401
                          wait_exit, wait_until)

SCANNER = os.environ['SCANNER_EXE']
BOXES = os.environ['BOXES_EXE']
EXIT_STATUS = os.environ['EXIT_STATUS']
WINE = os.environ['SCANNER_WINE']  # the build's wine.sh: its own prefix, quiet, no crash dialog
HERE = os.path.dirname(os.path.abspath(__file__))
OPENER_STANDIN = os.path.join(os.path.dirname(HERE), 'opener_standin.py')
WINDOW_TITLE = 'Halcyonix Scanner'

os.environ.setdefault('WINEPREFIX', os.path.join(os.path.dirname(WINE), 'wineprefix'))


def _start_x_server():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1280x800x24', '-nolisten', 'tcp'],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b''
    while not number.endswith(b'\n'):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise RuntimeError('Xvfb did not start')
        number += chunk
    os.close(read_end)
    atexit.register(server.kill)
    os.environ['DISPLAY'] = ':' + number.decode().strip()


def _start_wineserver():
    """One persistent wineserver for the whole module, in this network namespace."""
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([WINE, 'wineboot'], check=True, **quiet)  # makes the prefix on first use
    subprocess.run(['wineserver', '--kill'], **quiet)
    subprocess.run(['wineserver', '--wait'], **quiet)
    subprocess.run(['wineserver', '--persistent'], check=True)
    atexit.register(lambda: subprocess.run(['wineserver', '--kill']))
    subprocess.run([WINE, 'wineboot'], check=True, **quiet)


_start_x_server()
_start_wineserver()


def windows_path(path):
    """A Linux path as Wine's programs take it: on drive Z:, Wine's view of /."""
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


def wine(*args, **kwargs):
    return subprocess.run([WINE] + list(args), stdin=subprocess.DEVNULL, **kwargs)


class Box:
    """One box of the scanner's, as its controls show it."""

    def __init__(self, window):
        self.hwnd = window['hwnd']
        self.pid = window['pid']
        self.title = window['title']
        self.rect = window['rect']
        self.foreground = window['foreground']
        self.dpi = window['dpi']
        self.default_id = window['default_id']  # DM_GETDEFID's, 0 for none
        controls = [c for c in window['controls'] if c['visible']]
        # The error box's text is a read-only edit control.
        self.labels = [c['text'] for c in controls if c['class'] in ('Static', 'Edit') and c['text']]
        self.buttons = [c['text'] for c in controls if c['class'] == 'Button']
        self.default_buttons = [c['text'] for c in controls
                                if c['class'] == 'Button' and c['default']]
        self.enabled_buttons = [c['text'] for c in controls
                                if c['class'] == 'Button' and c['enabled']]
        self.progress_bars = sum(c['class'] == 'msctls_progress32' for c in controls)
        self.button_ids = {c['text']: c['id'] for c in controls if c['class'] == 'Button'}
        self.focused = [c['text'] for c in controls if c['focused']]
        self.controls = controls

    def click(self, label):
        wine(BOXES, 'click', str(self.hwnd), label, check=True)

    def mouse_click(self, label):
        """A click of the pointer on the button labelled `label`, as a user's."""
        wine(BOXES, 'mouse', str(self.hwnd), label, check=True)

    def press(self, key):
        """Brings the box to the front and types `key` (return, escape, tab or space)."""
        wine(BOXES, 'key', str(self.hwnd), key, check=True)

    def close(self):
        """The title bar's close button."""
        wine(BOXES, 'close', str(self.hwnd), check=True)


class Helper(subprocess.Popen):
    """boxes.exe running next to the test; its output goes through a file (see
    captured)."""

    def __init__(self, args):
        self.output = tempfile.TemporaryFile()
        super().__init__([WINE, BOXES] + list(args), stdin=subprocess.DEVNULL,
                         stdout=self.output, stderr=subprocess.DEVNULL)

    def lines(self):
        self.output.seek(0)
        return self.output.read().decode('utf-8', 'replace').splitlines(keepends=True)

    def last_line_json(self):
        """What it said last, as JSON, once it has ended."""
        return json.loads(self.lines()[-1])


def start_helper(*args):
    """boxes.exe running next to the test, once it has said its first line."""
    helper = Helper(args)
    wait_until(lambda: any(line.endswith('\n') for line in helper.lines()),
               what='boxes.exe %s to start' % args[0])
    return helper


def captured(*args):
    """A Wine program's status, output and errors. Its output goes through
    files, not pipes: a Wine service that it starts (explorer.exe) would
    inherit a pipe and hold it open long after the program has ended."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = wine(*args, stdout=out, stderr=err).returncode
        out.seek(0)
        err.seek(0)
        return status, out.read(), err.read()


class Lister:
    """One boxes.exe serving the module's looks at the screen: the tests look
    every 50 ms while they wait, and a Wine start per look would cost more
    CPU than the program under test."""

    def __init__(self):
        self.process = None

    def look(self):
        """The listing as JSON text, or None when the helper has gone."""
        if self.process is None or self.process.poll() is not None:
            self.process = subprocess.Popen([WINE, BOXES, 'serve'], stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            self.process.stdin.write(b'list\n')
            self.process.stdin.flush()
            lines = []
            while True:
                line = self.process.stdout.readline()
                if not line:
                    return None
                if line.rstrip(b'\r\n') == b'.':
                    return b''.join(lines).decode('utf-8')
                lines.append(line)
        except BrokenPipeError:
            return None

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()


_lister = Lister()
atexit.register(_lister.stop)  # before the wineserver's end, registered earlier


def boxes():
    """Every box of a scanner now on screen."""
    # Wine now and then fails to start the helper while other Wine processes
    # come and go; such a start is tried again, a listing is never guessed.
    for attempt in range(3):
        listing = _lister.look()
        if listing is not None:
            return [Box(w) for w in json.loads(listing)]
        time.sleep(0.2)
    raise RuntimeError('boxes.exe serve ended three times running')


class Scanner:
    """The built .exe under Wine, with a recording stand-in for the URL opener:
    Wine hands an http URL to winebrowser, which runs xdg-open from PATH."""

    def __init__(self, env=None, display=True, program=SCANNER):
        # A Wine program reads settings such as the text size when it starts:
        # the lister starts again with each scanner, to see what the scanner sees.
        _lister.stop()
        self.dir = tempfile.mkdtemp(prefix='scanner-wine-e2e-')
        self.program = program
        self.bin = os.path.join(self.dir, 'bin')
        os.mkdir(self.bin)
        self.record = os.path.join(self.dir, 'opener.json')
        shutil.copy(OPENER_STANDIN, os.path.join(self.bin, 'xdg-open'))
        environment = dict(os.environ)
        environment['PATH'] = self.bin + os.pathsep + environment['PATH']
        environment['OPENER_RECORD'] = self.record
        if not display:
            environment.pop('DISPLAY', None)
        environment.update(env or {})
        self.stderr_path = os.path.join(self.dir, 'stderr')
        # Started through exit_status.exe, which writes the Windows exit status
        # down: Wine's server may end a finished process's Unix side with
        # SIGKILL, and the status that Linux sees is then lost.
        self.status_path = os.path.join(self.dir, 'status')
        with open(self.stderr_path, 'wb') as err:
            self.process = subprocess.Popen(
                [WINE, EXIT_STATUS, '--into', windows_path(self.status_path), windows_path(program)],
                env=environment, stdin=subprocess.DEVNULL, stdout=err, stderr=err)

    def wait_for_box(self, has_label=None):
        """The single box on screen whose labels include one containing `has_label`."""
        def single():
            found = boxes()
            if len(found) != 1:
                return None
            box = found[0]
            if has_label is None or any(has_label in label for label in box.labels):
                return box
            return None
        return wait_until(single, what='a box with %r' % has_label, describe=self.describe)

    def wait_for_progress(self):
        return self.wait_for_box('Scanning for Halcyonix...')

    def wait_for_question(self):
        """The question, once its "Yes" takes presses (it is held back at first)."""
        def answerable():
            box = self.wait_for_box('Discovered instance')
            return box if 'Yes' in box.enabled_buttons else None
        return wait_until(answerable, what='the question to take a Yes', describe=self.describe)

    def wait_exit(self, timeout=None):
        """The scanner's Windows exit status, once it has ended."""
        started = wait_exit(self.process, self.describe, timeout)
        if not os.path.exists(self.status_path):
            return 'not started (%s)' % started
        with open(self.status_path) as f:
            return int(f.read())

    def windows_process(self):
        """The Unix process that runs the scanner's .exe, None once it has
        ended. Wine starts a Windows program's child apart from its own Unix
        process tree, so the process is known by its program and by this
        scanner's own opener record in its environment."""
        exe = os.path.basename(self.program).encode()
        mark = b'OPENER_RECORD=' + self.record.encode()
        for entry in os.listdir('/proc'):
            if not entry.isdigit():
                continue
            try:
                with open('/proc/%s/cmdline' % entry, 'rb') as f:
                    arguments = f.read().split(b'\0')
                with open('/proc/%s/environ' % entry, 'rb') as f:
                    environment = f.read().split(b'\0')
            except OSError:
                continue
            if arguments and arguments[0].endswith(exe) and mark in environment:
                return int(entry)
        return None

    def describe(self):
        """What the scanner shows now: whether it runs, the boxes on screen
        with their texts, and what it wrote to standard error."""
        state = 'running' if self.process.poll() is None else 'ended with %s' % self.process.returncode
        try:
            shown = [(box.labels, box.enabled_buttons) for box in boxes()]
        except Exception as error:  # boxes.exe could not read them
            shown = 'unreadable (%s)' % error
        return 'the scanner is %s, the boxes: %r, its standard error: %r' % (
            state, shown, self.stderr[-500:])

    @property
    def stderr(self):
        with open(self.stderr_path, 'rb') as f:
            return f.read()

    def opener_record(self):
        wait_until(lambda: os.path.exists(self.record), what='the URL opener to start',
                   describe=self.describe)
        with open(self.record) as f:
            return json.load(f)

    def opener_started(self):
        return os.path.exists(self.record)

    def stop(self):
        if self.process.poll() is None:
            program = self.windows_process()
            if program is not None:
                os.kill(program, signal.SIGKILL)
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


class ScannerTest(unittest.TestCase):
    """Starts a scanner per test, and ends it if the test does not."""

    def start(self, **kwargs):
        scanner = Scanner(**kwargs)
        self.addCleanup(scanner.stop)
        return scanner

    @contextlib.contextmanager
    def scanner_for_subtest(self, **kwargs):
        """A scanner that is ended when the block ends, failed or not."""
        scanner = Scanner(**kwargs)
        try:
            yield scanner
        finally:
            scanner.stop()

    def assert_ended_quietly(self, scanner):
        self.assertEqual(scanner.wait_exit(), 0)
        self.assertEqual(scanner.stderr, b'')
        self.assert_nothing_left()

    def assert_nothing_left(self):
        """The sync port is free and no box of a scanner remains."""
        wait_until(port_is_free, what='port 38733 to be free')
        self.assertEqual(boxes(), [])


HTTP_CLASS = r'HKLM\Software\Classes\http'


def remove_the_http_handler(test):
    """No program for http until the test's end: the shell's "open" of a URL
    fails, as on a Windows without a browser."""
    backup = os.path.join(tempfile.mkdtemp(prefix='scanner-wine-e2e-'), 'http.reg')
    wine('reg', 'export', HTTP_CLASS, backup, '/y', capture_output=True, check=True)
    test.addCleanup(lambda: (wine('reg', 'import', backup, capture_output=True, check=True),
                             shutil.rmtree(os.path.dirname(backup), ignore_errors=True)))
    wine('reg', 'delete', HTTP_CLASS, '/f', capture_output=True, check=True)


class Driver:
    """Plays the shared scenarios (scenarios.py) on the Windows program."""

    SYSTEM = 'windows'
    SETTLE = 0.5  # winebrowser starts the opener after the program has ended
    ANSWERS = {'progress': {'Escape', 'click Cancel', 'close'},
               'question': {'Return', 'Escape', 'click Yes', 'click No', 'close'},
               'error': {'Return', 'Escape', 'close'}}
    # Wine hands the URL to the opener after ShellExecuteExW has returned, so
    # the opener's own failure never reaches the program there.
    OPENERS = {True, False}

    def __init__(self, test):
        self.test = test
        self.scanner = self.box = None

    def start(self, scenario):
        if not scenario.opener:
            remove_the_http_handler(self.test)
        self.scanner = self.test.start()

    def wait_for_progress(self):
        self.box = self.scanner.wait_for_progress()

    def progress_box_shown(self):
        return any('Scanning for Halcyonix...' in box.labels for box in boxes())

    def wait_for_question(self):
        self.box = self.scanner.wait_for_question()
        *headline, message = self.box.labels
        return Shown(headline[0] if headline else None, message, self.box.buttons)

    def wait_for_error(self, start):
        self.box = self.scanner.wait_for_box(start)
        return Shown(None, self.box.labels[-1], self.box.buttons)

    def answer(self, how):
        if how.startswith('click '):
            self.box.click(how[len('click '):])
        elif how == 'close':
            self.box.close()
        else:
            self.box.press(how.lower())

    def assert_ended_quietly(self):
        self.test.assert_ended_quietly(self.scanner)

    def opened(self):
        # Wine's winebrowser adds the "/" of an empty path; the program asks
        # for http://address.
        return [url[:-1] if url.count('/') == 3 and url.endswith('/') else url
                for url in opened_urls(self.scanner.record)]
