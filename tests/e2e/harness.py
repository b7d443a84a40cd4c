"""The end-to-end harness: a real X server, the built scanner, its boxes read
through the accessibility tree, keys pressed with xdotool, and real UDP
datagrams on loopback only."""

import atexit
import contextlib
import json
import os
import queue
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

from scenarios import Shown, opened_urls, visible
from sync_traffic import (PATIENCE, SYNC_PORT, port_holder, port_is_bound,  # noqa: F401
                          port_is_free, send_datagram, wait_exit, wait_until)

SCANNER = os.environ['SCANNER_BIN']
SCREEN = (1280, 800)
HERE = os.path.dirname(os.path.abspath(__file__))
APPLICATION_ID = 'org.halcyonix.Scanner'
APPLICATION_NAME = 'Halcyonix Scanner'
FSI, PDI = '\u2068', '\u2069'
# The test build writes GLib's and GTK's warnings to standard error. These
# come from the tests' setting, not from the program, and are no fault of
# its: GDK asking for the keyboard and pointer of a compositor that has no
# seat (headless weston; a real session always has one), and the
# accessibility bridge meeting a descriptor limit that a test set.
SETTING_WARNINGS = re.compile(
    rb'\n\(org\.halcyonix\.Scanner:\d+\): (?:'
    rb"Gdk-CRITICAL \*\*: [\d:.]+: gdk_(?:seat_get_keyboard|seat_get_pointer|device_get_position_double)"
    rb": assertion 'GDK_IS_(?:SEAT \(seat\)|DEVICE \(device\))' failed"
    rb"|dbind-WARNING \*\*: [\d:.]+: (?:Couldn't connect to accessibility bus: .*Too many open files"
    rb'|Could not open X display)'
    rb')\n')


