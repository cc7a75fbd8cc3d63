// The engine, on the page's own thread: a typed line is evaluated at once, in the task
// of its key, so that the frame after the key shows its result; a long run goes in
// slices of a few milliseconds, between which the page draws and takes keys. Runs,
// stops, completions and questions about one variable answer as promises.
//
// (A worker would keep even the longest line off the page's thread, but the browser
// hands a worker's answer to the page only after the frame that follows a key, which
// puts every typed line's result a frame late.)
import { startEngine, trap } from './engineCalls.js';

const encoder = new TextEncoder();
// A slice of a long run aims at this many milliseconds, its lines counted to fit.
const sliceTime = 10;
const largestSlice = 5000;

// The most a run works between two frames it lets the browser draw.
const frameEvery = 12;

// Until the browser has drawn a frame (its animation callbacks, where the page shows
// what the slices gave, then its paint), then on at once.
function nextFrame() {
  return new Promise((resolve) => requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = resolve;
    channel.port2.postMessage(null);
  }));
}

// Lets the page draw and take keys before the next slice, which then comes first.
function yieldToPage() {
  if (globalThis.scheduler?.yield)
    return globalThis.scheduler.yield();
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = resolve;
    channel.port2.postMessage(null);
  });
}

// Lines through the engine; every line is sent with its line feed, so an empty line
// stays a line. The lines evaluated, the end of each one's output (the last one's
// included), their output, and the diagnostics of each line, in the order printed. progress.evaluated counts the lines of the slice that
// ran, from the slice's line from, through a trap too; progress.abandoned gets the index
// in the slice of each line the engine abandoned for want of memory, which is left out.
function runLines(engine, lines, progress, from = 0) {
  if (lines.length === 0)
    return { lines, output: new Uint8Array(0), ends: new Uint32Array(0), diagnostics: [] };
  const bytes = encoder.encode(lines.map((line) => line + '\n').join(''));
  let result;
  try {
    result = engine.run(bytes, false);
  } catch (error) {
    progress.evaluated = from + (error.evaluated ?? 0);
    throw error;
  }
  progress.evaluated = from + lines.length;
  const { output, lineEnds, abandoned } = result;
  const ends = new Uint32Array(lines.length);
  ends.set(lineEnds.subarray(0, lines.length));
  ends[lines.length - 1] = output.length;
  const diagnostics = lines.map(() => []);
  for (const diagnostic of result.diagnostics)
    diagnostics[diagnostic.line - 1]?.push(diagnostic);
  if (abandoned.length === 0)
    return { lines, output, ends, diagnostics };
  return leaveOut(abandoned, { lines, output, ends, diagnostics }, progress, from);
}

// The lines of a run without those the engine abandoned, which a replay of the session
// would not give, nor their output: a line abandoned before it changed the table leaves
// the table as it was, the lines after it see what a replay without it sees. A line that
// changed the table before it was abandoned (an assignment stored, its readers not all
// evaluated again) leaves a table that no replay gives: from that line on the run is
// given up as after a trap, its lines before kept.
function leaveOut(abandoned, { lines, output, ends, diagnostics }, progress, from) {
  const changed = abandoned.find((line) => line.changed);
  const upTo = changed ? changed.index : lines.length;
  const left = new Set(abandoned.map((line) => line.index));
  const kept = [];
  const keptEnds = [];
  const keptDiagnostics = [];
  const parts = [];
  let size = 0;
  for (let i = 0; i < upTo; ++i) {
    if (left.has(i)) {
      progress.abandoned.push(from + i);
      continue;
    }
    const start = i === 0 ? 0 : ends[i - 1];
    parts.push(output.subarray(start, ends[i]));
    size += ends[i] - start;
    kept.push(lines[i]);
    keptEnds.push(size);
    keptDiagnostics.push(diagnostics[i]);
  }
  if (changed) {
    progress.evaluated = from + changed.index;
    throw trap(new Error('out of memory part way through a line that had changed the table'));
  }
  const keptOutput = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    keptOutput.set(part, at);
    at += part.length;
  }
  return { lines: kept, output: keptOutput, ends: Uint32Array.from(keptEnds), diagnostics: keptDiagnostics };
}

