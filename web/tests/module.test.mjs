// tarsk.mjs under node: sessions of one engine are independent, a run gives the
// console's output and its diagnostics as values, variables come with their values,
// formulas and staleness, and a disposed session is gone.
// Usage: node tests/module.test.mjs path/to/tarsk.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

const { createEngine } = await import(pathToFileURL(process.argv[2]).href);
const engine = await createEngine();

test('two sessions in one engine keep their own variables', () => {
  const first = engine.newSession();
  const second = engine.newSession();
  assert.equal(first.run('x=1\ny=x+1\n').output, '>> x= 1\n\n>> y= 2\n\n');
  assert.equal(second.run('x=10').output, '>> x= 10\n\n');
  assert.equal(first.run('x=2').output, '>> x= 2\n>> y= 3\n\n');
  assert.deepEqual(second.variables(), [{ name: 'x', value: 10, formula: 'x=10', stale: false }]);
  assert.deepEqual(first.variables(), [
    { name: 'x', value: 2, formula: 'x=2', stale: false },
    { name: 'y', value: 3, formula: 'y=x+1', stale: false },
  ]);
  first.dispose();
  second.dispose();
  assert.throws(() => first.run('1'), /disposed/);
});

test('a run tells its diagnostics by line, variable, column, severity and message', () => {
  const s = engine.newSession();
  const { output, diagnostics } = s.run('w = 1/q\n3 4\nq=0\n\u00e9=1\n');
  const overflow = '       .. floating point overflow (=DBL_MAX)\n';
  const w = '>> w= inf\n' + overflow + '>> w= 1.797693134862316e+308\n\n';
  assert.equal(output, '      q.. q not defined (set to 0.0)\n' + w +
    '  4.. end of input expected\n\n' +
    '>> q= 0\n' + w +
    '\u00e9=.. identifier, number or \'(\' expected\n\n');
  assert.deepEqual(diagnostics, [
    { line: 1, variable: null, column: 6, severity: 'warning', message: 'q not defined (set to 0.0)' },
    { line: 1, variable: null, column: 7, severity: 'warning', message: 'floating point overflow (=DBL_MAX)' },
    { line: 2, variable: null, column: 2, severity: 'error', message: 'end of input expected' },
    { line: 3, variable: 'w', column: 7, severity: 'warning', message: 'floating point overflow (=DBL_MAX)' },
    { line: 4, variable: null, column: 0, severity: 'error', message: 'identifier, number or \'(\' expected' },
  ]);
  assert.deepEqual(s.run('1').diagnostics, []);
  // Left out on request, with the same output as a run that tells them; the next run
  // tells its own.
  const other = engine.newSession();
  const told = other.run('v=1/r\n');
  other.dispose();
  const plain = s.run('v=1/r\n', { diagnostics: false });
  assert.equal(plain.diagnostics, null);
  assert.equal(told.diagnostics.length, 2);
  assert.equal(plain.output, told.output);
  assert.deepEqual(plain.outputBytes, told.outputBytes);
  assert.deepEqual(s.run('v').diagnostics, []);
  s.dispose();
});

test('values are exact, staleness follows a refused pass, and the banner comes on request', () => {
  const s = engine.newSession();
  let chain = 'a0=1\n';
  for (let i = 1; i <= 12; ++i)
    chain += `a${i}=a${i - 1}/3\n`;
  s.run(chain);
  const { diagnostics } = s.run('a0=2');
  assert.deepEqual(diagnostics, [
    { line: 1, variable: 'a10', column: 0, severity: 'warning', message: 'stopped: more than 10 recursive calls' },
  ]);
  const values = new Map(s.variables().map((v) => [v.name, v]));
  assert.equal(values.get('a1').value, 2 / 3);
  assert.equal(values.get('a11').stale, true);
  assert.equal(values.get('a10').stale, false);
  assert.match(s.run('1', { banner: true }).output, /^Tarsk toy language: .*\n.*\n\n>> = 1\n\n$/);
  s.dispose();
});
