"""Helpers for end-to-end tests that need no display: real UDP datagrams on
loopback only, the sync port's state, processes, and waiting for a condition."""


import os
import socket
import struct
import subprocess
import time

SYNC_PORT = 38733

# The time-out of every wait in the end-to-end tests: far longer than
# anything they wait for takes on a busy two-core machine, so that only a
# fault runs into it; E2E_TIMEOUT_SCALE stretches it for slower machines.
PATIENCE = 20.0 * float(os.environ.get('E2E_TIMEOUT_SCALE', '1'))


def wait_until(condition, timeout=None, what='condition', describe=None):
    """Polls `condition` until it returns something true, and returns that.
    After `timeout` seconds (PATIENCE when not given) fails, naming `what`
    and, with `describe`, what it returns: what the test saw instead."""
    deadline = time.monotonic() + (PATIENCE if timeout is None else timeout)
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            seen = '; ' + describe() if describe is not None else ''
            raise AssertionError('timed out waiting for %s%s' % (what, seen))
        time.sleep(0.05)


def wait_exit(process, describe, timeout=None):
    """The exit status of `process`, once it has ended within `timeout`
    (PATIENCE when not given); else fails with what `describe` tells."""
    try:
        return process.wait(PATIENCE if timeout is None else timeout)
    except subprocess.TimeoutExpired:
        raise AssertionError('timed out waiting for the program to end; ' + describe()) from None


def send_datagram(payload, source='127.0.0.1', port=SYNC_PORT):
    """Sends one UDP datagram from `source` (a loopback address) to 127.0.0.1."""
    assert source.startswith('127.')
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind((source, 0))
        s.sendto(payload, ('127.0.0.1', port))


def _internet_checksum(data):
    if len(data) % 2:
        data += b'\0'
    total = sum(struct.unpack('!%dH' % (len(data) // 2), data))
    while total >> 16:
        total = (total & 0xffff) + (total >> 16)
    return ~total & 0xffff


def ipv4_udp_packet(payload, source, destination, port=SYNC_PORT):
    """An IPv4 packet that carries `payload` as a UDP datagram from `source`
    to `destination`, made by hand so that the source can be any address
    (with UDP checksum 0: none)."""
    udp = struct.pack('!HHHH', 40000, port, 8 + len(payload), 0) + payload
    header = struct.pack('!BBHHHBBH4s4s', 0x45, 0, 20 + len(udp), 0, 0, 64, socket.IPPROTO_UDP,
                         0, socket.inet_aton(source), socket.inet_aton(destination))
    header = header[:10] + struct.pack('!H', _internet_checksum(header)) + header[12:]
    return header + udp


def send_forged_datagram(payload, source, port=SYNC_PORT):
    """Sends one UDP datagram to 127.0.0.1 whose IPv4 header names `source`,
    whatever address that is, through a raw socket (needs CAP_NET_RAW).
    Loopback only; a source of 0.0.0.0 the system replaces with its own."""
    with socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_RAW) as s:
        s.sendto(ipv4_udp_packet(payload, source, '127.0.0.1', port), ('127.0.0.1', 0))


def can_forge_datagrams():
    """Whether this process may open the raw socket send_forged_datagram needs."""
    try:
        socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_RAW).close()
    except PermissionError:
        return False
    return True


def _sync_port_rows(tables):
    """The fields of each row of the given /proc/net tables that holds UDP
    port 38733; a table that cannot be read has none."""
    for table in tables:
        try:
            with open(table) as f:
                rows = [line.split() for line in list(f)[1:]]
        except OSError:
            continue
        for fields in rows:
            if fields[1].endswith(':%04X' % SYNC_PORT):
                yield fields


def port_is_bound():
    """Whether some socket holds UDP port 38733 on this machine."""
    return any(_sync_port_rows(['/proc/net/udp']))


def port_holder():
    """Who holds UDP port 38733, as far as this user can read it: "pid N
    (name)" for each holder found, or a note that it cannot be read."""
    inodes = {'socket:[%s]' % fields[9]
              for fields in _sync_port_rows(['/proc/net/udp', '/proc/net/udp6'])}
    holders = []
    for pid in filter(str.isdigit, os.listdir('/proc')):
        try:
            fds = os.listdir('/proc/%s/fd' % pid)
            if any(os.readlink('/proc/%s/fd/%s' % (pid, fd)) in inodes for fd in fds):
                with open('/proc/%s/comm' % pid) as f:
                    holders.append('pid %s (%s)' % (pid, f.read().strip()))
        except OSError:
            continue  # gone, or not ours to read
    return ', '.join(holders) or 'a process this user cannot see (another user\'s)'


def port_is_free():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        try:
            s.bind(('0.0.0.0', SYNC_PORT))
        except OSError:
            return False
        return True


def process_running(pid):
    """Whether `pid` is a live process (not gone, not a zombie)."""
    try:
        os.kill(pid, 0)
        with open('/proc/%d/stat' % pid) as f:
            return f.read().rsplit(')', 1)[1].split()[0] != 'Z'
    except (ProcessLookupError, FileNotFoundError):
        return False


def only_loopback():
    """Whether this network namespace has no interface but loopback, as in
    the namespace run.sh makes where the machine allows it. Read from
    /proc/net/dev, which is this namespace's: /sys/class/net shows the
    namespace sysfs was mounted in."""
    with open('/proc/net/dev') as f:
        return [line.split(':')[0].strip() for line in f.readlines()[2:]] == ['lo']


# How the progress box's hint begins when no network is connected.
NOT_CONNECTED_HINT = 'This computer is not connected to a network'


# The link run.sh gives each end-to-end namespace, so that it counts as connected.
NAMESPACE_LINK = 'hxnet0'


def add_link(name, address):
    """A veth pair of the namespace, both ends up, `name` with `address`. Nothing is sent through it."""
    subprocess.run(['ip', 'link', 'add', name, 'type', 'veth', 'peer', 'name', name + 'p'], check=True)
    subprocess.run(['ip', 'addr', 'add', address + '/24', 'broadcast', '+', 'dev', name], check=True)
    for end in (name, name + 'p'):
        subprocess.run(['ip', 'link', 'set', end, 'up'], check=True)


def ensure_link():
    """The namespace's link as run.sh made it, back if a test took it away."""
    if subprocess.run(['ip', 'link', 'show', NAMESPACE_LINK], capture_output=True).returncode != 0:
        add_link(NAMESPACE_LINK, '10.213.0.1')
