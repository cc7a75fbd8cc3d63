// The page's engine against the console program on the same piped input: the engine
// runs under node through cli.mjs, as the page's worker runs it, and each figure is the
// median, over pairs of runs taken in turn, of the CPU time (user and system, of the
// process and its children) of the engine's run over the program's. Two workloads: a
// million expression lines of the benchmark suite's four shapes, and a million formulas
// that read x, then two changes of x that evaluate them all again.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const pairs = Number(process.env.TARSK_ENGINE_PAIRS ?? 3);
const most = 3;

// The same numbers in every run: a 32-bit xorshift sequence from a fixed seed.
function* draws(seed) {
  let state = seed;
  for (;;) {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    yield state >>> 0;
  }
}

function expressionLines(count) {
  const next = draws(1);
  const below = (bound) => next.next().value % bound;
  const decimal = () => {
    const thousandths = 1000 + below(99000);
    return `${Math.floor(thousandths / 1000)}.${String(thousandths % 1000).padStart(3, '0')}`;
  };
  const lines = [];
  for (let i = 0; i < count; ++i) {
    const [a, b, c, d, e, f] = [decimal(), decimal(), decimal(), decimal(), decimal(), decimal()];
    const shapes = [
      `${a}*(${b}+${c})/${2 + below(8)}-${d}^${2 + below(2)}+${1 + below(99)}`,
      `(${a}-${b})*(${c}+${d})/${e}+${f}^${2 + below(2)}`,
      `${a}/(${b}+${c}*${d})-(${e}-${f})^2`,
      `(${a}+${b})*(${c}-${d})*${e}/${f}`,
    ];
    lines.push(shapes[i % 4]);
  }
  return lines.join('\n') + '\n';
}

function fanOutLines(count) {
  const lines = ['x=1'];
  for (let i = 0; i < count; ++i)
    lines.push(`f${String(i).padStart(7, '0')}=x`);
  lines.push('x=2', 'x=3');
  return lines.join('\n') + '\n';
}

// CPU seconds of one run of command over the file, through bash's own accounting of
// the process it starts; a run that fails throws, since its time says nothing.
function cpuSeconds(command, file) {
  const script = `TIMEFORMAT='%3U %3S'; time (${command} < '${file}' > /dev/null)`;
  const run = spawnSync('bash', ['-c', script], { encoding: 'utf8' });
  if (run.status !== 0)
    throw new Error(`${command} failed with status ${run.status}: ${run.stderr.trim()}`);
  const [user, system] = run.stderr.trim().split('\n').pop().split(' ').map(Number);
  return user + system;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function compare(name, text, runner, nativeProgram, directory) {
  const file = join(directory, `${name.replace(/\W+/g, '-')}.txt`);
  writeFileSync(file, text);
  const ratios = [];
  for (let i = 0; i < pairs; ++i) {
    const engine = cpuSeconds(`node '${runner}'`, file);
    const native = cpuSeconds(`'${nativeProgram}'`, file);
    ratios.push(engine / native);
  }
  const ratio = median(ratios);
  console.log(`${name}: page engine CPU over native ${ratio.toFixed(2)} (goal: at most ${most}, ${ratio <= most ? 'holds' : 'MISSED'})`);
}

// runner is cli.mjs beside the engine it runs.
export function printEngineFigures(runner, nativeProgram) {
  if (!runner || !nativeProgram || !existsSync(nativeProgram)) {
    console.log('page engine over native: no native program (configure with -DTARSK_NATIVE_PROGRAM=path/to/tarsk)');
    return;
  }
  const directory = mkdtempSync(join(tmpdir(), 'tarsk-engine-figures-'));
  try {
    compare('1,000,000 expression lines', expressionLines(1000000), runner, nativeProgram, directory);
    compare('1,000,000 readers of x, then two changes', fanOutLines(1000000), runner, nativeProgram, directory);
  } finally {
    rmSync(directory, { recursive: true, force: true });
  }
}
