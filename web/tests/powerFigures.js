// The page's engine where its power is slowest, printed against its goal: near-ties next
// to 1 (bases within 2^-32 of 1 whose x^y lies within about 2^-100 of a midpoint between
// two doubles), which only the slow path decides. They run under node as lines of a
// session, against as many lines of powers of the same bases that the fast path decides:
// the difference per line is the slow path's cost. The median of `runs` pairs of runs.
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const runs = Number(process.env.TARSK_FIGURE_RUNS ?? 5);
const count = 2000;

// Lines x^y, the first of each pair a near-tie and the second the same base with another
// exponent, written with 17 digits so that they read back as the same doubles.
function powerLines() {
  const nearTies = [];
  const others = [];
  for (let i = 0; i < count; ++i) {
    const offset = (1 + ((i * 7919) % 1048576)) * 2 ** -52;
    const x = i % 2 === 0 ? 1 + offset : 1 - offset / 2;
    const y = Math.log1p(((i % 8) + 0.5) * 2 ** -52) / Math.log(x);
    nearTies.push(`${x.toPrecision(17)}^${y.toPrecision(17)}`);
    others.push(`${x.toPrecision(17)}^${(y * 0.7371).toPrecision(17)}`);
  }
  return { nearTies: nearTies.join('\n') + '\n', others: others.join('\n') + '\n' };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function timeRun(session, text) {
  const start = performance.now();
  session.run(text);
  return performance.now() - start;
}

export async function printPowerFigures(pageDir) {
  const { createEngine } = await import(pathToFileURL(join(pageDir, 'tarsk.mjs')).href);
  const engine = await createEngine();
  const session = engine.newSession();
  const { nearTies, others } = powerLines();
  timeRun(session, nearTies);
  const costs = [];
  for (let i = 0; i < runs; ++i)
    costs.push((timeRun(session, nearTies) - timeRun(session, others)) * 1000 / count);
  session.dispose();
  const cost = median(costs);
  console.log(`power's slow path, near-ties next to 1: ${cost.toFixed(1)} us a line (goal: at most 20 us, ${cost <= 20 ? 'holds' : 'MISSED'})`);
}
