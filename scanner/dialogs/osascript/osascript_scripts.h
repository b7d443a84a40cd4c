// The fixed scripts that the macOS helpers run, one per kind of box, all in
// JavaScript for Automation over AppKit. Texts reach a script only as its
// arguments (argv), never as part of its source.
//
// Every helper's standard input is a pipe whose other end the scanner holds:
// the input ends only when the scanner closes it or has ended, and the helper
// then ends too, whatever its box is doing, so that no box outlives the
// program. The scanner writes there only to the progress box: its hint, one
// line each, as data.
#pragma once

namespace scanner::dialogs::scripts {

// The line the progress helper prints once its panel is on screen.
inline constexpr const char* kShownLine = "shown";

// Shared by every script:
// - endWithTheScanner(onLine) ends the helper as soon as its standard input
//   ends; the notice arrives in every run loop mode, modal alerts included.
//   Each whole line read before then goes to onLine, if given: the bytes are
//   gathered and cut at their last newline before they are decoded, so that
//   a read that ends inside a character loses nothing.
// - comeForward() makes the helper an application without a Dock icon and
//   asks to make it the active one, so that its box gets the keyboard:
//   `activate` where it exists (macOS 14 on), then on every version
//   `activateIgnoringOtherApps:` with true. From macOS 14 `activate` is only
//   a request: the system grants it when the active application has yielded
//   to the helper, and nobody yields to a helper that a windowless program
//   started, so it is usually declined. The older call activates regardless
//   before macOS 14; from 14 it is deprecated and Apple says its
//   ignoringOtherApps parameter is ignored. Only a wish: no box depends on
//   its being granted. Declined, a box is still on screen above ordinary
//   windows, and the user's first click on it makes it key.
// - onEverySpace(window) keeps a box on every Space and beside a full-screen
//   application, so that it never opens on a Space the user cannot see.
// - useIcon() puts the picture at `path` (the bundle's icon), if there is
//   one, on an alert instead of the helper's own.
#define SCANNER_HELPER_PRELUDE                                                          \
  "ObjC.import('Cocoa');\n"                                                             \
  "ObjC.import('stdlib');\n"                                                            \
  "function endWithTheScanner(onLine) {\n"                                              \
  "  var input = $.NSFileHandle.fileHandleWithStandardInput;\n"                         \
  "  var modes = $.NSArray.arrayWithObject($.NSRunLoopCommonModes);\n"                  \
  "  var pending = $.NSMutableData.data;\n"                                           \
  "  var newline = $('\\n').dataUsingEncoding($.NSUTF8StringEncoding);\n"            \
  "  $.NSNotificationCenter.defaultCenter.addObserverForNameObjectQueueUsingBlock(\n"   \
  "      $.NSFileHandleReadCompletionNotification, input, $(),\n"                       \
  "      function (notification) {\n"                                                  \
  "        var data = notification.userInfo.objectForKey(\n"                           \
  "            $.NSFileHandleNotificationDataItem);\n"                                  \
  "        if (data.isNil() || data.length === 0) $.exit(0);\n"                         \
  "        pending.appendData(data);\n"                                                \
  "        var last = pending.rangeOfDataOptionsRange(newline, $.NSDataSearchBackwards,\n" \
  "            $.NSMakeRange(0, pending.length));\n"                                    \
  "        if (last.length === 0) return input.readInBackgroundAndNotifyForModes(modes);\n" \
  "        var end = last.location + 1;\n"                                             \
  "        var whole = pending.subdataWithRange($.NSMakeRange(0, end));\n"              \
  "        pending = $.NSMutableData.dataWithData(\n"                                   \
  "            pending.subdataWithRange($.NSMakeRange(end, pending.length - end)));\n"  \
  "        var text = $.NSString.alloc.initWithDataEncoding(whole, $.NSUTF8StringEncoding);\n" \
  "        var lines = text.isNil() ? [] : text.js.split('\\n');\n"                    \
  "        lines.pop();\n"                                                             \
  "        for (var i = 0; onLine && i < lines.length; ++i) onLine(lines[i]);\n"        \
  "        input.readInBackgroundAndNotifyForModes(modes);\n"                           \
  "      });\n"                                                                        \
  "  input.readInBackgroundAndNotifyForModes(modes);\n"                                 \
  "}\n"                                                                                 \
  "function comeForward() {\n"                                                          \
  "  var app = $.NSApplication.sharedApplication;\n"                                    \
  "  app.setActivationPolicy($.NSApplicationActivationPolicyAccessory);\n"              \
  "  if (app.respondsToSelector('activate')) app.activate;\n"                           \
  "  app.activateIgnoringOtherApps(true);\n"                                            \
  "  return app;\n"                                                                     \
  "}\n"                                                                                 \
  "function onEverySpace(window) {\n"                                                  \
  "  window.collectionBehavior = $.NSWindowCollectionBehaviorCanJoinAllSpaces |\n"     \
  "      $.NSWindowCollectionBehaviorFullScreenAuxiliary;\n"                           \
  "}\n"                                                                                \
  "function useIcon(alert, path) {\n"                                                  \
  "  if (path === '') return;\n"                                                        \
  "  var icon = $.NSImage.alloc.initWithContentsOfFile(path);\n"                        \
  "  if (!icon.isNil()) alert.icon = icon;\n"                                           \
  "}\n"

// argv: the headline, the icon's path (or empty). The standard alert of the
// critical kind with its one acknowledgement button, which AppKit adds.
inline constexpr const char* kErrorScript = SCANNER_HELPER_PRELUDE R"(
function run(argv) {
  endWithTheScanner();
  comeForward();
  var alert = $.NSAlert.alloc.init;
  alert.alertStyle = $.NSAlertStyleCritical;
  alert.messageText = argv[0];
  useIcon(alert, argv[1]);
  onEverySpace(alert.window);
  alert.runModal;
})";

