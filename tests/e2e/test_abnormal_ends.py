"""Runs pushed to the limits a real machine can reach: every end is status 0,
or status 2 with the fatal stop's report, and nothing stays behind."""

import os
import resource
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest

from harness import (CLOSE_STREAMS, PATIENCE, SCANNER, SYNC_PORT, ScannerTest, port_is_free,
                     send_datagram, start_x_server, wait_until)
from sync_traffic import process_running

FATAL = b'halcyonix-scanner: fatal: '
IS_ROOT = os.geteuid() == 0
MIB = 1024 * 1024
# The least address space the program starts its boxes in; below it, the
# fatal stop comes before the toolkit starts.
LEAST_ADDRESS_SPACE_MIB = 768
# The fewest descriptors the program runs with (dialogs::leastDescriptors).
LEAST_DESCRIPTORS = 64
# A user ID of the test's own, with no other process, for the thread limit:
# it counts every thread of the user, and root is exempt from it.
LIMITED_UID = 61000 + os.getpid() % 4000
# A sanitizer's runtime needs descriptors and threads of its own: under one,
# the limits measure the sanitizer, not the program.
with open(os.environ['SCANNER_BIN'], 'rb') as program:
    SANITIZED = any(name in program.read() for name in (b'__asan_init', b'__tsan_init'))


def with_limit(limit, value):
    """A preexec function that lowers `limit` to `value` in the child."""
    def lower():
        resource.setrlimit(limit, (value, value))
    return lower