def start_x_server():
    """A new Xvfb; returns the process and its display name. Ended at exit."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ['Xvfb', '-displayfd', str(write_end), '-screen', '0', '%dx%dx24' % SCREEN,
         '-nolisten', 'tcp'],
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
    return server, ':' + number.decode().strip()


def start_wayland_compositor(socket='wayland-e2e', in_x=False):
    """A new headless weston, or with `in_x` one drawing into a window of the
    X server on $DISPLAY, which hands the keys xdotool sends there to its
    focused client; returns the process and its runtime folder, where its
    socket `socket` lies. Ended at exit."""
    runtime = tempfile.mkdtemp(prefix='scanner-e2e-runtime-')
    os.chmod(runtime, 0o700)
    backend = ['--backend=x11-backend.so', '--use-pixman'] if in_x else \
        ['--backend=headless-backend.so']
    compositor = subprocess.Popen(
        ['weston'] + backend + ['--socket=' + socket, '--idle-time=0',
                                '--width=%d' % SCREEN[0], '--height=%d' % SCREEN[1]],
        env=dict(os.environ, XDG_RUNTIME_DIR=runtime),
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    atexit.register(lambda: (compositor.kill(), shutil.rmtree(runtime, ignore_errors=True)))
    wait_until(lambda: os.path.exists(os.path.join(runtime, socket)), what='weston to start')
    return compositor, runtime


def start_mutter_wayland(socket='wayland-e2e'):
    """mutter as a headless Wayland compositor, without X, on one virtual
    monitor: unlike weston, it hands out activation tokens. Returns the process
    and its runtime folder, where its socket `socket` lies. Ended at exit."""
    if shutil.which('mutter') is None:
        raise unittest.SkipTest('mutter is not installed')
    runtime = tempfile.mkdtemp(prefix='scanner-e2e-runtime-')
    os.chmod(runtime, 0o700)
    environment = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    environment.pop('DISPLAY', None)
    compositor = subprocess.Popen(
        ['mutter', '--wayland', '--headless', '--no-x11', '--wayland-display', socket,
         '--virtual-monitor', '%dx%d' % SCREEN],
        env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    atexit.register(lambda: (compositor.kill(), shutil.rmtree(runtime, ignore_errors=True)))
    wait_until(lambda: os.path.exists(os.path.join(runtime, socket)), what='mutter to start')
    _give_mutter_a_keyboard()
    return compositor, runtime


_mutter_keyboard = []  # the remote desktop session, kept for the module's run


def _give_mutter_a_keyboard():
    """Headless mutter has no input device, and so gives no window the
    keyboard: a virtual keyboard from its remote desktop service, and one
    Shift tap on it, make it give new windows the keyboard as a desktop does."""
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    service = 'org.gnome.Mutter.RemoteDesktop'

    def proxy(path, interface):
        return Gio.DBusProxy.new_sync(bus, Gio.DBusProxyFlags.NONE, None, service, path, interface)

    def owned():
        return bus.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
                             'NameHasOwner', GLib.Variant('(s)', (service,)), None,
                             Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
    wait_until(owned, what='mutter\'s remote desktop service')
    remote = proxy('/org/gnome/Mutter/RemoteDesktop', service)
    [path] = remote.call_sync('CreateSession', None, Gio.DBusCallFlags.NONE, -1, None).unpack()
    session = proxy(path, service + '.Session')
    session.call_sync('Start', None, Gio.DBusCallFlags.NONE, -1, None)
    shift = 0xffe1
    for pressed in (True, False):
        session.call_sync('NotifyKeyboardKeysym', GLib.Variant('(ub)', (shift, pressed)),
                          Gio.DBusCallFlags.NONE, -1, None)
    _mutter_keyboard.append(session)


def x_output(*command):
    """What an X client command (xprop, xdotool, ...) prints, stripped."""
    return subprocess.run(command, capture_output=True, text=True).stdout.strip()


def focused_window():
    """The X window that has the keyboard focus."""
    return x_output('xdotool', 'getwindowfocus')


# A wrapper that starts the scanner with no standard streams at all, as some
# launchers do.
CLOSE_STREAMS = ['/bin/sh', '-c', 'exec "$@" <&- >&- 2>&-', '-']


def start_window_manager():
    """mutter managing this module's X server; returns its process once it
    manages the screen. Ended at exit, if the caller has not ended it."""
    if shutil.which('mutter') is None:
        raise unittest.SkipTest('mutter is not installed')
    manager = subprocess.Popen(['mutter', '--x11', '--replace', '--sm-disable'],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    atexit.register(manager.kill)
    wait_until(lambda: 'window id' in x_output('xprop', '-root', '_NET_SUPPORTING_WM_CHECK'),
               what='mutter to manage the screen')
    return manager


def _start_x_server():
    _, os.environ['DISPLAY'] = start_x_server()
    os.environ.pop('WAYLAND_DISPLAY', None)
    # The accessibility bus's socket lies in the runtime folder, named after the
    # display's number: modules that run at once in network namespaces of their
    # own have X servers of the same number, and would share one otherwise.
    runtime = tempfile.mkdtemp(prefix='scanner-e2e-runtime-')
    os.chmod(runtime, 0o700)
    atexit.register(shutil.rmtree, runtime, True)
    os.environ['XDG_RUNTIME_DIR'] = runtime


def _start_wayland_compositor():
    _, os.environ['XDG_RUNTIME_DIR'] = start_wayland_compositor()
    os.environ.pop('DISPLAY', None)
    os.environ['WAYLAND_DISPLAY'] = 'wayland-e2e'


def _start_mutter_wayland():
    _, os.environ['XDG_RUNTIME_DIR'] = start_mutter_wayland()
    os.environ.pop('DISPLAY', None)
    os.environ['WAYLAND_DISPLAY'] = 'wayland-e2e'


def _start_wayland_compositor_in_x():
    """weston in its own X server: xdotool's keys reach the Wayland program
    weston gives the keyboard to. GTK programs started from here use Wayland."""
    _start_x_server()
    _, os.environ['XDG_RUNTIME_DIR'] = start_wayland_compositor(in_x=True)
    os.environ['WAYLAND_DISPLAY'] = 'wayland-e2e'
    os.environ['GDK_BACKEND'] = 'wayland'


def _start_display():
    """An X server, or with E2E_DISPLAY_SERVER=wayland a Wayland compositor
    (=wayland-in-x: one that takes xdotool's keys; =wayland-mutter: mutter,
    headless, instead of weston)."""
    if os.environ.get('E2E_DISPLAY_SERVER') == 'wayland':
        _start_wayland_compositor()
    elif os.environ.get('E2E_DISPLAY_SERVER') == 'wayland-mutter':
        _start_mutter_wayland()
    elif os.environ.get('E2E_DISPLAY_SERVER') == 'wayland-in-x':
        _start_wayland_compositor_in_x()
    else:
        _start_x_server()
    # Services the session bus starts (the accessibility bus) see the display too.
    subprocess.run(['dbus-update-activation-environment', 'DISPLAY', 'WAYLAND_DISPLAY',
                    'XDG_RUNTIME_DIR'], check=True)


def _require_free_port():
    """The tests bind the sync port: fails at once, naming the holder, when
    something else on this machine's network has it."""
    if not port_is_free():
        raise RuntimeError(
            'UDP port %d is held by %s; the end-to-end tests need it free. As root, '
            'tests/e2e/run.sh gives each module a network namespace of its own.'
            % (SYNC_PORT, port_holder()))