// The slice that ends the run: its last line apart, for the marks of what it changed.
function runFinalSlice(engine, lines, progress) {
  const first = runLines(engine, lines.slice(0, -1), progress);
  const last = runLines(engine, lines.slice(-1), progress, lines.length - 1);
  const output = new Uint8Array(first.output.length + last.output.length);
  output.set(first.output);
  output.set(last.output, first.output.length);
  const ends = new Uint32Array(first.ends.length + last.ends.length);
  ends.set(first.ends);
  ends.set(last.ends.map((end) => end + first.output.length), first.ends.length);
  return { lines: [...first.lines, ...last.lines], output, ends, diagnostics: [...first.diagnostics, ...last.diagnostics] };
}

const replaced = () => Object.assign(new Error('the session was replaced'), { replaced: true });

export class EngineHost {
  constructor() {
    // The engine's code is fetched once; a fresh engine is a new instance of it, so a
    // new session makes no request.
    this.binary = fetch(new URL('./tarsk-engine.wasm', import.meta.url)).then((response) => {
      if (!response.ok)
        throw new Error(`tarsk-engine.wasm: ${response.status} ${response.statusText}`);
      return response.arrayBuffer();
    });
    // Runs that a stop cancels are those asked for up to it; a restart cancels all.
    this.stopGeneration = 0;
    this.session = 0;
    // The runs asked for and not finished, the last of them settling after the others.
    this.pending = 0;
    this.running = null;
    // The instance, which a trap leaves unfit (broken), and the session of the page in it.
    this.instance = null;
    this.broken = false;
    this.engine = null;
    this.ready = this.fresh();
  }

  // The instance of the engine, a new one when there is none or it is broken.
  async startedInstance() {
    if (this.broken || !this.instance) {
      this.broken = false;
      this.instance = this.binary.then((wasmBinary) => startEngine({ wasmBinary }));
    }
    return this.instance;
  }

  // Resolves with {banner} of a fresh session, in the same instance unless that one
  // trapped.
  async fresh() {
    const session = this.session;
    const instance = await this.startedInstance();
    if (session !== this.session)
      throw replaced();
    this.engine = instance.newSession();
    const { output } = this.engine.run(new Uint8Array(0), true);
    return { banner: output };
  }

  // A fresh session (an empty table, nothing running): the runs under way are dropped
  // and their promises rejected, and the session before is freed.
  restart() {
    ++this.stopGeneration;
    ++this.session;
    this.pending = 0;
    this.running = null;
    if (this.engine && !this.broken)
      this.engine.dispose();
    this.engine = null;
    this.ready = this.fresh();
    return this.ready;
  }

  // A session of its own in the page's instance, for work beside the page's session
  // (the what-if plot), or null while there is no sound instance. What traps in it
  // breaks the instance for the page's session too: fail(error) marks it.
  async sideSession() {
    await this.ready.catch(() => {});
    if (this.broken || !this.engine)
      return null;
    return (await this.instance).newSession();
  }

  // For each of values, in a session of its own of the same instance: lines, then
  // input=value, as if typed after them. onPoint gets {input, output}, their values as
  // printed, and stops the sweep by returning false. Rejects when the instance is being
  // replaced, and with trapped set when it trapped, which leaves it broken.
  async sweep(lines, input, output, values, onPoint) {
    const text = lines.map((line) => line + '\n').join('');
    const valueOf = (side, name) => side.variable(encoder.encode(name))?.row[1];
    for (const value of values) {
      const side = await this.sideSession();
      if (!side)
        throw new Error('the engine is being replaced');
      let point;
      try {
        side.run(encoder.encode(`${text}${input}=${value}\n`), false);
        point = { input: valueOf(side, input), output: valueOf(side, output) };
        side.dispose();
      } catch (error) {
        this.broken = true;
        throw trap(error);
      }
      if (!onPoint(point))
        return;
      await yieldToPage();
    }
  }