// argv: the headline; the message's text before the name, the name, the text
// after it; the OK label, the cancel label; the icon's path (or empty); the
// guard delay in whole milliseconds; the held OK button's accessibility help;
// the line shown under the message, and told of OK, once keys were typed
// ahead.
//
// The standard alert of the ordinary kind with, left to right, the cancel
// button (Escape) and the OK button. Prints the OK label when it was chosen;
// the cancel button ends the helper with the cancelled error, -128.
//
// The OK button is held (disabled, without its Return) while the alert is
// not the key window, and until the guard delay has passed since it became
// key and since the last key or press it received, each judged by when it
// was made; so that keys meant for another window cannot answer it. After
// keys typed ahead, it waits for a click or for keyboard navigation. See
// guardOk. The cancel button, Escape and the close are never held.
//
// A name too long for the screen is shortened by shortenedToFit below, the
// scanner's own shortenedToFit (display_text.h) written again in JavaScript,
// because only the helper can measure its alert; both are tested against
// one table of cases. The budget: the alert, laid out by AppKit with the
// message, is no taller than three quarters of the visible frame of the
// screen it appears on (the screen without menu bar and Dock), so that all
// of it, buttons and the text after the name included, lies on that screen
// wherever AppKit places it.
inline constexpr const char* kQuestionScript = SCANNER_HELPER_PRELUDE R"(
// The marks that `kept` leaves open, closed in turn: PDI for an isolate
// (U+2066..U+2068), PDF for an embedding or override (U+202A, U+202B,
// U+202D, U+202E); PDI also closes the embeddings opened within its isolate.
function closersFor(kept) {
  var open = [];
  for (var i = 0; i < kept.length; ++i) {
    var c = kept.charCodeAt(i);
    if (c >= 0x2066 && c <= 0x2068) {
      open.push('\u2069');
    } else if (c === 0x202A || c === 0x202B || c === 0x202D || c === 0x202E) {
      open.push('\u202C');
    } else if (c === 0x2069) {
      var at = open.lastIndexOf('\u2069');
      if (at >= 0) open.length = at;
    } else if (c === 0x202C && open.length > 0 && open[open.length - 1] === '\u202C') {
      open.pop();
    }
  }
  return open.reverse().join('');
}
// The longest beginning of the display form `shown` that ends where a
// composed character sequence ends and leaves out some of its text (not
// only the isolate closers that end it), every isolate and embedding it
// opened closed again, then "…", for which fits(candidate) holds; `shown`
// itself when it fits; "…" alone when nothing else does. fits is monotone
// and called O(log n) times.
function shortenedToFit(shown, fits) {
  if (fits(shown)) return shown;
  var end = shown.length;
  while (end > 0 && shown.charCodeAt(end - 1) === 0x2069) --end;
  var text = $(shown);
  var cuts = [0];
  for (var at = 0; at < end;) {
    var cluster = text.rangeOfComposedCharacterSequenceAtIndex(at);
    at = cluster.location + cluster.length;
    if (at < end) cuts.push(at);
  }
  function candidate(cut) {
    var kept = shown.substring(0, cuts[cut]);
    return kept + closersFor(kept) + '\u2026';
  }
  // Those before `fitting` fit, those from `beyond` on do not.
  var fitting = 0;
  var beyond = cuts.length;
  while (fitting < beyond) {
    var middle = fitting + Math.floor((beyond - fitting) / 2);
    if (fits(candidate(middle))) {
      fitting = middle + 1;
    } else {
      beyond = middle;
    }
  }
  return candidate(fitting === 0 ? 0 : fitting - 1);
}
// Puts the message on `alert` with the name shortened to fit the screen;
// without a screen to measure against, whole.
function fitName(alert, before, name, after) {
  var screen = $.NSScreen.mainScreen;
  var budget = screen.isNil() ? Infinity : screen.visibleFrame.size.height * 0.75;
  function fits(shown) {
    alert.informativeText = before + shown + after;
    alert.layout;
    return alert.window.frame.size.height <= budget;
  }
  fits(shortenedToFit(name, fits));
}
// The guard delay from its argument, whole milliseconds in plain digits:
// anything else (a fraction, a decimal comma, an exponent, a sign, nothing)
// or no positive number holds for the default, 500 ms.
function guardDelay(text) {
  var ms = /^[0-9]+$/.test(text) ? Number(text) : NaN;
  return Number.isSafeInteger(ms) && ms > 0 ? ms : 500;
}
// When the OK button may answer, as pure logic: the scanner's YesGuardRule
// (yes_guard_rule.h) written again in JavaScript, both tested against one
// table of cases. Moments are milliseconds on one clock, each when the act
// was made. Keys: kind 'answer' (Return, Enter, space), 'accessYes',
// 'tab', 'arrow', 'dismiss' (Escape), 'modifier', 'other'; stroke 'press',
// 'repeat', 'release'; focus 'none', 'yes', 'no' (the focused button).
// Presses: target 'yes', 'no', 'elsewhere'; pointer 'mouse', 'touch'.
// shown(now): 'held' (disabled, nothing focused, no default), 'typedAhead'
// (enabled, nothing focused and no default until the user moves the focus,
// the prompt shown), 'ready' (enabled, the default and focused).
function yesGuardRule(delay) {
  var active = false;
  var readyAt = 0;
  var typedAhead = false;
  var pointerMoved = false;
  var keptAway = {};  // code -> whether its events hold Yes
  var passed = {};    // code -> true: its press reached the alert, until released
  function shown(now) {
    if (!active || now < readyAt) return 'held';
    return typedAhead ? 'typedAhead' : 'ready';
  }
  function restart(made) { readyAt = Math.max(readyAt, made + delay); }
  return {
    activated: function (made) {
      active = true;
      readyAt = made + delay;
    },
    deactivated: function () {
      active = false;
      keptAway = {};
      passed = {};
    },
    key: function (kind, code, stroke, made, focus) {
      var wasHeld = shown(made) === 'held';
      if (wasHeld) restart(made);
      if (kind === 'dismiss' || kind === 'modifier') return true;
      if (stroke === 'press') {
        delete keptAway[code];
        delete passed[code];
      }
      if (Object.prototype.hasOwnProperty.call(keptAway, code)) {
        if (keptAway[code]) restart(made);
        if (stroke === 'release') delete keptAway[code];
        return false;
      }
      if (stroke === 'release') {
        delete passed[code];
        return true;
      }
      // Made while held, or the repeat of a key pressed where the alert did
      // not see it (in another window): typing for elsewhere.
      if (wasHeld || (stroke === 'repeat' && passed[code] !== true)) {
        typedAhead = true;
        restart(made);
        keptAway[code] = true;
        delete passed[code];
        return false;
      }
      var reaches = false;
      if (kind === 'accessYes' || kind === 'tab') {
        reaches = true;
      } else if (kind === 'answer') {
        reaches = focus !== 'none' || !typedAhead;
      } else if (kind === 'arrow') {
        reaches = focus !== 'none';
      } else {
        typedAhead = true;
        restart(made);
      }
      if (reaches) {
        passed[code] = true;
      } else {
        keptAway[code] = kind === 'other';
      }
      return reaches;
    },
    pointerMoved: function () { pointerMoved = true; },
    press: function (target, pointer, made) {
      if (target === 'no') return true;
      var wasHeld = shown(made) === 'held';
      var deliberate = pointer === 'touch' || pointerMoved;
      if (target === 'yes' && !wasHeld && deliberate) return true;
      restart(made);
      return false;
    },
    shown: shown,
    // While held in an active alert: ms until shown() changes, never early.
    askAgainIn: function (now) {
      if (!active || now >= readyAt) return null;
      return Math.ceil(readyAt - now) + 1;
    },
  };
}
// The rule's kind of a key, from charactersIgnoringModifiers. Return, Enter
// and space press the default or the focused button; Tab and Shift-Tab move
// the focus (with keyboard navigation on); the arrow keys move it between
// the buttons; Escape is the cancel button's. Alert buttons have no access
// keys, so there is no 'accessYes'; modifiers come as no key event at all.
function keyKind(chars) {
  if (chars === '\r' || chars === '\u0003' || chars === ' ') return 'answer';
  if (chars === '\t' || chars === '\u0019') return 'tab';
  if (chars.length === 1 && chars.charCodeAt(0) >= 0xF700 && chars.charCodeAt(0) <= 0xF703) {
    return 'arrow';  // NSUpArrowFunctionKey .. NSRightArrowFunctionKey
  }
  if (chars === '\u001b') return 'dismiss';
  return 'other';
}
// Drives the OK button `ok` of `alert` by yesGuardRule: every key and
// click is judged by when it was made, the NSEvent's timestamp, against the
// moment the alert became key, systemUptime read then (late rather than
// early; both are seconds since the system started). A key or click the
// rule keeps never reaches the alert. The alert shows what the rule says:
// - held: OK disabled, without its Return, no button the first responder,
//   its accessibility help `heldHelp`;
// - typedAhead: OK enabled but without its Return, no button the first
//   responder until the user moves the focus (Tab, with keyboard
//   navigation on), `prompt` shown under the message in `promptLabel`,
//   whose room the alert keeps at all times, and OK's help the same;
// - ready: OK enabled, the default button (Return) and the first responder,
//   without help.
// A click on OK answers once OK is not held and the pointer has moved since
// the alert appeared; a press elsewhere in the alert holds OK again. The
// cancel button, Escape and the close are never held. The helper has no
// window but the alert's, so every event it receives is the alert's.
function guardOk(alert, ok, cancel, delay, heldHelp, prompt, promptLabel) {
  var window = alert.window;
  var rule = yesGuardRule(delay);
  var shown = null;
  var timers = 0;                 // the current timer's number
  var pointerAt = $.NSEvent.mouseLocation;
  function now() { return $.NSProcessInfo.processInfo.systemUptime * 1000; }
  function madeAt(event) { return Math.min(event.timestamp * 1000, now()); }
  function focus() {
    var responder = window.firstResponder;
    if (responder.isNil()) return 'none';
    if (responder.isEqual(ok)) return 'yes';
    if (responder.isEqual(cancel)) return 'no';
    return 'none';
  }
  // Shows OK as the rule says now; `anew`: its focus too, though unchanged.
  function show(anew) {
    var state = rule.shown(now());
    if (state !== shown || anew) {
      shown = state;
      ok.enabled = state !== 'held';
      ok.keyEquivalent = state === 'ready' ? '\r' : '';
      ok.accessibilityHelp = state === 'held' ? heldHelp : state === 'typedAhead' ? prompt : $();
      promptLabel.hidden = state !== 'typedAhead';
      window.makeFirstResponder(state === 'ready' ? ok : $());
    }
    var wait = rule.askAgainIn(now());
    if (wait === null) return;
    var mine = ++timers;
    var timer = $.NSTimer.timerWithTimeIntervalRepeatsBlock(wait / 1000, false, function (t) {
      if (mine === timers) show(false);
    });
    $.NSRunLoop.currentRunLoop.addTimerForMode(timer, $.NSRunLoopCommonModes);
  }
  function pointerMoved() {
    var at = $.NSEvent.mouseLocation;
    if (at.x !== pointerAt.x || at.y !== pointerAt.y) rule.pointerMoved();
  }
  function over(button, event) {
    return button.mouseInRect(button.convertPointFromView(event.locationInWindow, $()),
                              button.bounds);
  }
  var center = $.NSNotificationCenter.defaultCenter;
  center.addObserverForNameObjectQueueUsingBlock(
      $.NSWindowDidBecomeKeyNotification, window, $(), function (n) {
        rule.activated(now());
        show(true);
      });
  center.addObserverForNameObjectQueueUsingBlock(
      $.NSWindowDidResignKeyNotification, window, $(), function (n) {
        rule.deactivated();
        show(true);
      });
  window.acceptsMouseMovedEvents = true;
  // The monitor's answer: the event to go on, or nil to keep it from the alert.
  $.NSEvent.addLocalMonitorForEventsMatchingMaskHandler(
      $.NSEventMaskKeyDown | $.NSEventMaskKeyUp | $.NSEventMaskLeftMouseDown |
      $.NSEventMaskMouseMoved, function (event) {
        var type = event.type;
        var reaches = true;
        if (type === $.NSEventTypeMouseMoved) {
          pointerMoved();
        } else if (type === $.NSEventTypeLeftMouseDown) {
          pointerMoved();
          var target = over(cancel, event) ? 'no' : over(ok, event) ? 'yes' : 'elsewhere';
          reaches = rule.press(target, 'mouse', madeAt(event)) || target === 'elsewhere';
        } else {
          var stroke = type === $.NSEventTypeKeyUp ? 'release' : event.isARepeat ? 'repeat' : 'press';
          reaches = rule.key(keyKind(event.charactersIgnoringModifiers.js), event.keyCode, stroke,
                             madeAt(event), focus());
        }
        show(false);
        return reaches ? event : $();
      });
  show(true);
}
// A label for `text` under the alert's message, hidden: the alert's
// accessory view, as tall as the text needs, so that the alert has its room
// from the start and keeps its size when it shows.
function promptUnderMessage(alert, text) {
  var label = $.NSTextField.wrappingLabelWithString(text);
  label.preferredMaxLayoutWidth = 220;
  var size = label.fittingSize;
  label.frame = $.NSMakeRect(0, 0, 220, Math.ceil(size.height));
  label.hidden = true;
  var room = $.NSView.alloc.initWithFrame($.NSMakeRect(0, 0, 220, Math.ceil(size.height)));
  room.addSubview(label);
  alert.accessoryView = room;
  return label;
}
function run(argv) {
  endWithTheScanner();
  comeForward();
  var alert = $.NSAlert.alloc.init;
  alert.alertStyle = $.NSAlertStyleInformational;
  alert.messageText = argv[0];
  // The first button added is the rightmost; guardOk makes it the default.
  var ok = alert.addButtonWithTitle(argv[4]);
  var cancel = alert.addButtonWithTitle(argv[5]);
  cancel.keyEquivalent = '\u001b';
  useIcon(alert, argv[6]);
  var prompt = promptUnderMessage(alert, argv[9]);
  fitName(alert, argv[1], argv[2], argv[3]);
  alert.layout;
  guardOk(alert, ok, cancel, guardDelay(argv[7]), argv[8], argv[9], prompt);
  onEverySpace(alert.window);
  // 1000: NSAlertFirstButtonReturn, the first button added.
  if (alert.runModal === 1000) return argv[4];
  var cancelled = new Error('User canceled.');
  cancelled.errorNumber = -128;
  throw cancelled;
})";

