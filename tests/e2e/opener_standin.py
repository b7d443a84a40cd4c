#!/usr/bin/python3
# Stands in for the desktop's URL opener: records how it was started as JSON
# in $OPENER_RECORD, adds its arguments as a line to $OPENER_RECORD.calls (one
# line for each start), then stays alive for $OPENER_LINGER seconds and exits
# with status $OPENER_EXIT (0 by default), or ends itself by signal
# $OPENER_SIGNAL, as an opener that found nothing to open does.
import json
import os
import signal
import sys
import time

fds = {}
for name in os.listdir('/proc/self/fd'):
    try:
        fds[name] = os.readlink('/proc/self/fd/' + name)
    except OSError:
        pass  # the descriptor listdir itself used, already closed
# The environment as the opener was started with it: Python may add to its
# own copy (LC_CTYPE, in the C locale).
with open('/proc/self/environ', 'rb') as f:
    env = dict(entry.decode('utf-8', 'surrogateescape').split('=', 1)
               for entry in f.read().split(b'\0') if b'=' in entry)
record = {'argv0': os.path.basename(sys.argv[0]), 'args': sys.argv[1:], 'fds': fds,
          'pid': os.getpid(), 'sid': os.getsid(0), 'env': env}
tmp = os.environ['OPENER_RECORD'] + '.tmp'
with open(tmp, 'w') as f:
    json.dump(record, f)
os.rename(tmp, os.environ['OPENER_RECORD'])
with open(os.environ['OPENER_RECORD'] + '.calls', 'a') as f:
    f.write(json.dumps(sys.argv[1:]) + '\n')
time.sleep(float(os.environ.get('OPENER_LINGER', '0')))
if 'OPENER_SIGNAL' in os.environ:
    signal.signal(int(os.environ['OPENER_SIGNAL']), signal.SIG_DFL)
    os.kill(os.getpid(), int(os.environ['OPENER_SIGNAL']))
sys.exit(int(os.environ.get('OPENER_EXIT', '0')))
