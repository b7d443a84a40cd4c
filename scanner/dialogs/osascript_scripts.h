// The fixed scripts that the macOS helpers run, one per kind of box, all in
// JavaScript for Automation. Texts reach a script only as its arguments
// (argv), never as part of its source.
//
// Every helper's standard input is a pipe whose other end the scanner holds
// and never writes to: the input ends only when the scanner has ended, and
// the helper then ends too, whatever its box is doing, so that no box
// outlives the program.
#pragma once

namespace scanner::dialogs::scripts {

// The line the progress helper prints once its panel is on screen.
inline constexpr const char* kShownLine = "shown";

// Ends the helper as soon as its standard input ends. Called first by every
// script; the notice arrives in every run loop mode, modal alerts included.
#define SCANNER_HELPER_PRELUDE                                                          \
  "ObjC.import('Cocoa');\n"                                                             \
  "ObjC.import('stdlib');\n"                                                            \
  "function endWithTheScanner() {\n"                                                    \
  "  var input = $.NSFileHandle.fileHandleWithStandardInput;\n"                         \
  "  $.NSNotificationCenter.defaultCenter.addObserverForNameObjectQueueUsingBlock(\n"   \
  "      $.NSFileHandleReadCompletionNotification, input, $(),\n"                       \
  "      function (notification) { $.exit(0); });\n"                                    \
  "  input.readInBackgroundAndNotifyForModes(\n"                                        \
  "      $.NSArray.arrayWithObject($.NSRunLoopCommonModes));\n"                         \
  "}\n"

// argv[0]: the headline. The standard alert of the critical kind with its one
// button.
inline constexpr const char* kErrorScript = SCANNER_HELPER_PRELUDE R"(
function run(argv) {
  endWithTheScanner();
  var app = Application.currentApplication();
  app.includeStandardAdditions = true;
  app.displayAlert(argv[0], {as: 'critical'});
})";

// argv: the headline, the message, the OK label, the cancel label. Prints the
// label of the button pressed; the cancel button ends it with error -128.
inline constexpr const char* kQuestionScript = SCANNER_HELPER_PRELUDE R"(
function run(argv) {
  endWithTheScanner();
  var app = Application.currentApplication();
  app.includeStandardAdditions = true;
  var answer = app.displayAlert(argv[0], {message: argv[1], buttons: [argv[3], argv[2]],
                                          defaultButton: 2, cancelButton: 1});
  return answer.buttonReturned;
})";

// argv[0]: the description. A small panel with an animated indeterminate bar
// and a Cancel button; Cancel, Escape and the close button end the process.
// It prints the shown line once the panel is on screen; a script that fails
// before then has not shown it.
inline constexpr const char* kProgressScript = SCANNER_HELPER_PRELUDE R"(
function run(argv) {
  endWithTheScanner();
  var app = $.NSApplication.sharedApplication;
  app.setActivationPolicy($.NSApplicationActivationPolicyAccessory);
  var panel = $.NSPanel.alloc.initWithContentRectStyleMaskBackingDefer(
      $.NSMakeRect(0, 0, 380, 118), $.NSWindowStyleMaskTitled | $.NSWindowStyleMaskClosable,
      $.NSBackingStoreBuffered, false);
  // A panel hides while its application is inactive, and this one, with no
  // Dock icon, could not be brought back: it stays, above ordinary windows,
  // on every Space, so that Cancel is always in reach.
  panel.hidesOnDeactivate = false;
  panel.floatingPanel = true;
  panel.collectionBehavior = $.NSWindowCollectionBehaviorCanJoinAllSpaces |
      $.NSWindowCollectionBehaviorFullScreenAuxiliary;
  panel.title = argv[0];
  var label = $.NSTextField.labelWithString(argv[0]);
  label.frame = $.NSMakeRect(20, 80, 340, 20);
  var bar = $.NSProgressIndicator.alloc.initWithFrame($.NSMakeRect(20, 52, 340, 20));
  bar.style = $.NSProgressIndicatorStyleBar;
  bar.indeterminate = true;
  bar.startAnimation($());
  var cancel = $.NSButton.buttonWithTitleTargetAction('Cancel', app, 'terminate:');
  cancel.frame = $.NSMakeRect(266, 12, 96, 32);
  cancel.keyEquivalent = '\u001b';
  panel.contentView.addSubview(label);
  panel.contentView.addSubview(bar);
  panel.contentView.addSubview(cancel);
  ObjC.registerSubclass({
    name: 'ScannerProgressDelegate',
    protocols: ['NSWindowDelegate'],
    methods: {'windowWillClose:': function (notification) {
      $.NSApplication.sharedApplication.terminate($());
    }}
  });
  // A window does not keep its delegate: this variable does, for as long as
  // the panel runs.
  var delegate = $.ScannerProgressDelegate.alloc.init;
  panel.delegate = delegate;
  panel.center;
  panel.makeKeyAndOrderFront($());
  if (!panel.isVisible) throw new Error('the progress panel did not appear');
  // Asking to be the active application is a wish only; the panel does not
  // depend on it being granted.
  if (app.respondsToSelector('activate')) {
    app.activate;
  } else {
    app.activateIgnoringOtherApps(true);
  }
  $.NSFileHandle.fileHandleWithStandardOutput.writeData(
      $('shown\n').dataUsingEncoding($.NSUTF8StringEncoding));
  app.run;
})";

#undef SCANNER_HELPER_PRELUDE

}  // namespace scanner::dialogs::scripts