// argv[0]: the description. A small panel with an animated indeterminate bar
// and a Cancel button; Cancel, Escape and the close button end the process.
// It prints the shown line once the panel is on screen; a script that fails
// before then has not shown it.
//
// Each line on its standard input is a hint, a JSON object {"text": ...,
// "command": ...} of two strings (the command empty when there is none):
// shown below the bar in place of the one before, as an information message
// (the system's information symbol beside the text), and announced to
// VoiceOver, command included; an empty text takes it away. A line that is
// not such an object is passed over. The command stands below the text,
// each of its shell commands (its parts joined by " && ") on a line of its
// own, in the monospaced system font, selectable and never broken: a
// command too long for its room scrolls. Beside it the button "Copy" puts
// the whole command on the general pasteboard, exactly as it came; it is
// hidden while the hint has no command, reached with Tab when keyboard
// navigation is on, and answers Command-C, which nothing else in the panel
// takes (the helper has no menu bar, so no Edit menu). Escape stays
// Cancel's. The hint's room is the panel's from the start, as large as the
// longest hint needs with a two-line command, so that neither the panel's
// size nor Cancel's place changes when a hint comes, changes or goes.
inline constexpr const char* kProgressScript = SCANNER_HELPER_PRELUDE R"(
// What the hint's room is measured with: a text longer than the longest the
// scanner gives, and a command of two lines.
var kMeasureHint = 'Halcyonix Scanner may not use the local network, so announcements on UDP ' +
    'port 38733 cannot reach it. Turn it on in System Settings \u203a Privacy & Security \u203a ' +
    'Local Network next to Halcyonix Scanner, or next to the app you started it from (for ' +
    'example your terminal). A VPN on this Mac can block the local network too.';