_require_free_port()
_start_display()
import pyatspi  # noqa: E402  (needs the display and bus above)

# Start the accessibility bus and registry before any scanner does: a program
# that starts while they are still coming up may never be listed.
pyatspi.Registry.getDesktop(0).childCount


def is_enabled(accessible):
    """Whether a control takes keys and clicks (a question's Yes does not at first)."""
    return accessible.getState().contains(pyatspi.STATE_SENSITIVE)


def blueness(extents, window=None):
    """How much bluer than red the screen, or X window `window` (in its own
    coordinates), is drawn inside `extents` (x, y, width, height), on average.
    Read through GDK, which reaches this module's X server even where another
    X server of the same number holds the display's socket file."""
    import gi
    gi.require_version('Gdk', '3.0')
    gi.require_version('GdkX11', '3.0')
    from gi.repository import Gdk, GdkX11
    display = Gdk.Display.open(os.environ['DISPLAY'])
    try:
        drawable = (GdkX11.X11Window.foreign_new_for_display(display, int(window)) if window
                    else display.get_default_screen().get_root_window())
        pixbuf = Gdk.pixbuf_get_from_window(drawable, *extents)
        pixels, stride, step = pixbuf.get_pixels(), pixbuf.get_rowstride(), pixbuf.get_n_channels()
        width, height = pixbuf.get_width(), pixbuf.get_height()
        total = sum(pixels[row * stride + column * step + 2] - pixels[row * stride + column * step]
                    for row in range(height) for column in range(width))
        return total / (width * height)
    finally:
        display.close()


class Box:
    """One of the scanner's windows as the accessibility tree shows it."""

    def __init__(self, accessible):
        self.accessible = accessible
        self.role = accessible.getRoleName()
        self.title = accessible.name
        # Children are read by their index, so a walk while the program adds
        # a line may see a control twice or miss one: read until two walks agree.
        last = [None]

        def steady():
            nodes = list(self._walk(accessible))
            seen = [(role, node.name) for role, node in nodes]
            same, last[0] = seen == last[0], seen
            return nodes if same else None
        nodes = wait_until(steady, what='the tree of box %r to hold still' % self.title)
        self.label_nodes = [node for role, node in nodes if role == pyatspi.ROLE_LABEL]
        self.buttons = [node for role, node in nodes if role == pyatspi.ROLE_PUSH_BUTTON]
        self.progress_bar_nodes = [node for role, node in nodes
                                   if role == pyatspi.ROLE_PROGRESS_BAR]

    @staticmethod
    def _walk(node):
        """(role, accessible) of every node under `node`, in tree order."""
        for child in node:
            if child is None:
                continue
            yield child.getRole(), child
            yield from Box._walk(child)

    @property
    def labels(self):
        return [node.name for node in self.label_nodes]

    @property
    def progress_bars(self):
        return len(self.progress_bar_nodes)

    @property
    def button_names(self):
        return [b.name for b in self.buttons]

    def extents(self, accessible=None):
        e = (accessible or self.accessible).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (e.x, e.y, e.width, e.height)

    def wait_settled(self):
        """Waits until the box has its final size and place: a box whose text
        wraps may be laid out more than once after it is first shown."""
        last = [None]

        def unchanged():
            now = self.extents()
            same, last[0] = now == last[0], now
            time.sleep(0.15)
            return same
        wait_until(unchanged, what='the box to settle')
        return self

    def wait_enabled(self, name):
        """Button `name`, once it takes keys and clicks (a question's Yes does
        not at first)."""
        [button] = [b for b in self.buttons if b.name == name]
        wait_until(lambda: is_enabled(button), what='%s to take keys and clicks' % name)
        return button

    def click(self, name):
        """Clicks button `name` as a user would: once it takes clicks."""
        button = self.wait_enabled(name)
        action = button.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == 'click':
                action.doAction(i)
                return
        raise AssertionError('no click action on ' + name)