  // Evaluates the lines of text (line feeds separate them) in order, after the runs
  // asked for before; onOutput gets {lines, output, ends, done, total, abandoned} after
  // each slice, lines those evaluated and abandoned [{at: the index in
  // the run, line}] those the engine abandoned for want of memory, left out of lines and
  // output. When nothing else runs, the first slice runs before run returns. Resolves
  // with {stopped, done: the lines evaluated before the stop, all of them without one}. When the engine trapped (or memory failed so that what it holds is
  // not what the lines shown give), rejects with {trapped, evaluated: the lines of the
  // slice under way that ran before the trap, which onOutput never got, at: the index in
  // the run of the first line not evaluated (the one it trapped on, unless it trapped
  // between lines; the run's length when it trapped after them all), total: the run's
  // length, line: the line at at, abandoned: as onOutput's, of the slice under way}; the
  // engine is not to be called again.
  run(text, onOutput) {
    const generation = this.stopGeneration;
    const session = this.session;
    const start = () => this.runNow(text.split('\n'), onOutput, generation, session);
    const run = this.pending > 0 ? this.running.then(start, start)
      : this.engine ? start() : this.ready.then(start);
    ++this.pending;
    this.running = run.catch(() => {}).finally(() => {
      if (session === this.session)
        --this.pending;
    });
    return run;
  }

  async runNow(lines, onOutput, generation, session) {
    let done = 0;
    let size = 64;
    // A yield alone may come back before the browser draws: every frameEvery ms the run
    // waits for a frame.
    let drawn = performance.now();
    while (done < lines.length && generation === this.stopGeneration) {
      if (session !== this.session)
        throw replaced();
      const began = performance.now();
      const slice = lines.slice(done, done + size);
      const final = done + slice.length === lines.length;
      const progress = { evaluated: 0, abandoned: [] };
      const abandonedLines = () => progress.abandoned.map((i) => ({ at: done + i, line: slice[i] }));
      let result;
      try {
        result = (final ? runFinalSlice : runLines)(this.engine, slice, progress);
      } catch (error) {
        this.broken = true;
        const at = done + progress.evaluated;
        const left = new Set(progress.abandoned);
        throw Object.assign(trap(error), {
          evaluated: slice.slice(0, progress.evaluated).filter((_, i) => !left.has(i)),
          at, total: lines.length, line: lines[at],
          abandoned: abandonedLines(),
        });
      }
      const abandoned = abandonedLines();
      done += slice.length;
      onOutput({ ...result, done, total: lines.length, abandoned });
      if (final)
        break;
      const spent = performance.now() - began;
      size = spent < sliceTime / 2 ? Math.min(largestSlice, size * 2)
        : spent > sliceTime ? Math.max(1, size >> 1) : size;
      if (performance.now() - drawn >= frameEvery) {
        await nextFrame();
        drawn = performance.now();
      } else {
        await yieldToPage();
      }
    }
    if (session !== this.session)
      throw replaced();
    return { stopped: done < lines.length, done };
  }

  // Stops the running and the queued runs between two lines.
  stop() {
    ++this.stopGeneration;
  }

  // An answer that needs the engine, or the fallback when there is none.
  async ask(question, fallback) {
    try {
      await this.ready;
      return question(this.engine);
    } catch {
      return fallback;
    }
  }

  // Resolves with {start, count, names, common} for the word that ends text, with at
  // most limit names.
  complete(text, limit) {
    // No engine, no names: the line stays as it is.
    return this.ask((engine) => engine.complete(encoder.encode(text), limit),
      { start: 0, count: 0, names: [], common: '' });
  }

  // The sheet of the page's session (engineCalls.js: sheet, rows, rowIndex), an empty
  // one without an engine or from one that trapped, which is not called again.
  sheet(now) {
    return this.sound((engine) => engine.sheet(now), [0, 0, 0]);
  }

  rows(first, count) {
    return this.sound((engine) => engine.rows(first, count), []);
  }

  rowIndex(name) {
    return this.sound((engine) => engine.rowIndex(encoder.encode(name)), -1);
  }

  sound(question, fallback) {
    try {
      return this.engine && !this.broken ? question(this.engine) : fallback;
    } catch {
      return fallback;
    }
  }

  // Resolves with {row, references, readers} of the variable, or null.
  variable(name) {
    return this.ask((engine) => engine.variable(encoder.encode(name)), null);
  }
}
