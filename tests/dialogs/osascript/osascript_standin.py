#!/usr/bin/python3
"""Stands in for macOS's osascript in tests. It records each call as one JSON
line in $OSASCRIPT_LOG, then treats the script as osascript would: a script
that does not parse as JavaScript (node's own parser) fails with a
script error, and one that does is run against a recording model of the
JavaScript for Automation bridge (jxa_model.js, beside this file), which
plays the user and the desktop from the environment and fails on what the
real bridge would not accept. Only the command's own failures are played
here:

  OSASCRIPT_PROGRESS   "silent": exits 3 without a word; "killed": dies of
                       SIGKILL (both before running anything)

Every other setting is the model's; see jxa_model.js.
"""
import json
import os
import signal
import stat
import sys

NODE = '/usr/bin/node'  # by its full path: the tests narrow PATH
MODEL = os.path.join(os.path.dirname(os.path.realpath(__file__)), 'jxa_model.js')

args, language, script = sys.argv[1:], 'AppleScript', []
while len(args) >= 2 and args[0] in ('-l', '-e'):
    if args[0] == '-l':
        language = args[1]
    else:
        script.append(args[1])
    args = args[2:]
script = '\n'.join(script)
# A label for the record only; what the helper does comes from running it.
kind = ('progress' if 'NSProgressIndicator' in script else
        'error' if 'NSAlertStyleCritical' in script else 'question')
stdin_mode = os.fstat(0).st_mode
log = os.environ['OSASCRIPT_LOG']
with open(log, 'a', encoding='utf-8') as f:
    f.write(json.dumps({'kind': kind, 'language': language, 'script': script, 'argv': args,
                        'pid': os.getpid(),
                        'stdin': 'pipe' if stat.S_ISFIFO(stdin_mode) else 'other'},
                       ensure_ascii=False) + '\n')

if language != 'JavaScript':
    print('osascript: only JavaScript is modelled here', file=sys.stderr)
    sys.exit(1)
if kind == 'progress':
    failure = os.environ.get('OSASCRIPT_PROGRESS', '')
    if failure == 'silent':
        sys.exit(3)
    elif failure == 'killed':
        os.kill(os.getpid(), signal.SIGKILL)

# The script goes to the model through a pipe that outlives the exec; the
# scripts are far smaller than a pipe's buffer. The model keeps this process,
# so the recorded process ID stays the helper's; it parses the script first
# and fails as osascript does on one that does not parse.
data = script.encode('utf-8')
if len(data) > 60000:
    print('osascript stand-in: script too long to hand over', file=sys.stderr)
    sys.exit(1)
reader, writer = os.pipe()
os.write(writer, data)
os.close(writer)
os.set_inheritable(reader, True)
os.execv(NODE, [NODE, MODEL, '/dev/fd/%d' % reader] + args)