class AbnormalEnds(ScannerTest):

    def private_folder(self, owner=None):
        folder = tempfile.mkdtemp(prefix='scanner-e2e-private-')
        if owner is not None:
            os.chown(folder, owner, owner)
        self.addCleanup(shutil.rmtree, folder, True)
        return folder

    def assert_status_0_or_fatal_stop(self, scanner, status):
        self.assertIn(status, (0, 2), scanner.stderr)
        if status == 2:
            self.assertTrue(scanner.stderr.startswith(FATAL), scanner.stderr)

    def run_to_an_end(self, scanner):
        """Waits until the run ends by itself or shows its progress box, which
        is then cancelled; returns the exit status."""
        def ended_or_shown():
            return scanner.process.poll() is not None or scanner.windows()
        wait_until(ended_or_shown, what='the run to end or show a box', describe=scanner.describe)
        if scanner.process.poll() is None:
            scanner.press('Escape')
        return scanner.wait_exit()

    @unittest.skipIf(SANITIZED, 'the limits would measure the sanitizer')
    def test_process_limits_end_with_status_0_or_the_fatal_stop(self):
        # From 4: with 3, the dynamic loader cannot load the libraries.
        cases = [('descriptors', resource.RLIMIT_NOFILE, n) for n in range(4, 17)]
        if IS_ROOT:
            cases += [('threads', resource.RLIMIT_NPROC, n) for n in range(1, 9)]
        for kind, limit, value in cases:
            with self.subTest(kind=kind, limit=value):
                popen = {'preexec_fn': with_limit(limit, value)}
                env = {}
                if limit == resource.RLIMIT_NPROC:
                    home = self.private_folder(LIMITED_UID)
                    popen.update(user=LIMITED_UID, group=LIMITED_UID, extra_groups=[])
                    env = {'HOME': home, 'XDG_RUNTIME_DIR': home}
                    # A copy the user can reach, wherever the build is (a
                    # checkout under /root or a private home is not).
                    popen['program'] = shutil.copy(SCANNER, home)
                with self.scanner_for_subtest(env=env, **popen) as scanner:
                    self.assert_status_0_or_fatal_stop(scanner, self.run_to_an_end(scanner))
                wait_until(port_is_free, what='port 38733 to be free')

    @unittest.skipIf(SANITIZED, 'the limits would measure the sanitizer')
    def test_few_descriptors_or_a_small_stack_open_the_page_or_stop_with_a_message(self):
        # (what, limit, soft, hard); the scanner raises a soft limit as far
        # as the hard one allows.
        nofile, stack, unlimited = resource.RLIMIT_NOFILE, resource.RLIMIT_STACK, resource.RLIM_INFINITY
        cases = [('descriptors', nofile, n, n) for n in (12, 16, 20, 24, 32, 40, 64)]
        cases += [('descriptors, a high hard limit', nofile, n, 4096) for n in (12, 16)]
        # From 24 KiB: with 16, the dynamic loader itself overflows on some
        # starts (1 in 15 under mutter), mapping the libraries before the
        # program runs.
        cases += [('stack KiB', stack, k * 1024, unlimited) for k in (24, 32, 64, 96, 128)]
        for kind, limit, soft, hard in cases:
            with self.subTest(kind=kind, soft=soft if limit == nofile else soft // 1024):
                def lower():
                    resource.setrlimit(limit, (soft, hard))
                with self.scanner_for_subtest(preexec_fn=lower) as scanner:
                    wait_until(lambda: scanner.process.poll() is not None or scanner.boxes(),
                               what='the run to end or show a box', describe=scanner.describe)
                    if scanner.process.poll() is not None:
                        self.assertEqual(scanner.wait_exit(), 2, scanner.stderr)
                        self.assertEqual(scanner.stderr, FATAL + b'too few file descriptors: at most %d '
                                         b'may be open (ulimit -Hn); the boxes need at least %d\n'
                                         % (soft, LEAST_DESCRIPTORS))
                        continue
                    scanner.wait_for_progress()
                    send_datagram(b'LN=Lab 3', source='127.0.0.5')
                    scanner.wait_for_question().click('Yes')
                    self.assertEqual(scanner.wait_exit(), 0, scanner.stderr)
                    self.assertEqual(scanner.opener_record()['args'], ['http://127.0.0.5'])
                wait_until(port_is_free, what='port 38733 to be free')

    @unittest.skipIf(SANITIZED, 'the limits would measure the sanitizer')
    def test_yes_when_descriptors_run_out_opens_the_page_or_says_why(self):
        # The limit lowered under the running program, as the question
        # shows, to its highest descriptor and a few more: Yes opens the page,
        # or an error box or the fatal stop says why; never a silent end.
        for spare in (0, 1, 2, 3, 4, 6, 8):
            with self.subTest(spare=spare), self.scanner_for_subtest() as scanner:
                scanner.wait_for_progress()
                send_datagram(b'LN=Lab 3', source='127.0.0.5')
                question = scanner.wait_for_question()
                question.wait_enabled('Yes')
                pid = scanner.process.pid
                highest = max(int(fd) for fd in os.listdir('/proc/%d/fd' % pid))
                _, hard = resource.prlimit(pid, resource.RLIMIT_NOFILE)
                resource.prlimit(pid, resource.RLIMIT_NOFILE, (highest + 1 + spare, hard))
                question.click('Yes')

                def outcome():
                    if scanner.process.poll() is not None:
                        return 'ended'
                    try:
                        if any(l.startswith('Error opening browser: ') for b in scanner.boxes()
                               for l in b.labels):
                            return 'error box'
                    except Exception:
                        pass  # a box that went away meanwhile
                    return None
                seen = wait_until(outcome, what='the run to end or say why',
                                  describe=scanner.describe)
                if seen == 'error box':
                    scanner.press('Return')
                status = scanner.wait_exit()
                self.assert_status_0_or_fatal_stop(scanner, status)
                if status == 0 and seen == 'ended':
                    self.assertTrue(scanner.opener_started(), 'a silent end: ' + scanner.describe())

    @unittest.skipIf(SANITIZED, 'the limits would measure the sanitizer')
    def test_every_fatal_stop_names_the_step_that_failed(self):
        # Too little data space for the threads' stacks.
        for mib in (12, 16, 20, 24):
            with self.subTest(data_mib=mib), self.scanner_for_subtest(
                    preexec_fn=with_limit(resource.RLIMIT_DATA, mib * MIB)) as scanner:
                status = self.run_to_an_end(scanner)
                self.assert_status_0_or_fatal_stop(scanner, status)
                if status == 2:
                    self.assertRegex(scanner.stderr, rb'^halcyonix-scanner: fatal: [^:\n]+: .+\n$')

    @unittest.skipIf(SANITIZED, 'the limits would measure the sanitizer')
    def test_too_little_address_space_is_the_fatal_stop_before_any_box(self):
        # From 48 MiB: with less, the dynamic loader cannot map the libraries.
        for mib in (48, 160, 400, LEAST_ADDRESS_SPACE_MIB - 1):
            with self.subTest(address_space_mib=mib):
                limit = with_limit(resource.RLIMIT_AS, mib * MIB)
                with self.scanner_for_subtest(preexec_fn=limit) as scanner:
                    self.assertEqual(scanner.wait_exit(), 2, scanner.stderr)
                    self.assertEqual(
                        scanner.stderr,
                        FATAL + b'the address space is limited to %d MiB (ulimit -v); the boxes '
                        b'need at least %d MiB\n' % (mib, LEAST_ADDRESS_SPACE_MIB))
                    self.assertTrue(port_is_free())
        for mib in (LEAST_ADDRESS_SPACE_MIB, LEAST_ADDRESS_SPACE_MIB + 64):
            with self.subTest(address_space_mib=mib):
                limit = with_limit(resource.RLIMIT_AS, mib * MIB)
                with self.scanner_for_subtest(preexec_fn=limit) as scanner:
                    scanner.wait_for_progress()
                    send_datagram(b'LN=Lab 3\n')
                    scanner.wait_for_question().click('No')
                    self.assert_ended_quietly(scanner)

    def test_a_request_to_end_is_a_cancel_at_every_stage(self):
        runtime = self.private_folder()
        stages = ('the progress box', 'the question', 'the socket error box')
        requests = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
        for stage in stages:
            for request in requests:
                with self.subTest(stage=stage, request=request.name), \
                        socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as holder:
                    if stage == 'the socket error box':
                        holder.bind(('127.0.0.1', SYNC_PORT))
                    with self.scanner_for_subtest(env={'XDG_RUNTIME_DIR': runtime}) as scanner:
                        if stage == 'the progress box':
                            scanner.wait_for_progress()
                        elif stage == 'the question':
                            scanner.wait_for_progress()
                            send_datagram(b'LN=Lab 3\n')
                            scanner.wait_for_question()
                        else:
                            scanner.wait_for_box('Failed to create sync UDP listener: ')
                        scanner.process.send_signal(request)
                        self.assertEqual(scanner.wait_exit(), 0)
                        self.assertEqual(scanner.stderr, b'')
                        # No accessibility socket file (at-spi2-socket-<pid>) stays behind.
                        self.assertEqual(os.listdir(runtime), [])
                        self.assertEqual(scanner.windows(), [])
                        self.assertFalse(scanner.opener_started())

    def test_no_process_started_under_the_scanner_has_end_requests_blocked(self):
        # Without a session bus, as over ssh -X or in a bare X session, GTK
        # starts one (dbus-launch, dbus-daemon) and the accessibility bus's
        # helpers: they run on after the scanner, so they must take requests.
        # On an X server of its own: the helpers announce their buses on the
        # server's root window, where the other tests' programs would find them.
        server, display = start_x_server()
        self.addCleanup(server.kill)
        runtime = self.private_folder()
        scanner = self.start(env={'DBUS_SESSION_BUS_ADDRESS': None, 'XDG_RUNTIME_DIR': runtime,
                                  'DISPLAY': display})

        def started_under_it():
            # What they inherited from the scanner marks them: its opener record's path.
            marker = ('OPENER_RECORD=' + scanner.record).encode()
            found = {}
            for pid in filter(str.isdigit, os.listdir('/proc')):
                try:
                    with open('/proc/%s/environ' % pid, 'rb') as f:
                        if marker not in f.read().split(b'\0'):
                            continue
                    with open('/proc/%s/status' % pid) as f:
                        status = dict(line.split(':\t', 1) for line in f if ':\t' in line)
                except OSError:
                    continue  # ended meanwhile, or not ours to read
                if int(pid) != scanner.process.pid:
                    found[int(pid)] = (status['Name'].strip(), int(status['SigBlk'], 16))
            return found
        # The accessibility registry is the last of the chain to start.
        helpers = wait_until(
            lambda: (lambda found: found if any(name.startswith('at-spi2-registr')
                                                for name, _ in found.values()) else None)(
                started_under_it()),
            what='the helpers started under the scanner, the accessibility registry last',
            describe=lambda: 'only %r; %s' % (started_under_it(), scanner.describe()))
        for pid in helpers:
            self.addCleanup(lambda pid=pid: process_running(pid) and os.kill(pid, signal.SIGKILL))
        requests = (1 << (signal.SIGHUP - 1)) | (1 << (signal.SIGINT - 1)) | (1 << (signal.SIGTERM - 1))

        def blocking():
            return {pid: name for pid, (name, blocked) in started_under_it().items()
                    if pid in helpers and blocked & requests}
        # A helper was seen with every signal blocked for a moment as it
        # started; a mask inherited from the scanner would stay.
        wait_until(lambda: not blocking(), what='every helper to take end requests',
                   describe=lambda: 'still blocked: %r of %r' % (blocking(), helpers))
        scanner.process.send_signal(signal.SIGTERM)
        self.assertEqual(scanner.wait_exit(), 0)

    @unittest.skipUnless(IS_ROOT, 'an empty /dev needs a mount namespace (root)')
    def test_without_a_null_device(self):
        empty_dev = ['/usr/bin/unshare', '--mount', '--', '/bin/sh', '-c',
                     '/usr/bin/mount -t tmpfs none /dev && exec "$@"', '-']
        with self.subTest('a closed standard stream cannot be filled: the fatal stop'):
            close_input = ['/bin/sh', '-c', 'exec "$@" <&-', '-']
            with self.scanner_for_subtest(wrapper=empty_dev + close_input) as scanner:
                self.assertEqual(scanner.wait_exit(), 2)
                self.assertTrue(scanner.stderr.startswith(FATAL), scanner.stderr)
                self.assertIn(b'standard input', scanner.stderr)
                self.assertIn(b'null device', scanner.stderr)
                self.assertTrue(port_is_free())
        with self.subTest('all streams closed: the fatal stop, its report nowhere'):
            with self.scanner_for_subtest(wrapper=empty_dev + CLOSE_STREAMS) as scanner:
                self.assertEqual(scanner.wait_exit(), 2)
                self.assertTrue(port_is_free())
        with self.subTest('the opener cannot get the null device: the error box names it'):
            with self.scanner_for_subtest(wrapper=empty_dev) as scanner:
                scanner.wait_for_progress()
                send_datagram(b'LN=Lab 3\n')
                scanner.wait_for_question().click('Yes')
                box = scanner.wait_for_box('Error opening browser')
                text = ' '.join(box.labels)
                self.assertIn('/dev/null', text)
                self.assertNotIn('xdg-open', text)
                box.click(box.button_names[0])
                self.assertEqual(scanner.wait_exit(), 0)
                self.assertFalse(scanner.opener_started())

    def test_a_display_that_never_answers_ends_in_the_fatal_stop_naming_it(self):
        # An "X server" on loopback that accepts connections and says nothing.
        server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.addCleanup(server.close)
        for number in range(90, 200):
            try:
                server.bind(('127.0.0.1', 6000 + number))
                break
            except OSError:
                continue
        server.listen()
        held = []
        self.addCleanup(lambda: [connection.close() for connection in held])

        def accept():
            try:
                while True:
                    held.append(server.accept()[0])
            except OSError:
                return  # closed at the end of the test
        threading.Thread(target=accept, daemon=True).start()
        display = '127.0.0.1:%d' % number
        started = time.monotonic()
        scanner = self.start(env={'DISPLAY': display, 'WAYLAND_DISPLAY': None,
                                  'GDK_BACKEND': 'x11'})
        self.assertEqual(scanner.wait_exit(3 * PATIENCE), 2)
        self.assertLess(time.monotonic() - started, 40)
        self.assertTrue(scanner.stderr.startswith(FATAL), scanner.stderr)
        self.assertIn(b'did not answer', scanner.stderr)
        self.assertIn(display.encode(), scanner.stderr)
        self.assertTrue(held, 'the scanner never connected')
        self.assertTrue(port_is_free())

    def test_the_report_names_the_backends_that_were_tried(self):
        runtime = self.private_folder()  # no Wayland socket in it
        cases = [
            ('wayland', [b'Wayland display wayland-0'], [b'X display']),
            ('bogus', [b"'bogus'", b'GDK_BACKEND'], [b'X display', b'Wayland display']),
        ]
        for backend, named, not_named in cases:
            with self.subTest(GDK_BACKEND=backend):
                with self.scanner_for_subtest(env={'GDK_BACKEND': backend, 'WAYLAND_DISPLAY': None,
                                                   'XDG_RUNTIME_DIR': runtime}) as scanner:
                    self.assertEqual(scanner.wait_exit(), 2)
                    self.assertTrue(scanner.stderr.startswith(FATAL), scanner.stderr)
                    for text in named:
                        self.assertIn(text, scanner.stderr)
                    for text in not_named:
                        self.assertNotIn(text, scanner.stderr)

    def test_a_run_read_through_accessibility_leaves_the_runtime_folder_as_it_was(self):
        runtime = self.private_folder()
        with open(os.path.join(runtime, 'before'), 'w'):
            pass
        for way_out in ('Cancel', 'No', 'Yes'):
            with self.subTest(way_out=way_out):
                with self.scanner_for_subtest(env={'XDG_RUNTIME_DIR': runtime}) as scanner:
                    box = scanner.wait_for_progress()
                    if way_out == 'Cancel':
                        box.click('Cancel')
                    else:
                        send_datagram(b'LN=Lab 3\n')
                        scanner.wait_for_question().click(way_out)
                    self.assertEqual(scanner.wait_exit(), 0)
                    self.assertEqual(os.listdir(runtime), ['before'])


if __name__ == '__main__':
    unittest.main()