var kMeasureCommand = 'sudo firewall-cmd --permanent --zone=public --add-service=halcyonix-scanner\n' +
    'sudo firewall-cmd --reload';
// The panel's layout, in points: its content is kWidth wide, with margins
// of 20; the hint's symbol is kSymbol square, its text starts at kTextX.
var kWidth = 460;
var kSymbol = 20;
var kTextX = 48;
var kButtonWidth = 96;
var kButtonHeight = 32;
// The hint as the scanner sent it, from one line of input: {text, command},
// or null for a line that is not one.
function parseHint(line) {
  var hint;
  try {
    hint = JSON.parse(line);
  } catch (e) {
    return null;
  }
  if (hint === null || typeof hint !== 'object' || typeof hint.text !== 'string' ||
      typeof hint.command !== 'string') {
    return null;
  }
  return {text: hint.text, command: hint.command};
}
// The command as it is shown: each of its shell commands on a line of its own.
function commandLines(command) {
  return command.split(' && ').join('\n');
}
// The information symbol: SF Symbols' "info.circle" (macOS 11 and later,
// which the bundle requires), else the named system image for information.
function informationImage() {
  var image = $.NSImage.imageWithSystemSymbolNameAccessibilityDescription(
      'info.circle', 'Information');
  if (image.isNil()) image = $.NSImage.imageNamed($.NSImageNameInfo);
  return image;
}
function run(argv) {
  endWithTheScanner(showHint);
  var app = comeForward();
  var textWidth = kWidth - 20 - kTextX;
  var hint = $.NSTextField.wrappingLabelWithString(kMeasureHint);
  hint.preferredMaxLayoutWidth = textWidth;
  var textRoom = Math.ceil(hint.fittingSize.height);
  hint.stringValue = '';
  hint.selectable = true;
  hint.hidden = true;
  // The command, in a label that never wraps, scrolled in a room of its own
  // below the text (the monospaced system font is there from macOS 10.15).
  var command = $.NSTextField.labelWithString(kMeasureCommand);
  command.font = $.NSFont.monospacedSystemFontOfSizeWeight($.NSFont.systemFontSize,
                                                           $.NSFontWeightRegular);
  command.selectable = true;
  // Two lines, and below them a horizontal scroller where scrollers take room.
  var commandRoom = Math.max(Math.ceil(command.fittingSize.height) + 16, kButtonHeight);
  command.stringValue = '';
  var room = textRoom + 8 + commandRoom;
  var copyX = kWidth - 20 - kButtonWidth;
  var scroller = $.NSScrollView.alloc.initWithFrame(
      $.NSMakeRect(kTextX, 52, copyX - 12 - kTextX, commandRoom));
  scroller.hasHorizontalScroller = true;
  scroller.hasVerticalScroller = true;
  scroller.autohidesScrollers = true;
  scroller.drawsBackground = false;
  scroller.borderType = $.NSNoBorder;
  scroller.documentView = command;
  scroller.hidden = true;
  hint.frame = $.NSMakeRect(kTextX, 52 + commandRoom + 8, textWidth, textRoom);
  var symbol = $.NSImageView.imageViewWithImage(informationImage());
  symbol.frame = $.NSMakeRect(20, 52 + room - kSymbol, kSymbol, kSymbol);
  symbol.hidden = true;
  // The button's action: a class of our own, the one way to give a button
  // a target from JavaScript. `shown` is the command of the hint on screen.
  var shown = '';
  ObjC.registerSubclass({
    name: 'HalcyonixHintCopier',
    methods: {
      'copyCommand:': {
        types: ['void', ['id']],
        implementation: function (sender) {
          if (shown === '') return;
          var pasteboard = $.NSPasteboard.generalPasteboard;
          pasteboard.declareTypesOwner($([$.NSPasteboardTypeString]), $());
          pasteboard.setStringForType(shown, $.NSPasteboardTypeString);
        },
      },
    },
  });
  var copier = $.HalcyonixHintCopier.alloc.init;
  var copy = $.NSButton.buttonWithTitleTargetAction('Copy', copier, 'copyCommand:');
  copy.frame = $.NSMakeRect(copyX, 52 + commandRoom - kButtonHeight, kButtonWidth, kButtonHeight);
  copy.keyEquivalent = 'c';
  copy.keyEquivalentModifierMask = $.NSEventModifierFlagCommand;
  copy.hidden = true;
  var panel = $.NSPanel.alloc.initWithContentRectStyleMaskBackingDefer(
      $.NSMakeRect(0, 0, kWidth, 126 + room), $.NSWindowStyleMaskTitled | $.NSWindowStyleMaskClosable,
      $.NSBackingStoreBuffered, false);
  // A panel hides while its application is inactive, and this one, with no
  // Dock icon, could not be brought back: it stays, above ordinary windows,
  // on every Space, so that Cancel is always in reach.
  panel.hidesOnDeactivate = false;
  panel.floatingPanel = true;
  // Tab goes through the controls in their order on screen, Copy included
  // while it shows.
  panel.autorecalculatesKeyViewLoop = true;
  onEverySpace(panel);
  panel.title = argv[0];
  var label = $.NSTextField.labelWithString(argv[0]);
  label.frame = $.NSMakeRect(20, 88 + room, kWidth - 40, 20);
  var bar = $.NSProgressIndicator.alloc.initWithFrame($.NSMakeRect(20, 60 + room, kWidth - 40, 20));
  bar.style = $.NSProgressIndicatorStyleBar;
  bar.indeterminate = true;
  bar.startAnimation($());
  var cancel = $.NSButton.buttonWithTitleTargetAction('Cancel', app, 'terminate:');
  cancel.frame = $.NSMakeRect(copyX, 12, kButtonWidth, kButtonHeight);
  cancel.keyEquivalent = '\u001b';
  panel.contentView.addSubview(label);
  panel.contentView.addSubview(bar);
  panel.contentView.addSubview(symbol);
  panel.contentView.addSubview(hint);
  panel.contentView.addSubview(scroller);
  panel.contentView.addSubview(copy);
  panel.contentView.addSubview(cancel);
  // Closing the panel ends the helper. The notification centre keeps the
  // block for as long as the helper runs.
  $.NSNotificationCenter.defaultCenter.addObserverForNameObjectQueueUsingBlock(
      $.NSWindowWillCloseNotification, panel, $(), function (notification) {
        app.terminate($());
      });
  // Lines arrive only once the run loop runs, when all of this exists.
  function showHint(line) {
    var given = parseHint(line);
    if (given === null) return;
    var text = given.text;
    shown = text === '' ? '' : given.command;
    hint.stringValue = text;
    command.stringValue = commandLines(shown);
    // The label as large as its lines, and never smaller than its room, so
    // that its first line stands at the room's top.
    var size = command.fittingSize;
    var inside = scroller.contentSize;
    command.frame = $.NSMakeRect(0, 0, Math.max(Math.ceil(size.width), inside.width),
                                 Math.max(Math.ceil(size.height), inside.height));
    var height = command.frame.size.height;
    command.scrollRectToVisible($.NSMakeRect(0, command.isFlipped ? 0 : height - 1, 1, 1));
    hint.hidden = text === '';
    symbol.hidden = text === '';
    scroller.hidden = shown === '';
    copy.hidden = shown === '';
    if (text === '') return;
    // Said at once too; a bridge without the call still shows the line.
    var said = shown === '' ? text : text + ' ' + shown;
    try {
      $.NSAccessibilityPostNotificationWithUserInfo(
          panel, $.NSAccessibilityAnnouncementRequestedNotification,
          $.NSDictionary.dictionaryWithObjectsForKeys(
              $([said, $.NSAccessibilityPriorityHigh]),
              $([$.NSAccessibilityAnnouncementKey, $.NSAccessibilityPriorityKey])));
    } catch (e) {
    }
  }
  panel.center;
  panel.makeKeyAndOrderFront($());
  if (!panel.isVisible) throw new Error('the progress panel did not appear');
  $.NSFileHandle.fileHandleWithStandardOutput.writeData(
      $('shown\n').dataUsingEncoding($.NSUTF8StringEncoding));
  app.run;
})";

#undef SCANNER_HELPER_PRELUDE

}  // namespace scanner::dialogs::scripts
