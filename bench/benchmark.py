#!/usr/bin/python3
"""Measures the scanner side by side with the dialog-tool baseline, in
alternating runs on one X server and session bus of the benchmark's own:

  start to first box     process start to the progress box's window mapped
  broadcast to question  datagram sent to the question box's window mapped
  waiting CPU            CPU time of the whole process tree over 3 s of
                         scanning, and of the scanner's own threads
  peak memory            the largest resident size of the process tree

Window maps are seen as X MapNotify events on the root window. Prints a
Markdown report with medians and the ratio scanner/baseline for each figure.
Run it under dbus-run-session (see the README). Sends only to 127.0.0.1."""

import argparse
import datetime
import os
import select
import signal
import socket
import statistics
import subprocess
import sys
import threading
import time

from Xlib import X, display

HERE = os.path.dirname(os.path.abspath(__file__))
PORT = 38733
WAIT_SECONDS = 3.0
PAGE = os.sysconf('SC_PAGE_SIZE')


def start_x_server():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(['Xvfb', '-displayfd', str(write_end), '-screen', '0',
                               '1280x800x24', '-nolisten', 'tcp'], pass_fds=[write_end],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b''
    while not number.endswith(b'\n'):
        chunk = os.read(read_end, 16)
        if not chunk:
            sys.exit('Xvfb did not start')
        number += chunk
    os.environ['DISPLAY'] = ':' + number.decode().strip()
    subprocess.run(['dbus-update-activation-environment', 'DISPLAY'], check=False)
    return server


class MapWatcher:
    """Reports top-level windows being mapped, as the X server sees it."""

    def __init__(self):
        self.display = display.Display()
        self.display.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()

    def drain(self):
        while self.display.pending_events():
            self.display.next_event()

    def next_map(self, timeout=30.0):
        """Blocks until a new top-level window is mapped; returns the time."""
        deadline = time.monotonic() + timeout
        while True:
            while self.display.pending_events():
                event = self.display.next_event()
                if event.type == X.MapNotify and not event.override:
                    return time.monotonic()
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError('no window was mapped')
            select.select([self.display.fileno()], [], [], left)


def tree(pid):
    """The pids of `pid` and all its descendants."""
    children = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open('/proc/%s/stat' % entry) as f:
                    ppid = int(f.read().rsplit(')', 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except OSError:
                pass
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def thread_ticks(pid):
    """{(tid, name): CPU seconds} for every thread of `pid`, to the
    nanosecond as the scheduler counts it (clock ticks are too coarse)."""
    result = {}
    try:
        tasks = os.listdir('/proc/%d/task' % pid)
    except OSError:
        return result
    for tid in tasks:
        try:
            with open('/proc/%d/task/%s/comm' % (pid, tid)) as f:
                name = f.read().strip()
            with open('/proc/%d/task/%s/schedstat' % (pid, tid)) as f:
                on_cpu_ns = int(f.read().split()[0])
        except OSError:
            continue
        result[(int(tid), name)] = on_cpu_ns / 1e9
    return result


def tree_cpu(pid):
    return sum(sum(thread_ticks(p).values()) for p in tree(pid))


def tree_rss(pid):
    total = 0
    for p in tree(pid):
        try:
            with open('/proc/%d/statm' % p) as f:
                total += int(f.read().split()[1]) * PAGE
        except OSError:
            pass
    return total


class PeakMemory(threading.Thread):
    """Samples the tree's resident size every 10 ms while the run lasts."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid, self.peak, self.stopped = pid, 0, threading.Event()
        self.start()

    def run(self):
        while not self.stopped.wait(0.01):
            self.peak = max(self.peak, tree_rss(self.pid))

    def stop(self):
        self.stopped.set()
        self.join()
        return self.peak


def kill_tree(pid):
    for p in reversed(tree(pid)):
        try:
            os.kill(p, signal.SIGKILL)
        except OSError:
            pass


def wait_port_free():
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            try:
                s.bind(('0.0.0.0', PORT))
                return
            except OSError:
                time.sleep(0.05)
    sys.exit('port %d stays busy' % PORT)


def run_once(command, watcher):
    wait_port_free()
    watcher.drain()
    started = time.monotonic()
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    memory = PeakMemory(process.pid)
    try:
        first_box = watcher.next_map() - started
        time.sleep(0.5)  # let the box settle before measuring the wait
        cpu_before = tree_cpu(process.pid)
        threads_before = thread_ticks(process.pid)
        time.sleep(WAIT_SECONDS)
        waiting_cpu = tree_cpu(process.pid) - cpu_before
        threads_after = thread_ticks(process.pid)
        per_thread = {key: threads_after[key] - threads_before.get(key, 0.0)
                      for key in threads_after}

        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            sent = time.monotonic()
            s.sendto(b'LN=Benchmark\n', ('127.0.0.1', PORT))
        to_question = watcher.next_map() - sent
        time.sleep(0.2)
    finally:
        peak = memory.stop()
        kill_tree(process.pid)
        process.wait()
    return {'first_box': first_box, 'to_question': to_question, 'waiting_cpu': waiting_cpu,
            'peak_rss': peak, 'threads': per_thread, 'pid': process.pid}


def scanner_threads(run):
    """CPU seconds of the scan flow's thread (the main one) and the listener's."""
    flow = sum(v for (tid, _), v in run['threads'].items() if tid == run['pid'])
    listener = sum(v for (_, name), v in run['threads'].items() if name == 'listener')
    return flow, listener


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--scanner', required=True, help='the built halcyonix-scanner')
    parser.add_argument('--runs', type=int, default=5)
    args = parser.parse_args()

    server = start_x_server()
    try:
        watcher = MapWatcher()
        programs = {'scanner': [os.path.abspath(args.scanner)],
                    'baseline': ['/usr/bin/python3', os.path.join(HERE, 'dialog_tool_scanner.py')]}
        results = {name: [] for name in programs}
        for _ in range(args.runs):
            for name, command in programs.items():
                results[name].append(run_once(command, watcher))
    finally:
        server.kill()

    def median(name, key):
        return statistics.median(r[key] for r in results[name])

    rows = [('start to first box', 'first_box', lambda v: '%.1f ms' % (v * 1000)),
            ('broadcast to question', 'to_question', lambda v: '%.1f ms' % (v * 1000)),
            ('CPU over %.0f s of waiting' % WAIT_SECONDS, 'waiting_cpu',
             lambda v: '%.3f s' % v),
            ('peak resident size', 'peak_rss', lambda v: '%.1f MiB' % (v / 2**20))]
    print('Measured %s on %d cores, %d runs of each, alternating; medians.\n'
          % (datetime.date.today().isoformat(), os.cpu_count(), args.runs))
    print('| figure | scanner | baseline | ratio |')
    print('|---|---|---|---|')
    for label, key, show in rows:
        ours, theirs = median('scanner', key), median('baseline', key)
        ratio = '%.2fx' % (ours / theirs) if theirs else ('1.00x' if ours == 0 else 'n/a')
        print('| %s | %s | %s | %s |' % (label, show(ours), show(theirs), ratio))
    flows, listeners = zip(*(scanner_threads(r) for r in results['scanner']))
    print('\nScanner threads over the wait, every run: scan flow %s ms, listener %s ms.'
          % (' '.join('%.3f' % (v * 1000) for v in flows),
             ' '.join('%.3f' % (v * 1000) for v in listeners)))
    busiest = {}
    for r in results['scanner']:
        for (_, name), v in r['threads'].items():
            busiest[name] = busiest.get(name, 0.0) + v / len(results['scanner'])
    print('Scanner CPU by thread name over the wait (mean): %s.'
          % ', '.join('%s %.1f ms' % (k, v * 1000)
                      for k, v in sorted(busiest.items(), key=lambda kv: -kv[1])))


if __name__ == '__main__':
    main()
