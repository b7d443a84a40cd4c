#!/usr/bin/python3
"""Stands in for macOS's osascript in tests: records each call as one JSON
line in $OSASCRIPT_LOG and answers as the real command does.

  error box    exits 0 (dismissed), or with $OSASCRIPT_HANG_ERRORS stays up
  question     $OSASCRIPT_ANSWER: "ok" prints the OK label (item 3) and exits 0;
               "cancel" (the default) fails as a cancelled alert does;
               "broken" fails without output
  progress     stays up until ended, or until $OSASCRIPT_LOG.cancel exists,
               then exits 0 as a cancelled panel does
"""
import json
import os
import sys
import time

args, language, script = sys.argv[1:], 'AppleScript', []
while len(args) >= 2 and args[0] in ('-l', '-e'):
    if args[0] == '-l':
        language = args[1]
    else:
        script.append(args[1])
    args = args[2:]
script = '\n'.join(script)
kind = ('progress' if 'NSProgressIndicator' in script else
        'question' if 'buttons' in script else 'error')
log = os.environ['OSASCRIPT_LOG']
with open(log, 'a', encoding='utf-8') as f:
    f.write(json.dumps({'kind': kind, 'language': language, 'script': script, 'argv': args,
                        'pid': os.getpid()}, ensure_ascii=False) + '\n')

if kind == 'error':
    while os.environ.get('OSASCRIPT_HANG_ERRORS'):
        time.sleep(0.05)
elif kind == 'question':
    answer = os.environ.get('OSASCRIPT_ANSWER', 'cancel')
    if answer == 'ok':
        print(args[2])
    else:
        if answer == 'cancel':
            print('execution error: User canceled. (-128)', file=sys.stderr)
        sys.exit(1)
else:
    while not os.path.exists(log + '.cancel'):
        time.sleep(0.02)
