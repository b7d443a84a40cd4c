// A small recording model of the JavaScript for Automation bridge to AppKit
// and Foundation, for running the scanner's osascript scripts off a Mac:
//
//   node jxa_model.js SCRIPT_FILE ARG...
//
// or, required as a module, gives a test the bridge (bridgeContext) to run
// a script's own functions in.
//
// It runs the script in a context whose globals are the bridge (ObjC, $ and
// the classes the scripts use, with the constants' values from Apple's
// documentation) and calls its run(argv), printing what it returns, as
// osascript does. It is strict where the real bridge would go wrong: an
// unknown class, selector or property, a wrong argument count, a button
// order other than the question's, all fail the run as an execution error.
//
// The user and the desktop are played from the environment:
//   $OSASCRIPT_LOG.events  JSON lines are appended here: each box shown,
//                        each key and how it was taken, each answer, each
//                        announcement with the panel's texts, the end
//   OSASCRIPT_ANSWER     for an alert: "ok" presses Return once, 0.1 s after
//                        "Yes" is enabled and the default button (an error
//                        box's OK at once), "cancel" presses Escape, "hang"
//                        does nothing, "broken" fails the alert as it is shown
//   OSASCRIPT_KEYS       instead: the user's keys, clicks and the key window's
//                        changes, timed from the alert's showing (keyScript)
//   OSASCRIPT_PLAYED_OUT  "end": once OSASCRIPT_KEYS has been played and no
//                        timer is left, the helper records "played" and
//                        exits with status 3, the alert unanswered
//   OSASCRIPT_INACTIVE   the user works in another application: the helper's
//                        requests to become the active one are not granted
//   OSASCRIPT_ACTIVATION from macOS 14, how the system answers `activate`:
//                        "declined" (the default: a request that is granted
//                        only if the active application yielded, and nobody
//                        yields to a helper) or "granted" (it did yield)
//   OSASCRIPT_OLD_CALL   from macOS 14, what activateIgnoringOtherApps(true)
//                        does: "ignored" (the default: its parameter is
//                        ignored, so it is a request like `activate`) or
//                        "activates" (it still activates, as seen on a Mac)
//   OSASCRIPT_POINTER    "yes": the pointer is where the question's "Yes"
//                        appears (else off the alert)
//   OSASCRIPT_FULL_KEYBOARD_ACCESS  the system's keyboard navigation is on:
//                        Tab moves the focus between buttons, space presses
//                        the focused one
//   OSASCRIPT_HANG_ERRORS  an error alert is never dismissed
//   OSASCRIPT_PROGRESS   "throw": the panel does not appear; "stall": showing
//                        it never returns
//   OSASCRIPT_SHOW_DELAY seconds that showing the panel takes
//   $OSASCRIPT_LOG.cancel  once it exists, the user acts on the panel: empty
//                        or "button" clicks Cancel, "escape" presses Escape,
//                        "return" presses Return, "close" clicks the close
//                        button, "copy" clicks Copy, "command-c" presses
//                        Command-C, "tab" and "space" press those keys (with
//                        OSASCRIPT_FULL_KEYBOARD_ACCESS they move the focus
//                        and press the focused button), "look" records how
//                        the panel looks; the file is removed once done
//   OSASCRIPT_MACOS      the system's major version (default 15)
//   OSASCRIPT_SCREEN_HEIGHT  the height of the screen's visible frame (875)
//   OSASCRIPT_NO_SCREEN  no screen at all: NSScreen.mainScreen is nil
//   OSASCRIPT_IGNORE_TERM  SIGTERM does nothing
//   OSASCRIPT_DEAF       the end of standard input is never noticed
'use strict';

const fs = require('fs');
const vm = require('vm');

const env = process.env;
const started = Date.now();
const macosVersion = Number(env.OSASCRIPT_MACOS || '15');

// ---- recording and ending ------------------------------------------------

function record(entry) {
  if (!env.OSASCRIPT_LOG) return;
  fs.appendFileSync(env.OSASCRIPT_LOG + '.events',
                    JSON.stringify(Object.assign({pid: process.pid, model: true}, entry)) + '\n');
}

class BridgeError extends Error {}

function fail(message) {
  throw new BridgeError(message);
}

function sleep(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}

// ---- the standard input watch and the run loop ----------------------------

const kCommonModes = 'kCFRunLoopCommonModes';
const kDefaultMode = 'kCFRunLoopDefaultMode';
const kModalMode = 'NSModalPanelRunLoopMode';
const kReadCompletion = 'NSFileHandleReadCompletionNotification';
const kDataItem = 'NSFileHandleNotificationDataItem';

function inMode(modes, mode) {
  return modes.includes(mode) || (modes.includes(kCommonModes) &&
                                  (mode === kDefaultMode || mode === kModalMode));
}

const observers = [];  // {name, object, block}
const timers = [];     // {fireAt, block, modes, timer}
let inputWatch = null; // the modes a background read of standard input was asked in
let inputFd = null;
let inputEnded = false;

// Whether a block observes the notification `name` of `object` in particular.
function observes(name, object) {
  return observers.some((o) => o.name === name && o.object === object);
}

function post(name, object, userInfo) {
  for (const o of observers.slice()) {
    if (o.name === name && (o.object === null || o.object === object)) {
      o.block(makeObject('NSNotification', {name, userInfo: userInfo || nilObject}));
    }
  }
}