class OtherProgram:
    """A window of another program, and the lines of text it received. Under
    Wayland the compositor gives it the keyboard as it appears; there is no X
    window to click then."""

    def __init__(self):
        self.process = subprocess.Popen(['/usr/bin/python3', os.path.join(HERE, 'other_program.py')],
                                        stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.assert_line('shown')
        self.window = None
        if 'WAYLAND_DISPLAY' not in os.environ:
            self.window = wait_until(lambda: x_output('xdotool', 'search', '--onlyvisible', '--pid',
                                                      str(self.process.pid)).split(),
                                     what='the other program\'s window')[-1]

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())

    def assert_line(self, expected):
        line = self.lines.get(timeout=PATIENCE)
        assert line == expected, (line, expected)

    def click(self):
        """The user clicks into the program's text entry (X only)."""
        subprocess.run(['xdotool', 'mousemove', '--window', self.window, '40', '20', 'click', '1'],
                       check=True)
        wait_until(lambda: focused_window() == self.window, what='the other program to take the focus')

    def stop(self):
        self.process.kill()
        self.process.wait()


class Scanner:
    """The built program, started with a recording stand-in for the URL opener."""

    def __init__(self, opener=True, env=None, display=True, wrapper=(), program=SCANNER,
                 **popen):
        self.dir = tempfile.mkdtemp(prefix='scanner-e2e-')
        self.bin = os.path.join(self.dir, 'bin')
        os.mkdir(self.bin)
        self.record = os.path.join(self.dir, 'opener.json')
        if opener:
            shutil.copy(os.path.join(HERE, 'opener_standin.py'),
                        os.path.join(self.bin, 'xdg-open'))
        environment = dict(os.environ)
        # Only the stand-in's folder: no real opener can be found.
        environment['PATH'] = self.bin
        environment['OPENER_RECORD'] = self.record
        if not display:
            environment.pop('DISPLAY', None)
            environment.pop('WAYLAND_DISPLAY', None)
        for name, value in (env or {}).items():
            if value is None:
                environment.pop(name, None)  # None: not set for the scanner
            else:
                environment[name] = value
        self.environment = environment  # as the scanner is started with it
        self.stderr_path = os.path.join(self.dir, 'stderr')
        self.started = time.monotonic()
        command = [program]
        # A wrapper runs the scanner in its own setting; it must exec it, so
        # that the process is the scanner's.
        command = list(wrapper) + command
        with open(self.stderr_path, 'wb') as err:
            self.process = subprocess.Popen(command, env=environment, stdin=subprocess.DEVNULL,
                                            stdout=err, stderr=err, **popen)

    # ---- the boxes

    def _app(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == APPLICATION_NAME:
                try:
                    if app.get_process_id() == self.process.pid:
                        return app
                except Exception:
                    pass
        return None

    def boxes(self):
        """The scanner's windows now on screen."""
        app = self._app()
        if app is None:
            return []
        found = []
        for window in app:
            try:
                if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
                    found.append(Box(window))
            except Exception:
                pass  # a window that went away meanwhile
        return found

    def wait_for_box(self, has_label=None):
        """The single box on screen whose labels include one containing `has_label`."""
        def single():
            boxes = self.boxes()
            if len(boxes) != 1:
                return None
            box = boxes[0]
            try:
                labels = box.labels
            except Exception:
                return None  # a label that went away meanwhile: the box is still being built or torn down
            if has_label is None or any(has_label in label for label in labels):
                return box
            return None
        return wait_until(single, what='a box with %r' % has_label, describe=self.describe)

    def describe(self):
        """What the scanner shows now: whether it runs, its boxes and their
        labels, and what it wrote to standard error."""
        try:
            boxes = [(box.title, box.labels) for box in self.boxes()]
        except Exception as error:  # the tree changed while it was read
            boxes = 'unreadable (%s)' % error
        state = 'running' if self.process.poll() is None else 'ended with %s' % self.process.returncode
        if self._app() is None:
            listed = [app.name for app in pyatspi.Registry.getDesktop(0) if app is not None]
            boxes = 'none: the accessibility registry lists only %r' % listed
        return 'the scanner is %s, its boxes: %r, its standard error: %r' % (
            state, boxes, self.stderr[-500:])

    def wait_for_progress(self):
        return self.wait_for_box('Scanning for Halcyonix...')

    def wait_for_question(self):
        return self.wait_for_box('Discovered instance')

    # ---- the keyboard

    def windows(self, title=None):
        """The X windows of the scanner's that are on screen; with `title`, only
        those with that title."""
        by_title = ['--name', '^%s$' % title] if title is not None else []
        return x_output('xdotool', 'search', '--onlyvisible', '--pid', str(self.process.pid),
                        *by_title).split()

    def press(self, key):
        """Presses `key` in the scanner's newest window on screen, as a user
        would: once its buttons take keys."""
        window = wait_until(self.windows, what='a mapped window')[-1]
        if focused_window() != window:
            subprocess.run(['xdotool', 'windowfocus', '--sync', window], check=True)
            time.sleep(0.2)  # the box hears of its focus, and holds its Yes again
        wait_until(lambda: all(is_enabled(b) for box in self.boxes() for b in box.buttons),
                   what='the buttons to take keys', describe=self.describe)
        subprocess.run(['xdotool', 'key', '--clearmodifiers', key], check=True)

    # ---- the end

    def wait_exit(self, timeout=None):
        return wait_exit(self.process, self.describe, timeout)

    @property
    def stderr(self):
        """What the program wrote to standard error, without the toolkit's
        warnings that the test's own setting causes (see SETTING_WARNINGS)."""
        with open(self.stderr_path, 'rb') as f:
            return SETTING_WARNINGS.sub(b'', f.read())

    def opener_record(self):
        wait_until(lambda: os.path.exists(self.record), what='the URL opener to start',
                   describe=self.describe)
        with open(self.record) as f:
            return json.load(f)

    def cpu_seconds(self):
        """CPU time its threads have used so far, to the nanosecond as the
        scheduler counts it (clock ticks are too coarse to compare short spans)."""
        total = 0.0
        for task in os.listdir('/proc/%d/task' % self.process.pid):
            try:
                with open('/proc/%d/task/%s/schedstat' % (self.process.pid, task)) as f:
                    total += int(f.read().split()[0]) / 1e9
            except OSError:
                pass  # a thread that ended meanwhile
        return total

    def assert_opener_environment(self, token_variable, token_expected):
        """The opener got the scanner's environment unchanged, but for the
        desktop's activation token in `token_variable`: set and not empty when
        `token_expected`, else not set. GDK takes the startup ID meant for the
        scanner itself out of its environment."""
        got = dict(self.opener_record()['env'])
        token = got.pop(token_variable, None)
        if token_expected:
            assert token, 'no activation token in %s for the opener' % token_variable
        else:
            assert token is None, 'an activation token where the desktop gives none: %r' % token
        started_with = {name: value for name, value in self.environment.items()
                        if name != token_variable and name != 'DESKTOP_STARTUP_ID'}
        assert got == started_with, 'the opener\'s environment differs: %r' % sorted(
            set(got.items()) ^ set(started_with.items()))

    def opener_started(self):
        return os.path.exists(self.record)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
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
        self.assert_nothing_left(scanner)

    def assert_nothing_left(self, scanner):
        """The sync port is free and no window of the scanner remains."""
        wait_until(port_is_free, what='port 38733 to be free')
        self.assertEqual(scanner.windows(), [])


class Driver:
    """Plays the shared scenarios (scenarios.py) on the GTK program."""

    SYSTEM = 'posix'
    SETTLE = 0.3
    # No close button: the tests run without a window manager.
    ANSWERS = {'progress': {'Escape', 'click Cancel'},
               'question': {'Return', 'Escape', 'click Yes', 'click No'},
               'error': {'Return', 'Escape'}}
    OPENERS = {True, False, 'fails'}

    def __init__(self, test):
        self.test = test
        self.scanner = self.box = None

    def start(self, scenario):
        if scenario.opener == 'fails':
            self.scanner = self.test.start(env={'OPENER_EXIT': '3'})
        else:
            self.scanner = self.test.start(opener=scenario.opener)

    def wait_for_progress(self):
        self.box = self.scanner.wait_for_progress()

    def progress_box_shown(self):
        return any('Scanning for Halcyonix...' in box.labels for box in self.scanner.boxes())

    def _shown(self, box, start):
        """The box as Shown: its message is the label that begins with
        `start`, its headline the label before it, if any."""
        labels = [label for label in box.labels if label]
        at = next(i for i, label in enumerate(labels) if visible(label).startswith(start))
        return Shown(labels[at - 1] if at > 0 else None, labels[at], box.button_names)

    def wait_for_question(self):
        self.box = self.scanner.wait_for_question()
        return self._shown(self.box, 'Discovered instance')

    def wait_for_error(self, start):
        self.box = self.scanner.wait_for_box(start)
        return self._shown(self.box, start)

    def answer(self, how):
        if how.startswith('click '):
            self.box.click(how[len('click '):])
        else:
            self.scanner.press(how)

    def assert_ended_quietly(self):
        self.test.assert_ended_quietly(self.scanner)

    def opened(self):
        return opened_urls(self.scanner.record)
