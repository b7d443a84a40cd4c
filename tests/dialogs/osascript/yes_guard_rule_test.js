// The macOS question script's own copy of the guard's rule (yesGuardRule),
// run in the model of the bridge (jxa_model.js) against the table of cases
// that the scanner's YesGuardRule is tested with:
//
//   node yes_guard_rule_test.js SCRIPTS_PRINTER CASES_JSON
//
// SCRIPTS_PRINTER prints the backend's scripts (print_osascript_scripts).
'use strict';

const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const test = require('node:test');
const vm = require('vm');
const {bridgeContext} = require('./jxa_model.js');

const [printer, casesFile] = process.argv.slice(2);
const scripts = JSON.parse(childProcess.execFileSync(printer, {encoding: 'utf8'}));
const {delay, cases} = JSON.parse(fs.readFileSync(casesFile, 'utf8'));

// The question script's functions, its run handler not called.
const context = bridgeContext();
vm.runInContext(scripts.question, context);

// The keys the table names, as the script classes them; any other is typing.
const kinds = {
  Return: 'answer', space: 'answer', 'Alt+Y': 'accessYes', Tab: 'tab', Up: 'arrow', Down: 'arrow',
  Left: 'arrow', Right: 'arrow', Escape: 'dismiss', 'Alt+N': 'dismiss', Shift: 'modifier',
};
const start = 3600000;

for (const c of cases) {
  test(c.what, () => {
    const rule = context.yesGuardRule(delay);
    for (const step of c.steps) {
      const at = start + step.at;
      const where = 'at ' + step.at + ' ms: ' + step.do + ' ' + (step.key || step.on || '');
      const reaches = step.expect === 'reaches';
      if (step.do === 'activate') {
        rule.activated(at);
      } else if (step.do === 'deactivate') {
        rule.deactivated();
      } else if (step.do === 'check') {
        assert.strictEqual(rule.shown(at), step.shown, where);
      } else if (step.do === 'move') {
        rule.pointerMoved();
      } else if (step.do === 'click') {
        assert.strictEqual(rule.press(step.on, step.pointer || 'mouse', at), reaches, where);
      } else {
        assert.ok(['press', 'repeat', 'release'].includes(step.do), where);
        // The focus the step names, or the one the alert shows: Yes when ready.
        const focus = step.focus || (rule.shown(at) === 'ready' ? 'yes' : 'none');
        assert.strictEqual(rule.key(kinds[step.key] || 'other', step.key, step.do, at, focus),
                           reaches, where);
      }
    }
  });
}

test('the table holds cases at 499 and 500 ms after the activation', () => {
  const ats = cases.flatMap((c) => c.steps.map((s) => s.at));
  assert.ok(ats.includes(499) && ats.includes(500));
});
