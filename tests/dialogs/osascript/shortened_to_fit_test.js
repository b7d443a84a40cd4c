// The macOS question script's name shortening, run in the model of the
// bridge (jxa_model.js) against the table of cases that the scanner's own
// shortenedToFit is tested with:
//
//   node shortened_to_fit_test.js SCRIPTS_PRINTER CASES_JSON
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
const {cases} = JSON.parse(fs.readFileSync(casesFile, 'utf8'));

// The question script's functions, its run handler not called.
const context = bridgeContext();
vm.runInContext(scripts.question, context);

for (const c of cases) {
  test(c.what, () => {
    const measured = [];
    const fits = (text) => {
      measured.push(text);
      return Buffer.byteLength(text, 'utf8') <= c.budget && (c.wholeFits !== false || text !== c.shown);
    };
    assert.strictEqual(context.shortenedToFit(c.shown, fits), c.expected);
    assert.ok(measured.length <= 2 + Math.ceil(Math.log2(c.shown.length + 1)),
              'measured ' + measured.length + ' times');
  });
}

test('the table holds every kind of case', () => {
  assert.ok(cases.length >= 20, cases.length + ' cases');
});