// What one background read of standard input delivers: null while there is
// nothing, the bytes there are, or no bytes once the input has ended.
function pollInput() {
  if (inputEnded) return Buffer.alloc(0);
  if (inputFd === null) {
    try {
      inputFd = fs.openSync('/proc/self/fd/0', fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
    } catch (e) {
      return null;
    }
  }
  const buffer = Buffer.alloc(4096);
  let n;
  try {
    n = fs.readSync(inputFd, buffer, 0, buffer.length, null);
  } catch (e) {
    return null;  // nothing to read now
  }
  if (n === 0) inputEnded = true;
  return buffer.subarray(0, n);
}

// The model's clock: the time of the timer or scripted event being handled,
// so that what a handler does is timed as if it ran at once however busy
// the machine is; real time otherwise.
let handlingAt = null;
function clock() {
  return handlingAt === null ? Date.now() : handlingAt;
}
// Until when the helper's thread is stalled (OSASCRIPT_KEYS' stall@): what
// falls due meanwhile is handled as it ends, events keeping their own times.
let stalledUntil = 0;
// The system started an hour before the model: NSEvent's timestamp and
// systemUptime count seconds from then.
const bootAt = started - 3600000;
function uptime(at) {
  return (at - bootAt) / 1000;
}

// Runs the loop in `mode` until done() holds, with `tick` called each turn.
// `events`, if given, plays scripted events: events.nextAt() is the time of
// the next one (Infinity for none), events.runNext() handles it. Due timers
// and events are handled one at a time in the order of their times.
function runLoop(mode, done, tick, events) {
  for (;;) {
    if (done()) return;
    const read = inputWatch !== null && !env.OSASCRIPT_DEAF && inMode(inputWatch, mode)
        ? pollInput() : null;
    if (read !== null) {
      inputWatch = null;  // one notice per read
      post(kReadCompletion, stdinHandle, makeObject('NSDictionary', {entries: new Map([
        [kDataItem, makeObject('NSData', {bytes: read})]])}));
    }
    for (;;) {
      const now = Date.now();
      let timer = null;
      for (const t of timers) {
        if (t.fireAt <= now && inMode(t.modes, mode) && (timer === null || t.fireAt < timer.fireAt)) {
          timer = t;
        }
      }
      const eventAt = events ? events.nextAt() : Infinity;
      if (timer === null && eventAt > now) break;
      if (timer !== null && timer.fireAt <= eventAt) {
        timers.splice(timers.indexOf(timer), 1);
        handlingAt = Math.max(timer.fireAt, stalledUntil);
        timer.block(timer.timer);
      } else {
        handlingAt = Math.max(eventAt, stalledUntil);
        events.runNext();
      }
      handlingAt = null;
      if (done()) return;
    }
    if (tick) tick();
    if (done()) return;
    sleep(5);
  }
}

// ---- objects ----------------------------------------------------------------

// Each class: its superclass, its methods (JavaScript name -> argument count
// and body), and its properties (name -> whether it can be set).
const classes = {};
function defineClass(name, members) {
  classes[name] = Object.assign({name, methods: {}, properties: {}, classMethods: {}}, members);
}
function lookup(className, table, key) {
  for (let c = classes[className]; c; c = classes[c.superclass]) {
    if (Object.prototype.hasOwnProperty.call(c[table], key)) return c[table][key];
  }
  return undefined;
}
function argumentCount(jsName) {
  // addButtonWithTitle -> addButtonWithTitle: ; initWithContentRectStyleMaskBackingDefer -> 4
  return jsName.replace(/[^A-Z]/g, '').length;
}

const nilObject = new Proxy({}, {
  get(target, key) {
    if (key === 'isNil') return () => true;
    if (key === '__model') return null;
    if (typeof key === 'symbol') return undefined;
    fail('a message ' + String(key) + ' sent to nil');
  },
  set(target, key) { fail('a property ' + String(key) + ' set on nil'); },
});

function makeObject(className, state) {
  const self = {className, state: state || {}};
  const proxy = new Proxy(self, {
    get(target, key) {
      if (key === '__model') return self;
      if (key === 'isNil') return () => false;
      if (typeof key === 'symbol') {
        if (key === Symbol.toPrimitive && className === 'NSString') return () => self.state.text;
        return undefined;
      }
      if (key === 'js' && className === 'NSString') return self.state.text;
      if (key === 'toString' && className === 'NSString') return () => self.state.text;
      const property = lookup(className, 'properties', key);
      if (property !== undefined) {
        return property.get ? property.get(self, proxy) : self.state[key];
      }
      const method = lookup(className, 'methods', key);
      if (method === undefined) fail(className + ' has no method or property "' + key + '"');
      if (method.args === 0) return method.body(self, proxy);  // JXA calls these on access
      return function (...args) {
        if (args.length !== method.args) {
          fail(className + '.' + key + ' takes ' + method.args + ' arguments, given ' + args.length);
        }
        return method.body(self, proxy, ...args);
      };
    },
    set(target, key, value) {
      const property = lookup(className, 'properties', key);
      if (property === undefined || !property.settable) {
        fail(className + ' has no settable property "' + String(key) + '"');
      }
      if (property.set) property.set(self, value); else self.state[key] = value;
      return true;
    },
  });
  return proxy;
}

function model(object) {
  if (object === null || object === undefined) fail('nil where an object is needed');
  return object.__model;
}
function text(value) {
  if (typeof value === 'string') return value;
  const m = model(value);
  if (m && m.className === 'NSString') return m.state.text;
  fail('a string was needed, got ' + typeof value);
}
function number(value, what) {
  if (typeof value === 'boolean') return value ? 1 : 0;
  if (typeof value !== 'number' || Number.isNaN(value)) fail(what + ' must be a number');
  return value;
}

// A class object: alloc, its class methods and properties.
function classObject(name) {
  return new Proxy({}, {
    get(target, key) {
      if (typeof key === 'symbol') return undefined;
      if (key === 'alloc') return makeObject(name, {allocated: true});
      const method = lookup(name, 'classMethods', key);
      if (method === undefined) fail(name + ' has no class method "' + key + '"');
      if (method.args === 0) return method.body();
      return function (...args) {
        if (args.length !== method.args) {
          fail(name + '.' + key + ' takes ' + method.args + ' arguments, given ' + args.length);
        }
        return method.body(...args);
      };
    },
    set(target, key) { fail(name + ' has no class property ' + String(key)); },
  });
}

function rect(x, y, width, height) {
  return {origin: {x, y}, size: {width, height}};
}

function initOnce(self) {
  if (!self.state.allocated) fail(self.className + ': init without alloc');
  delete self.state.allocated;
}

// ---- Foundation ---------------------------------------------------------------

defineClass('NSObject', {methods: {
  init: {args: 0, body: (self, proxy) => { initOnce(self); return proxy; }},
  isEqual: {args: 1, body: (self, proxy, other) => model(other) === self},
  respondsToSelector: {args: 1, body: (self, proxy, selector) => {
    const name = text(selector).replace(/:/g, '');
    return lookup(self.className, 'methods', name) !== undefined &&
           (!self.state.unavailable || !self.state.unavailable.includes(name));
  }},
}});

defineClass('NSString', {superclass: 'NSObject', methods: {
  length: {args: 0, body: (self) => self.state.text.length},
  rangeOfComposedCharacterSequenceAtIndex: {args: 1, body: (self, proxy, index) => {
    const s = self.state.text;
    number(index, 'the index');
    if (index < 0 || index >= s.length) fail('index ' + index + ' out of range');
    let at = 0;
    for (const {segment} of new Intl.Segmenter('en', {granularity: 'grapheme'}).segment(s)) {
      if (index < at + segment.length) return {location: at, length: segment.length};
      at += segment.length;
    }
    fail('no cluster at ' + index);
  }},
  substringToIndex: {args: 1, body: (self, proxy, index) => {
    number(index, 'the index');
    if (index < 0 || index > self.state.text.length) fail('index ' + index + ' out of range');
    return nsString(self.state.text.substring(0, index));
  }},
  initWithDataEncoding: {args: 2, body: (self, proxy, data, encoding) => {
    initOnce(self);
    if (encoding !== 4) fail('only NSUTF8StringEncoding (4) is modelled');
    const bytes = model(data).state.bytes;
    if (!bytes) fail('initWithData:encoding: needs NSData');
    let decoded;
    try {
      decoded = new TextDecoder('utf-8', {fatal: true}).decode(bytes);
    } catch (e) {
      return nilObject;  // not UTF-8
    }
    self.state.text = decoded;
    return proxy;
  }},
  dataUsingEncoding: {args: 1, body: (self, proxy, encoding) => {
    if (encoding !== 4) fail('only NSUTF8StringEncoding (4) is modelled');
    return makeObject('NSData', {bytes: Buffer.from(self.state.text, 'utf8')});
  }},
}});
function nsString(s) {
  return makeObject('NSString', {text: s});
}

function byteRange(self, range) {
  const {location, length} = range;
  if (location < 0 || length < 0 || location + length > self.state.bytes.length) {
    fail('range {' + location + ', ' + length + '} beyond the data');
  }
  return {location, length};
}
defineClass('NSData', {superclass: 'NSObject', methods: {
  length: {args: 0, body: (self) => self.state.bytes.length},
  // NSDataSearchOptions: NSDataSearchBackwards (1), NSDataSearchAnchored (2).
  // Not found: {NSNotFound, 0}.
  rangeOfDataOptionsRange: {args: 3, body: (self, proxy, data, options, range) => {
    const needle = model(data).state.bytes;
    if (!needle || needle.length === 0) fail('rangeOfData: needs non-empty NSData');
    if ((number(options, 'the options') & ~3) !== 0) fail('unknown search options ' + options);
    const {location, length} = byteRange(self, range);
    const within = self.state.bytes.subarray(location, location + length);
    const at = (options & 1) ? within.lastIndexOf(needle) : within.indexOf(needle);
    const anchoredMiss = (options & 2) && at !== ((options & 1) ? length - needle.length : 0);
    if (at < 0 || anchoredMiss) return {location: Number.MAX_SAFE_INTEGER, length: 0};
    return {location: location + at, length: needle.length};
  }},
  subdataWithRange: {args: 1, body: (self, proxy, range) => {
    const {location, length} = byteRange(self, range);
    return makeObject('NSData', {bytes: Buffer.from(self.state.bytes.subarray(location, location + length))});
  }},
}});
defineClass('NSMutableData', {
  superclass: 'NSData',
  classMethods: {
    data: {args: 0, body: () => makeObject('NSMutableData', {bytes: Buffer.alloc(0)})},
    dataWithData: {args: 1, body: (data) => {
      const bytes = model(data).state.bytes;
      if (!bytes) fail('dataWithData: needs NSData');
      return makeObject('NSMutableData', {bytes: Buffer.from(bytes)});
    }},
  },
  methods: {
    appendData: {args: 1, body: (self, proxy, data) => {
      const bytes = model(data).state.bytes;
      if (!bytes) fail('appendData: needs NSData');
      self.state.bytes = Buffer.concat([self.state.bytes, bytes]);
    }},
  },
});
defineClass('NSNotification', {superclass: 'NSObject', properties: {name: {}, userInfo: {}}});
function keyOf(value) {
  return typeof value === 'string' ? value : text(value);
}
defineClass('NSDictionary', {
  superclass: 'NSObject',
  classMethods: {
    dictionaryWithObjectsForKeys: {args: 2, body: (objects, keys) => {
      const values = model(objects).state.items;
      const names = model(keys).state.items;
      if (!values || !names || values.length !== names.length) {
        fail('dictionaryWithObjects:forKeys: needs two NSArrays of one length');
      }
      return makeObject('NSDictionary', {entries: new Map(names.map((k, i) => [keyOf(k), values[i]]))});
    }},
  },
  methods: {
    objectForKey: {args: 1, body: (self, proxy, key) => {
      const entries = self.state.entries;
      return entries.has(keyOf(key)) ? entries.get(keyOf(key)) : nilObject;
    }},
  },
});
defineClass('NSArray', {superclass: 'NSObject', classMethods: {
  arrayWithObject: {args: 1, body: (object) => makeObject('NSArray', {items: [object]})},
}});

let stdinHandle = null;
let stdoutHandle = null;
defineClass('NSFileHandle', {
  superclass: 'NSObject',
  classMethods: {
    fileHandleWithStandardInput: {args: 0, body: () => stdinHandle},
    fileHandleWithStandardOutput: {args: 0, body: () => stdoutHandle},
  },
  methods: {
    readInBackgroundAndNotifyForModes: {args: 1, body: (self, proxy, modes) => {
      if (proxy !== stdinHandle) fail('only standard input is read in the background here');
      const items = model(modes).state.items;
      if (!items) fail('the modes must be an NSArray');
      inputWatch = items.map(text);
    }},
    writeData: {args: 1, body: (self, proxy, data) => {
      if (proxy !== stdoutHandle) fail('only standard output is written here');
      const bytes = model(data).state.bytes;
      if (!bytes) fail('writeData: needs NSData');
      fs.writeSync(1, bytes);
    }},
  },
});
stdinHandle = makeObject('NSFileHandle', {});
stdoutHandle = makeObject('NSFileHandle', {});

const processInfo = makeObject('NSProcessInfo', {});
defineClass('NSProcessInfo', {
  superclass: 'NSObject',
  classMethods: {processInfo: {args: 0, body: () => processInfo}},
  // Seconds the system has been awake since it started, on the clock of
  // NSEvent's timestamp.
  properties: {systemUptime: {get: () => uptime(clock())}},
});

const notificationCenter = makeObject('NSNotificationCenter', {});
defineClass('NSNotificationCenter', {
  superclass: 'NSObject',
  classMethods: {defaultCenter: {args: 0, body: () => notificationCenter}},
  methods: {
    addObserverForNameObjectQueueUsingBlock: {args: 4, body: (self, proxy, name, object, queue, block) => {
      if (typeof block !== 'function') fail('the observer needs a block');
      if (!queue.isNil()) fail('only the posting thread (a nil queue) is modelled');
      observers.push({name: text(name), object: object.isNil() ? null : object, block});
      return makeObject('NSObject', {});
    }},
  },
});

const currentRunLoop = makeObject('NSRunLoop', {});
defineClass('NSRunLoop', {
  superclass: 'NSObject',
  classMethods: {currentRunLoop: {args: 0, body: () => currentRunLoop}},
  methods: {
    addTimerForMode: {args: 2, body: (self, proxy, timer, mode) => {
      const t = model(timer).state;
      if (!t.block) fail('addTimer:forMode: needs an NSTimer');
      timers.push({fireAt: clock() + t.interval * 1000, block: t.block, modes: [text(mode)],
                   timer});
    }},
  },
});

defineClass('NSTimer', {
  superclass: 'NSObject',
  classMethods: {
    timerWithTimeIntervalRepeatsBlock: {args: 3, body: (interval, repeats, block) => {
      number(interval, 'the interval');
      if (repeats !== false) fail('only timers that fire once are modelled');
      if (typeof block !== 'function') fail('the timer needs a block');
      return makeObject('NSTimer', {interval, block});
    }},
  },
});

// ---- AppKit ---------------------------------------------------------------------

const app = makeObject('NSApplication', {
  active: false, policy: 0, unavailable: macosVersion >= 14 ? [] : ['activate']});
const appState = model(app).state;
let activationCalls = [];
function yielded() {
  const how = env.OSASCRIPT_ACTIVATION || 'declined';
  if (!['declined', 'granted'].includes(how)) fail('OSASCRIPT_ACTIVATION: ' + how);
  return how === 'granted';
}
function oldCallActivates() {
  const how = env.OSASCRIPT_OLD_CALL || 'ignored';
  if (!['ignored', 'activates'].includes(how)) fail('OSASCRIPT_OLD_CALL: ' + how);
  return how === 'activates';
}
defineClass('NSApplication', {
  superclass: 'NSObject',
  classMethods: {sharedApplication: {args: 0, body: () => app}},
  methods: {
    setActivationPolicy: {args: 1, body: (self, proxy, policy) => {
      if (![0, 1, 2].includes(policy)) fail('no such activation policy ' + policy);
      self.state.policy = policy;
      return true;
    }},
    // From macOS 14 `activate` is a request, granted only if the active
    // application yielded; activateIgnoringOtherApps(true) activates
    // regardless before 14, and from 14 its parameter is ignored.
    activate: {args: 0, body: (self) => {
      if (self.state.unavailable.includes('activate')) {
        fail('NSApplication has no method "activate" before macOS 14');
      }
      activationCalls.push('activate');
      if (yielded() && !env.OSASCRIPT_INACTIVE) self.state.active = true;
    }},
    activateIgnoringOtherApps: {args: 1, body: (self, proxy, flag) => {
      activationCalls.push('activateIgnoringOtherApps');
      if (typeof flag !== 'boolean') fail('activateIgnoringOtherApps: takes a boolean');
      if (env.OSASCRIPT_INACTIVE) return;
      const grants = macosVersion < 14 ? flag : yielded() || oldCallActivates();
      if (grants) self.state.active = true;
    }},
    run: {args: 0, body: () => runPanels()},
    terminate: {args: 1, body: () => { record({event: 'terminated'}); process.exit(0); }},
  },
});

// The system's images the scripts may ask for: SF Symbols from macOS 11,
// and the named images.
const kSymbols = ['info.circle', 'info.circle.fill', 'exclamationmark.triangle'];
const kNamedImages = ['NSInfo', 'NSCaution', 'NSApplicationIcon'];
defineClass('NSImage', {superclass: 'NSObject', classMethods: {
  imageWithSystemSymbolNameAccessibilityDescription: {args: 2, body: (name, description) => {
    if (macosVersion < 11) fail('NSImage has no class method imageWithSystemSymbolName:accessibilityDescription: before macOS 11');
    const n = text(name);
    if (!kSymbols.includes(n)) return nilObject;
    return makeObject('NSImage', {symbol: n, description: model(description) === null ? null : text(description)});
  }},
  imageNamed: {args: 1, body: (name) => {
    const n = text(name);
    return kNamedImages.includes(n) ? makeObject('NSImage', {named: n}) : nilObject;
  }},
}, methods: {
  initWithContentsOfFile: {args: 1, body: (self, proxy, path) => {
    initOnce(self);
    const p = text(path);
    if (!fs.existsSync(p)) return nilObject;
    self.state.path = p;
    return proxy;
  }},
}});

const screen = makeObject('NSScreen', {});
defineClass('NSScreen', {
  superclass: 'NSObject',
  classMethods: {mainScreen: {args: 0, body: () => (env.OSASCRIPT_NO_SCREEN ? nilObject : screen)}},
  properties: {visibleFrame: {get: () => rect(0, 0, 1440, Number(env.OSASCRIPT_SCREEN_HEIGHT || '875'))}},
});

defineClass('NSView', {superclass: 'NSObject', properties: {
  frame: {settable: true},
  bounds: {get: (self) => rect(0, 0, self.state.frame.size.width, self.state.frame.size.height)},
  hidden: {settable: true, set: (self, v) => {
    if (typeof v !== 'boolean') fail('hidden takes true or false');
    self.state.hidden = v;
    if (v) hidingFocus(self);
    looked();
  }},
}, methods: {
  initWithFrame: {args: 1, body: (self, proxy, frame) => {
    initOnce(self);
    self.state.frame = frame;
    return proxy;
  }},
  addSubview: {args: 1, body: (self, proxy, view) => {
    model(view);
    (self.state.subviews = self.state.subviews || []).push(view);
  }},
  // From the window's coordinates (a nil view) only; the model's views lie
  // flat in their window, unflipped.
  convertPointFromView: {args: 2, body: (self, proxy, point, view) => {
    if (!view.isNil()) fail('only points in the window\'s coordinates are converted here');
    return {x: point.x - self.state.frame.origin.x, y: point.y - self.state.frame.origin.y};
  }},
  mouseInRect: {args: 2, body: (self, proxy, point, r) => point.x >= r.origin.x &&
      point.y >= r.origin.y && point.x < r.origin.x + r.size.width &&
      point.y < r.origin.y + r.size.height},
  // Only a scroll view's document view is scrolled here; the answer tells
  // whether it scrolled.
  scrollRectToVisible: {args: 1, body: (self, proxy, r) => {
    if (!self.state.enclosingScrollView) fail('scrollRectToVisible: outside a scroll view');
    if (!r || !r.origin || !r.size) fail('scrollRectToVisible: needs a rect');
    self.state.scrolledTo = r;
    return true;
  }},
  isFlipped: {args: 0, body: () => false},
}});
defineClass('NSScrollView', {superclass: 'NSView', properties: {
  hasHorizontalScroller: {settable: true}, hasVerticalScroller: {settable: true},
  autohidesScrollers: {settable: true}, drawsBackground: {settable: true},
  borderType: {settable: true, set: (self, v) => {
    if (![0, 1, 2, 3].includes(v)) fail('no such border type ' + v);
    self.state.borderType = v;
  }},
  documentView: {settable: true, set: (self, v) => {
    const m = model(v);
    if (m === null || lookup(m.className, 'properties', 'frame') === undefined) {
      fail('a document view must be a view');
    }
    m.state.enclosingScrollView = self;
    self.state.documentView = v;
  }},
  // Overlay scrollers, as by default on a Mac with a trackpad: the content
  // is the whole of the frame.
  contentSize: {get: (self) => ({width: self.state.frame.size.width,
                                 height: self.state.frame.size.height})},
}});
defineClass('NSControl', {superclass: 'NSView', properties: {enabled: {settable: true, set: (self, v) => {
  if (typeof v !== 'boolean') fail('enabled takes true or false');
  self.state.enabled = v;
  buttonChanged(self);
}}}});
defineClass('NSButton', {
  superclass: 'NSControl',
  properties: {title: {}, target: {}, action: {}, keyEquivalent: {settable: true, set: (self, v) => {
    self.state.keyEquivalent = text(v);
    buttonChanged(self);
  }},
  keyEquivalentModifierMask: {settable: true, set: (self, v) => {
    if ((number(v, 'the modifier mask') & ~kModifierFlags) !== 0) fail('no such modifier flags ' + v);
    self.state.modifiers = v;
  }},
  // NSAccessibility's help text: a string, or nil for none.
  accessibilityHelp: {settable: true, set: (self, v) => {
    self.state.help = model(v) === null ? null : text(v);
    buttonChanged(self);
  }}},
  classMethods: {
    buttonWithTitleTargetAction: {args: 3, body: (title, target, action) =>
      makeObject('NSButton', {title: text(title), target, action: text(action), enabled: true,
                              keyEquivalent: ''})},
  },
});
defineClass('NSTextField', {
  superclass: 'NSControl',
  properties: {
    stringValue: {settable: true, get: (self) => nsString(self.state.text),
                  set: (self, v) => { self.state.text = text(v); }},
    selectable: {settable: true},
    font: {settable: true, set: (self, v) => {
      const m = model(v);
      if (m === null || m.className !== 'NSFont') fail('a font must be an NSFont');
      self.state.font = m.state;
    }},
    preferredMaxLayoutWidth: {settable: true, set: (self, v) => {
      self.state.preferredMaxLayoutWidth = number(v, 'the preferred width');
    }},
    // One line a label; a wrapping label's lines at its preferred width.
    fittingSize: {get: (self) => {
      if (!self.state.wrapping) {
        // A label that does not wrap: a line for each of its own.
        const lines = self.state.text.split('\n');
        return {width: Math.max(...lines.map(textWidth)), height: 16 * lines.length};
      }
      const width = self.state.preferredMaxLayoutWidth;
      if (!width) fail('a wrapping label without preferredMaxLayoutWidth is one long line');
      return {width, height: textHeight(self.state.text, 16, width)};
    }},
  },
  classMethods: {
    labelWithString: {args: 1, body: (s) => makeObject('NSTextField', {text: text(s)})},
    wrappingLabelWithString: {args: 1, body: (s) =>
      makeObject('NSTextField', {text: text(s), wrapping: true})},
  },
});
defineClass('NSProgressIndicator', {
  superclass: 'NSView',
  properties: {style: {settable: true}, indeterminate: {settable: true}},
  methods: {
    startAnimation: {args: 1, body: (self) => { self.state.animating = true; }},
  },
});

defineClass('NSImageView', {
  superclass: 'NSControl',
  properties: {image: {}},
  classMethods: {
    imageViewWithImage: {args: 1, body: (image) => {
      const m = model(image);
      if (m === null || m.className !== 'NSImage') fail('imageViewWithImage: needs an NSImage');
      return makeObject('NSImageView', {image, enabled: true});
    }},
  },
});
// The system font's size and its monospaced form (macOS 10.15 on).
defineClass('NSFont', {superclass: 'NSObject', classMethods: {
  systemFontSize: {args: 0, body: () => 13},
  monospacedSystemFontOfSizeWeight: {args: 2, body: (size, weight) => {
    number(size, 'the size');
    number(weight, 'the weight');
    return makeObject('NSFont', {monospaced: true, size: size > 0 ? size : 13, weight});
  }},
}});
// The general pasteboard. A string is written only for a type declared
// since the last time its contents were cleared (declareTypes:owner:).
const pasteboard = makeObject('NSPasteboard', {changeCount: 0, declared: []});
defineClass('NSPasteboard', {
  superclass: 'NSObject',
  classMethods: {generalPasteboard: {args: 0, body: () => pasteboard}},
  methods: {
    clearContents: {args: 0, body: (self) => {
      self.state.declared = [];
      return ++self.state.changeCount;
    }},
    declareTypesOwner: {args: 2, body: (self, proxy, types, owner) => {
      const items = model(types).state.items;
      if (!items) fail('declareTypes:owner: needs an NSArray of types');
      model(owner);
      self.state.declared = items.map(text);
      return ++self.state.changeCount;
    }},
    setStringForType: {args: 2, body: (self, proxy, string, type) => {
      const t = text(type);
      if (!self.state.declared.includes(t)) fail('setString:forType: for the undeclared type ' + t);
      record({event: 'pasteboard', text: text(string), type: t});
      return true;
    }},
  },
});

// The windows: the progress panel and each alert's own.
const panels = [];
defineClass('NSWindow', {
  superclass: 'NSObject',
  properties: {
    title: {settable: true}, hidesOnDeactivate: {settable: true},
    collectionBehavior: {settable: true},
    frame: {get: (self) => self.state.frame},
    contentView: {get: (self) => self.state.contentView},
    // The focused button, or the window itself.
    firstResponder: {get: (self, proxy) => self.state.focus || proxy},
    acceptsMouseMovedEvents: {settable: true},
    autorecalculatesKeyViewLoop: {settable: true},
  },
  methods: {
    initWithContentRectStyleMaskBackingDefer: {args: 4, body: (self, proxy, frame, mask, backing, defer) => {
      initOnce(self);
      if (backing !== 2) fail('only NSBackingStoreBuffered (2) exists');
      number(mask, 'the style mask');
      Object.assign(self.state, {frame, mask, defer, visible: false,
                                 contentView: makeObject('NSView', {})});
      return proxy;
    }},
    center: {args: 0, body: () => {}},
    // The frame is the content rect here: the title bar is not modelled.
    setContentSize: {args: 1, body: (self, proxy, size) => {
      const f = self.state.frame;
      self.state.frame = rect(f.origin.x, f.origin.y, number(size.width, 'the width'),
                              number(size.height, 'the height'));
    }},
    setFrameTopLeftPoint: {args: 1, body: (self, proxy, point) => {
      const f = self.state.frame;
      self.state.frame = rect(number(point.x, 'x'), number(point.y, 'y') - f.size.height,
                              f.size.width, f.size.height);
    }},
    isVisible: {args: 0, body: (self) => self.state.visible},
    // A button takes the focus only with full keyboard access, and only
    // while it is enabled; the answer tells whether it did. nil makes the
    // window its own first responder: no button has the focus.
    makeFirstResponder: {args: 1, body: (self, proxy, responder) => {
      const m = model(responder);
      if (m === null) {
        self.state.focus = null;
        looked();
        return true;
      }
      if (m.className !== 'NSButton') fail('only buttons are made first responder here');
      if (!fullKeyboardAccess || m.state.enabled !== true) return false;
      self.state.focus = responder;
      looked();
      return true;
    }},
    makeKeyAndOrderFront: {args: 1, body: (self, proxy) => {
      if (env.OSASCRIPT_PROGRESS === 'stall') runLoop(kDefaultMode, () => false);
      if (env.OSASCRIPT_PROGRESS === 'throw') return;  // the window server refused it
      sleep(Number(env.OSASCRIPT_SHOW_DELAY || '0') * 1000);
      self.state.visible = true;
      panels.push(proxy);
      record({event: 'shown', box: 'panel', title: self.state.title,
              floating: self.state.floatingPanel === true,
              hidesOnDeactivate: self.state.hidesOnDeactivate,
              activation: activationCalls, policy: appState.policy,
              subviews: self.state.contentView.__model.state.subviews.map((v) => v.__model.className),
              closeObserved: observes('NSWindowWillCloseNotification', proxy)});
    }},
  },
});
defineClass('NSPanel', {superclass: 'NSWindow', properties: {floatingPanel: {settable: true}}});

// The run loop of app.run: the panel until the user ends it.
function runPanels() {
  const cancelFile = (env.OSASCRIPT_LOG || '') + '.cancel';
  runLoop(kDefaultMode, () => false, () => {
    if (!env.OSASCRIPT_LOG || !fs.existsSync(cancelFile)) return;
    const how = fs.readFileSync(cancelFile, 'utf8').trim() || 'button';
    const acts = [];  // what the user's act does, once it is all recorded
    for (const panel of panels) {
      const state = panel.__model.state;
      if (how === 'close') {
        record({event: 'close', closable: (state.mask & 2) !== 0,
                closeObserved: observes('NSWindowWillCloseNotification', panel)});
        if ((state.mask & 2) === 0) continue;
        acts.push(() => post('NSWindowWillCloseNotification', panel));
        continue;
      }
      if (how === 'look') {
        record(Object.assign({event: 'look'}, panelLook(panel.__model)));
        continue;
      }
      // A hidden view takes no events: neither clicks nor key equivalents.
      const buttons = panelButtons(panel).filter((b) => shows(b.__model) && b.enabled === true);
      if (how === 'tab' && fullKeyboardAccess) {
        moveFocus(panel);
        record({event: how, taken: true, focus: state.focus ? state.focus.title : null});
        continue;
      }
      let button;
      if (how === 'space' && fullKeyboardAccess) {
        button = state.focus && buttons.includes(state.focus) ? state.focus : undefined;
      } else if (how === 'copy') {
        button = buttons.find((b) => b.title === 'Copy');
      } else if (how === 'button') {
        button = buttons.find((b) => b.title === 'Cancel');
      } else {
        // A key goes to the button whose key equivalent it is, if any, with
        // the modifiers that equivalent asks for.
        const [equivalent, modifiers] = {escape: [kEscape, 0], return: [kReturn, 0],
                                         'command-c': ['c', kCommand]}[how] || [null, 0];
        button = buttons.find((b) => b.keyEquivalent === equivalent &&
                                     (b.__model.state.modifiers || 0) === modifiers);
      }
      record({event: how, taken: button !== undefined, button: button ? button.title : null});
      if (button) acts.push(() => perform(button));
    }
    // Done with: removed only once recorded, so that a test that waits for
    // its removal finds what it asked for in the record, and before the act,
    // which may end the helper.
    fs.unlinkSync(cancelFile);
    for (const act of acts) act();
  });
}

function panelButtons(panel) {
  return panel.__model.state.contentView.__model.state.subviews
      .filter((v) => v.__model.className === 'NSButton');
}
function shows(view) {
  return view.state.hidden !== true;
}
// Tab with keyboard navigation on: the next button in the key view loop
// that shows and is enabled, in order on screen (top to bottom, then left
// to right), as the loop the window recalculates runs; none without it.
function moveFocus(panel) {
  const state = panel.__model.state;
  if (state.autorecalculatesKeyViewLoop !== true) fail('Tab in a window without its key view loop');
  const loop = panelButtons(panel).filter((b) => shows(b.__model) && b.enabled === true)
      .sort((a, b) => (b.frame.origin.y - a.frame.origin.y) || (a.frame.origin.x - b.frame.origin.x));
  state.focus = loop.length === 0 ? null : loop[(loop.indexOf(state.focus) + 1) % loop.length];
}
// A button that hides while it has the focus hands it on to the next.
function hidingFocus(view) {
  for (const panel of panels) {
    const state = panel.__model.state;
    if (state.focus && model(state.focus) === view) moveFocus(panel);
  }
}

function perform(button) {
  const state = button.__model.state;
  const target = state.target;
  const name = state.action.replace(/:$/, '');
  const own = target && classes[target.__model.className] && classes[target.__model.className].subclass;
  if (own) {
    const method = target.__model.state.methods[state.action];
    if (!method) fail(target.__model.className + ' does not respond to ' + state.action);
    method.implementation(button);
    return;
  }
  if (!target || target.__model.className !== 'NSApplication' || state.action !== 'terminate:') {
    fail('the button\'s action ' + state.action + ' is not modelled');
  }
  target[name](button);
}

// NSAlert, laid out with simple text metrics: the window is 260 points wide
// with 220 for its texts; the headline 16 points a line, the informative
// text 14; a character is 7 points wide, a wide one (CJK and the like) 13,
// the widest ligatures and cuneiform 40.
function characterWidth(cluster) {
  const c = cluster.codePointAt(0);
  if (c === 0xFDFD || (c >= 0x12000 && c <= 0x1254F)) return 40;
  if (c >= 0x1100) return 13;
  return 7;
}
function textWidth(s) {
  let width = 0;
  for (const {segment} of new Intl.Segmenter('en', {granularity: 'grapheme'}).segment(s)) {
    width += characterWidth(segment);
  }
  return width;
}
function textHeight(s, lineHeight, wrapWidth = 220) {
  let lines = 0;
  for (const paragraph of s.split('\n')) {
    let width = 0;
    let count = 1;
    for (const {segment} of new Intl.Segmenter('en', {granularity: 'grapheme'}).segment(paragraph)) {
      const w = characterWidth(segment);
      if (width + w > wrapWidth) {
        ++count;
        width = 0;
      }
      width += w;
    }
    lines += count;
  }
  return lines * lineHeight;
}

const kReturn = '\r';
const kEscape = '\u001b';
const kEnter = '\u0003';  // the keypad's Enter
const fullKeyboardAccess = Boolean(env.OSASCRIPT_FULL_KEYBOARD_ACCESS);

// ---- events ---------------------------------------------------------------------

const kKeyDown = 10;
const kCommand = 1 << 20;  // NSEventModifierFlagCommand
const kModifierFlags = (1 << 17) | (1 << 18) | (1 << 19) | kCommand;
const kKeyUp = 11;
const kLeftMouseDown = 1;
const kMouseMoved = 5;
// Where an alert's button lies, the first added (`index` 0) rightmost.
function buttonFrame(index) {
  return rect(170 - 80 * index, 12, 76, 24);
}
function centre(frame) {
  return {x: frame.origin.x + frame.size.width / 2, y: frame.origin.y + frame.size.height / 2};
}
// Where the pointer is, in screen coordinates; the alert's window lies at
// the screen's origin, so these are its window's coordinates too. Off the
// alert, or with OSASCRIPT_POINTER=yes where its "Yes" will be.
let pointer = env.OSASCRIPT_POINTER === 'yes' ? centre(buttonFrame(0)) : {x: 700, y: 500};
const monitors = [];  // {mask, block}
defineClass('NSEvent', {
  superclass: 'NSObject',
  classMethods: {
    addLocalMonitorForEventsMatchingMaskHandler: {args: 2, body: (mask, block) => {
      number(mask, 'the event mask');
      if (typeof block !== 'function') fail('the monitor needs a block');
      monitors.push({mask, block});
      return makeObject('NSObject', {});
    }},
    mouseLocation: {args: 0, body: () => ({x: pointer.x, y: pointer.y})},
  },
  properties: {
    type: {get: (self) => self.state.type},
    window: {get: (self) => self.state.window},
    // When the user made it, in seconds since the system started.
    timestamp: {get: (self) => self.state.timestamp},
    locationInWindow: {get: (self) => {
      if (self.state.type !== kLeftMouseDown && self.state.type !== kMouseMoved) {
        fail('NSInternalInconsistencyException: not a mouse event');
      }
      return self.state.location;
    }},
    keyCode: {get: (self) => keyEvent(self).keyCode},
    isARepeat: {get: (self) => keyEvent(self).repeat},
    charactersIgnoringModifiers: {get: (self) => nsString(keyEvent(self).chars)},
  },
});
// AppKit raises for these on anything but a key event.
function keyEvent(self) {
  if (self.state.type !== kKeyDown && self.state.type !== kKeyUp) {
    fail('NSInternalInconsistencyException: not a key event');
  }
  return self.state;
}

// The keys the user plays: charactersIgnoringModifiers and the virtual key code.
const keys = {
  return: [kReturn, 36], enter: [kEnter, 76], space: [' ', 49], tab: ['\t', 48],
  escape: [kEscape, 53], a: ['a', 0], e: ['e', 14], h: ['h', 4], l: ['l', 37], o: ['o', 31],
  s: ['s', 1], y: ['y', 16],
  up: ['\uF700', 126], down: ['\uF701', 125], left: ['\uF702', 123], right: ['\uF703', 124],
};

// Hands `event` to the local monitors, as NSApplication's sendEvent: does
// before dispatching it; false if one kept it (returned nil).
function monitorsPass(event) {
  for (const m of monitors.slice()) {
    if ((m.mask & (1 << model(event).state.type)) === 0) continue;
    const result = m.block(event);
    if (result === event) continue;
    if (result === null || (result !== undefined && result.isNil && result.isNil())) return false;
    fail('a monitor must return its event or nil, not ' + String(result));
  }
  return true;
}

defineClass('NSAlert', {
  superclass: 'NSObject',
  properties: {
    alertStyle: {settable: true, set: (self, v) => {
      if (![0, 1, 2].includes(v)) fail('no such alert style ' + v);
      self.state.alertStyle = v;
    }},
    messageText: {settable: true, set: (self, v) => { self.state.messageText = text(v); }},
    informativeText: {settable: true, set: (self, v) => { self.state.informativeText = text(v); }},
    icon: {settable: true, set: (self, v) => {
      if (!model(v) || model(v).className !== 'NSImage') fail('the icon must be an NSImage');
      self.state.icon = v;
    }},
    buttons: {get: (self) => self.state.buttons.slice()},
    window: {get: (self) => self.state.window},
    // Placed between the informative text and the buttons, as tall as its frame.
    accessoryView: {settable: true, set: (self, v) => {
      const view = model(v);
      if (!view || lookup(view.className, 'properties', 'frame') === undefined || !view.state.frame) {
        fail('the accessory view must be a view with a frame');
      }
      self.state.accessoryView = v;
    }},
  },
  methods: {
    init: {args: 0, body: (self, proxy) => {
      initOnce(self);
      Object.assign(self.state, {alertStyle: 0, messageText: '', informativeText: '', buttons: [],
                                 window: makeObject('NSPanel', {frame: rect(0, 0, 260, 0)})});
      return proxy;
    }},
    addButtonWithTitle: {args: 1, body: (self, proxy, title) => {
      const button = makeObject('NSButton', {
        title: text(title), enabled: true,
        // By default the first button takes Return, one titled "Cancel" Escape.
        keyEquivalent: self.state.buttons.length === 0 ? kReturn
                       : text(title) === 'Cancel' ? kEscape : ''});
      self.state.buttons.push(button);
      return button;
    }},
    layout: {args: 0, body: (self) => layOut(self)},
    runModal: {args: 0, body: (self, proxy) => runAlert(self, proxy)},
  },
});

function layOut(self) {
  const accessory = self.state.accessoryView;
  const height = 130 + textHeight(self.state.messageText, 16) +
                 (self.state.informativeText === '' ? 0 : textHeight(self.state.informativeText, 14)) +
                 (accessory ? accessory.__model.state.frame.size.height + 8 : 0);
  self.state.window.__model.state.frame = rect(0, 0, 260, height);
  // The buttons along the bottom, the first added rightmost.
  self.state.buttons.forEach((b, i) => { b.__model.state.frame = buttonFrame(i); });
}

// The button ordering the scanner's boxes must have, left to right. "Yes"
// may be shown without its Return while it is held.
function checkButtons(self) {
  const buttons = self.state.buttons;
  const style = self.state.alertStyle;
  if (buttons.length === 2) {
    if (style === 2) fail('the question is an alert of the ordinary kind, not critical');
    const [right, left] = buttons.map((b) => b.__model.state);
    if (left.title !== 'No' || right.title !== 'Yes') {
      fail('the question\'s buttons must read "No" then "Yes", not "' + left.title + '" then "' +
           right.title + '"');
    }
    if (![kReturn, ''].includes(right.keyEquivalent) || left.keyEquivalent !== kEscape) {
      fail('"Yes" must be the default button (Return) and "No" the cancel button (Escape)');
    }
  } else if (buttons.length <= 1) {
    if (style !== 2) fail('the error box is an alert of the critical kind');
  } else {
    fail('no box of the scanner has ' + buttons.length + ' buttons');
  }
}

// The running alert, whose buttons' changes are recorded, and its start.
let running = null;

// Records how the running question looks whenever that changes: "Yes"
// (enabled, its key equivalent, its accessibility help), the focused
// button, the visible text of its accessory view, the alert's height.
function looked() {
  if (running === null || !running.question) return;
  const alert = running.alert.state;
  const yes = alert.buttons[0].__model.state;
  const window = alert.window.__model.state;
  const accessory = alert.accessoryView ? alert.accessoryView.__model : null;
  const shown = accessory && accessory.state.hidden !== true
      ? (accessory.state.subviews || []).map((v) => v.__model)
          .filter((v) => v.className === 'NSTextField' && v.state.hidden !== true) : [];
  const look = {enabled: yes.enabled, key: yes.keyEquivalent,
                help: yes.help === undefined ? null : yes.help,
                focus: window.focus ? window.focus.__model.state.title : null,
                prompt: shown.length > 0 ? shown.map((v) => v.state.text).join('\n') : null,
                height: window.frame.size.height};
  const text = JSON.stringify(look);
  if (running.look === text) return;
  running.look = text;
  record(Object.assign({event: 'look', at: clock() - running.shownAt}, look));
}

function buttonChanged(self) {
  if (running === null || !running.buttons.some((b) => model(b) === self)) return;
  if (running.question) checkButtons(running.alert);
  const help = self.state.help === undefined ? null : self.state.help;
  const shown = JSON.stringify([self.state.enabled, self.state.keyEquivalent, help]);
  if (self.state.recorded === shown) return;
  self.state.recorded = shown;
  record({event: 'button', title: self.state.title, enabled: self.state.enabled,
          key: self.state.keyEquivalent, help, at: clock() - running.shownAt});
  looked();
  running.changed();
}

// OSASCRIPT_KEYS: comma-separated items, each at seconds after the alert is
// shown: KEY@T taps KEY (down, up 0.05 s later); KEY@T1-T2 holds it from T1
// to T2, repeating every 0.05 s from 0.3 s after T1 (KEY@T1-T2/R: from R s
// after); click@T, click-no@T and click-elsewhere@T move the pointer onto
// "Yes", "No" or the alert's text, if it is not there, and click; move@T
// moves the pointer within the alert; resign@T and become@T take the key
// window from the alert and give it back; stall@T1-T2 stops the helper's
// thread from T1 to T2: what the user does meanwhile is handled at T2, each
// event with the time it was made.
function keyScript() {
  if (!env.OSASCRIPT_KEYS) return null;
  const events = [];
  for (const item of env.OSASCRIPT_KEYS.split(',')) {
    const [name, when] = item.trim().split('@');
    const [span, firstRepeat] = when.split('/');
    const [from, to] = span.split('-').map((t) => Number(t) * 1000);
    if (name in keys) {
      const end = to === undefined ? from + 50 : to;
      events.push({kind: 'down', key: name, at: from});
      const step = firstRepeat === undefined ? 300 : Number(firstRepeat) * 1000;
      for (let at = from + step; at < end; at += 50) events.push({kind: 'repeat', key: name, at});
      events.push({kind: 'up', key: name, at: end});
    } else if (name === 'stall') {
      events.push({kind: name, at: from, until: to});
    } else if (['click', 'click-no', 'click-elsewhere', 'move', 'resign', 'become'].includes(name)) {
      events.push({kind: name, at: from});
    } else {
      fail('no such key or act ' + name);
    }
  }
  return events.sort((a, b) => a.at - b.at);
}

function runAlert(self, proxy) {
  if (self.state.buttons.length === 0) {
    self.state.buttons.push(makeObject('NSButton', {title: 'OK', enabled: true, keyEquivalent: kReturn}));
  }
  checkButtons(self);
  layOut(self);
  const window = self.state.window;
  const windowState = window.__model.state;
  const question = self.state.buttons.length === 2;
  if (env.OSASCRIPT_ANSWER === 'broken' && question) fail('the alert could not be shown');
  const shownAt = Date.now();
  const visualButtons = self.state.buttons.slice().reverse();
  const height = windowState.frame.size.height;
  const visible = env.OSASCRIPT_NO_SCREEN ? null : Number(env.OSASCRIPT_SCREEN_HEIGHT || '875');
  record({event: 'shown', box: 'alert', style: self.state.alertStyle,
          messageText: self.state.messageText, informativeText: self.state.informativeText,
          buttons: visualButtons.map((b) => ({title: b.title, key: b.keyEquivalent,
                                              enabled: b.enabled})),
          icon: self.state.icon ? self.state.icon.__model.state.path : null,
          height, visibleHeight: visible, activation: activationCalls, policy: appState.policy,
          active: appState.active, collectionBehavior: windowState.collectionBehavior === undefined ? null
                                                    : windowState.collectionBehavior});

  let response = null;
  const at = () => clock() - shownAt;
  const answer = (button, how) => {
    response = 1000 + self.state.buttons.indexOf(button);
    record({event: 'answered', button: button.title, how, at: at()});
  };

  // The alert's window becomes the key window only if its application is
  // active. With full keyboard access, a window that becomes key with no
  // focus gives it to its default button, or else the first enabled one.
  let key = false;
  const becomeKey = () => {
    if (key || !appState.active) return;
    key = true;
    if (fullKeyboardAccess && !windowState.focus) {
      windowState.focus = self.state.buttons.find((b) => b.enabled && b.keyEquivalent === kReturn) ||
                          visualButtons.find((b) => b.enabled);
    }
    post('NSWindowDidBecomeKeyNotification', window);
    looked();
  };
  const resignKey = () => {
    if (!key) return;
    key = false;
    post('NSWindowDidResignKeyNotification', window);
  };

  // A key: to the monitors, then, pressed, to a button whose key equivalent
  // it is (Enter as Return, as for a window's default button), and with full
  // keyboard access Tab moves the focus and space presses the focused
  // button; while another button has the focus, the default one's Return is
  // off. A key that comes while the alert is not the key window goes to
  // another application.
  const press = (event) => {
    const [chars, keyCode] = keys[event.key];
    const type = event.kind === 'up' ? kKeyUp : kKeyDown;
    const entry = {event: 'key', key: event.key, kind: event.kind, at: at()};
    if (!key) {
      record(Object.assign(entry, {taken: false, why: 'not the key window'}));
      return;
    }
    const nsEvent = makeObject('NSEvent', {type, keyCode, chars, repeat: event.kind === 'repeat',
                                           window, timestamp: uptime(shownAt + event.at)});
    if (!monitorsPass(nsEvent)) {
      record(Object.assign(entry, {taken: false, why: 'kept by the monitor'}));
      return;
    }
    if (type === kKeyUp) {
      record(Object.assign(entry, {taken: false, why: 'a release'}));
      return;
    }
    const focus = windowState.focus;
    if (fullKeyboardAccess && chars === '\t') {
      const enabled = visualButtons.filter((b) => b.enabled);
      windowState.focus = enabled.length === 0 ? null
                          : enabled[(enabled.indexOf(focus) + 1) % enabled.length];
      record(Object.assign(entry, {taken: true, focus: windowState.focus && windowState.focus.title}));
      return;
    }
    let button;
    if (fullKeyboardAccess && chars === ' ' && focus) {
      button = focus;
    } else {
      const equivalent = chars === kEnter ? kReturn : chars;
      button = self.state.buttons.find((b) => b.keyEquivalent === equivalent) || null;
      if (equivalent === kReturn && focus && focus !== button) button = null;
    }
    const taken = button !== null && button !== undefined && button.enabled === true;
    record(Object.assign(entry, {taken, why: taken ? null : button ? 'disabled' : 'no such button'}));
    if (taken) answer(button, event.key);
  };
  // The pointer moves to `spot`: a mouse-moved event for the key window
  // that accepts them (AppKit sends none to a window that does not).
  let moves = 0;
  const moveTo = (spot, event) => {
    if (spot.x === pointer.x && spot.y === pointer.y) return;
    pointer = spot;
    if (!key || windowState.acceptsMouseMovedEvents !== true) return;
    monitorsPass(makeObject('NSEvent', {type: kMouseMoved, window, location: spot,
                                        timestamp: uptime(shownAt + event.at)}));
  };
  // A click on a button of an alert that is not the key window first makes
  // it key (activating the helper), and is then delivered to the button as
  // well, as to a control that takes the first mouse.
  const click = (event) => {
    const button = {click: self.state.buttons[0], 'click-no': self.state.buttons[1]}[event.kind] ||
                   null;
    const spot = button ? centre(button.__model.state.frame) : {x: 30, y: 70};
    moveTo(spot, event);
    if (!key) {
      appState.active = true;
      becomeKey();
    }
    const nsEvent = makeObject('NSEvent', {type: kLeftMouseDown, window, location: spot,
                                           timestamp: uptime(shownAt + event.at)});
    const passed = monitorsPass(nsEvent);
    const taken = passed && button !== null && button.enabled === true;
    record({event: 'click', button: button && button.title, at: at(), taken,
            why: taken ? null : !passed ? 'kept by the monitor' : button ? 'disabled' : 'no button'});
    if (taken) answer(button, 'click');
  };

  // The user: the scripted keys, or the answer asked for. "ok" presses
  // Return 0.1 s after "Yes" is ready, enabled and the default button.
  let events = keyScript();
  const mode = env.OSASCRIPT_ANSWER || 'cancel';
  let readySince = null;
  if (events === null) {
    if (!question) {
      events = env.OSASCRIPT_HANG_ERRORS ? [] : [{kind: 'down', key: 'return', at: 0}];
    } else if (mode === 'cancel') {
      events = [{kind: 'down', key: 'escape', at: 50}];
    } else {
      events = [];
    }
  }
  running = {alert: self, question, buttons: self.state.buttons, shownAt, changed: () => {
    const yes = self.state.buttons[0].__model.state;
    const ready = yes.enabled === true && yes.keyEquivalent === kReturn;
    if (!question || mode !== 'ok' || env.OSASCRIPT_KEYS) return;
    if (ready && readySince === null) {
      readySince = at();
      events.push({kind: 'down', key: 'return', at: readySince + 100});
      events.push({kind: 'up', key: 'return', at: readySince + 150});
      events.sort((a, b) => a.at - b.at);
    } else if (!ready) {
      readySince = null;
    }
  }};
  handlingAt = shownAt;
  for (const b of self.state.buttons) buttonChanged(model(b));
  becomeKey();
  running.changed();
  handlingAt = null;

  const source = {
    nextAt: () => (events.length > 0 ? shownAt + events[0].at : Infinity),
    runNext: () => {
      const event = events.shift();
      if (event.kind === 'resign') {
        resignKey();
      } else if (event.kind === 'become') {
        appState.active = true;
        becomeKey();
      } else if (event.kind === 'click' || event.kind === 'click-no' ||
                 event.kind === 'click-elsewhere') {
        click(event);
      } else if (event.kind === 'move') {
        moveTo({x: 40 + ++moves, y: 80}, event);
      } else if (event.kind === 'stall') {
        record({event: 'stall', at: at(), until: event.until});
        stalledUntil = shownAt + event.until;
      } else {
        press(event);
      }
    },
  };
  const playedOut = () => env.OSASCRIPT_PLAYED_OUT === 'end' && events.length === 0 &&
                          !timers.some((t) => inMode(t.modes, kModalMode));
  runLoop(kModalMode, () => response !== null || playedOut(), null, source);
  running = null;
  if (response === null) {
    record({event: 'played'});
    process.exit(3);
  }
  return response;
}

// ---- the bridge's globals ---------------------------------------------------------

const imported = new Set();
const constants = {
  NSAlertStyleWarning: 0, NSAlertStyleInformational: 1, NSAlertStyleCritical: 2,
  NSApplicationActivationPolicyRegular: 0, NSApplicationActivationPolicyAccessory: 1,
  NSApplicationActivationPolicyProhibited: 2,
  NSWindowStyleMaskBorderless: 0, NSWindowStyleMaskTitled: 1, NSWindowStyleMaskClosable: 2,
  NSWindowStyleMaskMiniaturizable: 4, NSWindowStyleMaskResizable: 8,
  NSBackingStoreBuffered: 2,
  NSWindowCollectionBehaviorCanJoinAllSpaces: 1, NSWindowCollectionBehaviorFullScreenAuxiliary: 256,
  NSProgressIndicatorStyleBar: 0, NSProgressIndicatorStyleSpinning: 1,
  NSUTF8StringEncoding: 4,
  NSDataSearchBackwards: 1, NSDataSearchAnchored: 2,
  NSRunLoopCommonModes: kCommonModes, NSDefaultRunLoopMode: kDefaultMode,
  NSModalPanelRunLoopMode: kModalMode,
  NSFileHandleReadCompletionNotification: kReadCompletion,
  NSFileHandleNotificationDataItem: kDataItem,
  NSAccessibilityAnnouncementRequestedNotification: 'AXAnnouncementRequested',
  NSAccessibilityAnnouncementKey: 'AXAnnouncementKey',
  NSAccessibilityPriorityKey: 'AXPriorityKey',
  NSAccessibilityPriorityLow: 10, NSAccessibilityPriorityMedium: 50, NSAccessibilityPriorityHigh: 90,
  NSWindowDidBecomeKeyNotification: 'NSWindowDidBecomeKeyNotification',
  NSWindowDidResignKeyNotification: 'NSWindowDidResignKeyNotification',
  NSWindowWillCloseNotification: 'NSWindowWillCloseNotification',
  NSEventTypeLeftMouseDown: kLeftMouseDown, NSEventTypeKeyDown: kKeyDown, NSEventTypeKeyUp: kKeyUp,
  NSEventMaskLeftMouseDown: 1 << kLeftMouseDown, NSEventMaskKeyDown: 1 << kKeyDown,
  NSEventMaskKeyUp: 1 << kKeyUp,
  NSEventTypeMouseMoved: kMouseMoved, NSEventMaskMouseMoved: 1 << kMouseMoved,
  NSEventModifierFlagShift: 1 << 17, NSEventModifierFlagControl: 1 << 18,
  NSEventModifierFlagOption: 1 << 19, NSEventModifierFlagCommand: kCommand,
  NSNoBorder: 0, NSLineBorder: 1, NSBezelBorder: 2, NSGrooveBorder: 3,
  NSFontWeightRegular: 0,
  NSPasteboardTypeString: 'public.utf8-plain-text',
  NSImageNameInfo: 'NSInfo',
};
const functions = {
  NSMakeRect: {args: 4, body: (x, y, w, h) => rect(x, y, w, h)},
  NSMakeSize: {args: 2, body: (w, h) => ({width: w, height: h})},
  NSMakePoint: {args: 2, body: (x, y) => ({x, y})},
  NSMakeRange: {args: 2, body: (location, length) => ({location: number(location, 'the location'),
                                                        length: number(length, 'the length')})},
  NSAccessibilityPostNotificationWithUserInfo: {args: 3, body: (element, name, userInfo) =>
    announce(element, name, userInfo)},
};

// How a window looks: its frame, and each view in its content (a scroll
// view's document view with it) with its frame; the texts that show, top
// to bottom; whether its views lie inside it, clear of each other, each
// text as tall as its lines and a document view as large as its text.
function panelLook(window) {
  const size = window.state.frame.size;
  const views = window.state.contentView.__model.state.subviews.map((v) => v.__model);
  const frames = views.map((v) => v.state.frame);
  if (frames.some((f) => !f)) fail('a view without a frame');
  const inside = frames.every((f) => f.origin.x >= 0 && f.origin.y >= 0 &&
      f.origin.x + f.size.width <= size.width && f.origin.y + f.size.height <= size.height);
  const clear = frames.every((f, i) => frames.every((g, j) => i === j ||
      f.origin.x + f.size.width <= g.origin.x || g.origin.x + g.size.width <= f.origin.x ||
      f.origin.y + f.size.height <= g.origin.y || g.origin.y + g.size.height <= f.origin.y));
  // Each text that shows, with where it stands in the window.
  const texts = [];
  let documentsFit = true;
  for (const v of views) {
    if (!shows(v)) continue;
    if (v.className === 'NSTextField') texts.push({view: v, y: v.state.frame.origin.y});
    const document = v.className === 'NSScrollView' && v.state.documentView
        ? v.state.documentView.__model : null;
    if (document && document.className === 'NSTextField' && shows(document)) {
      texts.push({view: document, y: v.state.frame.origin.y});
      const fitting = lookup('NSTextField', 'properties', 'fittingSize').get(document);
      const f = document.state.frame;
      documentsFit = documentsFit && Boolean(f) && f.size.width >= fitting.width &&
                     f.size.height >= fitting.height;
    }
  }
  const tallEnough = texts.every(({view}) => view.state.frame.size.height >=
      (view.state.wrapping ? textHeight(view.state.text, 16, view.state.frame.size.width)
                           : lookup('NSTextField', 'properties', 'fittingSize').get(view).height));
  const described = views.map((v) => {
    const d = {kind: v.className, frame: v.state.frame, shows: shows(v)};
    if (v.className === 'NSButton') {
      Object.assign(d, {title: v.state.title, key: v.state.keyEquivalent,
                        modifiers: v.state.modifiers || 0});
    }
    if (v.className === 'NSImageView') {
      const image = v.state.image.__model.state;
      d.image = image.symbol || image.named || null;
    }
    if (v.className === 'NSScrollView') {
      const document = v.state.documentView ? v.state.documentView.__model : null;
      Object.assign(d, {text: document ? document.state.text : null,
                        monospaced: Boolean(document && document.state.font &&
                                            document.state.font.monospaced),
                        selectable: document ? document.state.selectable === true : false,
                        wraps: document ? document.state.wrapping === true : false,
                        horizontal: v.state.hasHorizontalScroller === true,
                        vertical: v.state.hasVerticalScroller === true});
    }
    if (v.className === 'NSTextField') d.text = v.state.text;
    return d;
  });
  return {frame: window.state.frame,
          texts: texts.sort((a, b) => b.y - a.y).map(({view}) => view.state.text),
          views: described,
          focus: window.state.focus ? window.state.focus.__model.state.title : null,
          height: size.height, laidOut: inside && clear && tallEnough && documentsFit};
}

// An announcement asked of VoiceOver, recorded with how the window it comes
// from looks then.
function announce(element, name, userInfo) {
  if (text(name) !== 'AXAnnouncementRequested') fail('only announcements are modelled');
  const window = model(element);
  if (!classes[window.className] || lookup(window.className, 'properties', 'contentView') === undefined) {
    fail('the announcement is posted for a window here');
  }
  const info = model(userInfo).state.entries;
  if (!info || !info.has('AXAnnouncementKey')) fail('an announcement needs its text');
  record(Object.assign({event: 'announcement', text: text(info.get('AXAnnouncementKey')),
                        priority: info.get('AXPriorityKey')}, panelLook(window)));
}

function dollar(...args) {
  if (args.length === 0) return nilObject;
  if (args.length === 1 && typeof args[0] === 'string') return nsString(args[0]);
  if (args.length === 1 && Array.isArray(args[0])) return makeObject('NSArray', {items: args[0]});
  fail('$() takes nothing or one string');
}
const registered = {};
const $ = new Proxy(dollar, {
  get(target, key) {
    if (typeof key === 'symbol') return undefined;
    if (key === 'exit') {
      if (!imported.has('stdlib')) fail('$.exit needs ObjC.import(\'stdlib\')');
      return (status) => {
        record({event: 'exit', status});
        process.exit(status);
      };
    }
    if (!imported.has('Cocoa')) fail('$.' + key + ' needs ObjC.import(\'Cocoa\')');
    if (Object.prototype.hasOwnProperty.call(registered, key)) return registered[key];
    if (Object.prototype.hasOwnProperty.call(constants, key)) return constants[key];
    if (Object.prototype.hasOwnProperty.call(classes, key)) return classObject(key);
    if (Object.prototype.hasOwnProperty.call(functions, key)) {
      const f = functions[key];
      return (...args) => {
        if (args.length !== f.args) fail(key + ' takes ' + f.args + ' arguments');
        return f.body(...args);
      };
    }
    fail('the bridge has no "' + key + '"');
  },
  set(target, key) { fail('$.' + String(key) + ' cannot be set'); },
});

const ObjC = {
  import(name) {
    if (!['Cocoa', 'Foundation', 'AppKit', 'stdlib'].includes(name)) fail('no framework ' + name);
    imported.add(name);
    if (name !== 'stdlib') imported.add('Cocoa');
  },
  // The form the JavaScript for Automation release notes give: each method
  // an object with its Objective-C types, [return, [arguments]], and its
  // implementation. A bare function is nowhere documented, so it fails here.
  registerSubclass(subclass) {
    if (!subclass || typeof subclass.name !== 'string' || typeof subclass.methods !== 'object') {
      fail('registerSubclass needs a name and methods');
    }
    for (const [selector, method] of Object.entries(subclass.methods)) {
      if (typeof method === 'function') {
        fail(selector + ' is a bare function, not {types, implementation}');
      }
      const types = method && method.types;
      if (!Array.isArray(types) || types.length !== 2 || typeof types[0] !== 'string' ||
          !Array.isArray(types[1]) || typeof method.implementation !== 'function') {
        fail(selector + ' needs {types: [return, [arguments]], implementation}');
      }
      const colons = (selector.match(/:/g) || []).length;
      if (types[1].length !== colons || method.implementation.length !== colons) {
        fail(selector + ' takes ' + colons + ' arguments');
      }
    }
    if (Object.prototype.hasOwnProperty.call(classes, subclass.name)) {
      fail('a class named ' + subclass.name + ' exists already');
    }
    defineClass(subclass.name, {superclass: 'NSObject', subclass: true});
    registered[subclass.name] = new Proxy({}, {
      get(target, key) {
        if (key === 'alloc') {
          return makeObject(subclass.name, {allocated: true, methods: subclass.methods});
        }
        fail(subclass.name + ' has no class method "' + String(key) + '"');
      },
    });
  },
};
const Application = () => fail('Application() is not modelled');

// ---- running the script --------------------------------------------------------------

function executionError(error) {
  const number = error && typeof error.errorNumber === 'number' ? error.errorNumber : -2700;
  return 'execution error: Error: ' + String(error) + ' (' + number + ')';
}

// A wedged helper: SIGTERM does nothing (the handler is never run while the
// model blocks), and with OSASCRIPT_DEAF neither does the end of its input.
if (env.OSASCRIPT_IGNORE_TERM) process.on('SIGTERM', () => {});

// A context whose globals are the bridge's, for a script of its own. Apple
// documents no JavaScript library beyond the language's own for JavaScript
// for Automation, so the internationalisation API (Intl) is not there.
function bridgeContext() {
  const context = vm.createContext({ObjC, $, Application, Math, Number, String, Error, console});
  vm.runInContext('delete globalThis.Intl;', context);
  return context;
}

function main() {
  const [scriptFile, ...argv] = process.argv.slice(2);
  const source = fs.readFileSync(scriptFile, 'utf8');
  const context = bridgeContext();
  let compiled;
  try {
    compiled = new vm.Script(source, {filename: 'script'});
  } catch (error) {
    // A script that does not parse never runs: osascript's syntax error.
    process.stderr.write('script error: ' + String(error) + ' (-2700)\n');
    process.exit(1);
  }
  try {
    compiled.runInContext(context);
    if (typeof context.run !== 'function') fail('the script has no run handler');
    const result = context.run(argv);
    if (result !== undefined) process.stdout.write(String(result) + '\n');
    process.exit(0);
  } catch (error) {
    record({event: 'error', text: executionError(error)});
    process.stderr.write(executionError(error) + '\n');
    process.exit(1);
  }
}

// Run as osascript runs a script; or, required, the bridge for a test that
// calls a script's own functions.
if (require.main === module) {
  main();
} else {
  module.exports = {bridgeContext};
}
