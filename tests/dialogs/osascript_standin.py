#!/usr/bin/python3
"""Stands in for macOS's osascript in tests: records each call as one JSON
line in $OSASCRIPT_LOG and answers as the real command does, by what the
script it was given actually does.

  every box    when its script watches standard input for its end, ends as
               soon as that input ends (the scanner is gone)
  error box    exits 0 (dismissed), or with $OSASCRIPT_HANG_ERRORS stays up
  question     $OSASCRIPT_ANSWER: "ok" prints the OK label (item 3) and exits 0;
               "cancel" (the default) fails as a cancelled alert does;
               "broken" fails without output; "hang" stays up
  progress     $OSASCRIPT_PROGRESS: "throw" fails as a script that throws before
               its panel shows does; "silent" exits 3 without a word;
               "killed" dies of SIGKILL; otherwise, after $OSASCRIPT_SHOW_DELAY
               seconds, prints the shown line if the script prints one, then
               stays up until ended, or until $OSASCRIPT_LOG.cancel exists,
               then exits 0 as a cancelled panel does
"""
import json
import os
import signal
import stat
import sys
import threading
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
stdin_mode = os.fstat(0).st_mode
log = os.environ['OSASCRIPT_LOG']
with open(log, 'a', encoding='utf-8') as f:
    f.write(json.dumps({'kind': kind, 'language': language, 'script': script, 'argv': args,
                        'pid': os.getpid(),
                        'stdin': 'pipe' if stat.S_ISFIFO(stdin_mode) else 'other'},
                       ensure_ascii=False) + '\n')

# The real helper reads its input in the background and exits when it ends.
if ('fileHandleWithStandardInput' in script and 'readInBackgroundAndNotify' in script
        and '$.exit(' in script):
    def end_with_input():
        while os.read(0, 4096):
            pass
        os._exit(0)
    threading.Thread(target=end_with_input, daemon=True).start()

if kind == 'error':
    while os.environ.get('OSASCRIPT_HANG_ERRORS'):
        time.sleep(0.05)
elif kind == 'question':
    answer = os.environ.get('OSASCRIPT_ANSWER', 'cancel')
    while answer == 'hang':
        time.sleep(0.05)
    if answer == 'ok':
        print(args[2])
    else:
        if answer == 'cancel':
            print('execution error: Error: User canceled. (-128)', file=sys.stderr)
        sys.exit(1)
else:
    failure = os.environ.get('OSASCRIPT_PROGRESS', '')
    if failure == 'throw':
        print('execution error: Error: Error: the progress panel did not appear (-2700)',
              file=sys.stderr)
        sys.exit(1)
    elif failure == 'silent':
        sys.exit(3)
    elif failure == 'killed':
        os.kill(os.getpid(), signal.SIGKILL)
    time.sleep(float(os.environ.get('OSASCRIPT_SHOW_DELAY', '0')))
    if 'fileHandleWithStandardOutput' in script and "$('shown\\n')" in script:
        sys.stdout.write('shown\n')
        sys.stdout.flush()
    while not os.path.exists(log + '.cancel'):
        time.sleep(0.02)
