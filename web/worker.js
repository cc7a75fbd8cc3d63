// The engine's host: runs in a Web Worker so that long work never holds up the page.
//
// Messages in:  {type: 'run', id, text}    evaluate the lines of text in order, as piped input
//               {type: 'stop'}             stop every run at the next line boundary
//               {type: 'complete', id, text, limit}
//               {type: 'variable', id, name}
//               {type: 'reset'}            stop everything and start a fresh engine
// Messages out: {type: 'ready', banner, table}
//               {type: 'output', id, lines, output, ends, done, total, changes, last}
//                 after each chunk: the chunk's lines, the bytes they wrote and where
//                 each line's output ends in them; what the chunk changed in the table,
//                 and in the final chunk, apart, what its last line changed
//               {type: 'finished', id, stopped} or {type: 'failed', id, message, table}
//               {type: 'completion', id, start, count, names, common}
//               {type: 'variable', id, variable}
import { startEngine } from './engineCalls.js';

// Lines per call of the engine: small enough to stop soon and show progress often.
const chunkLines = 500;
const encoder = new TextEncoder();

// The engine's code is fetched once; a fresh engine is a new instance of it, so a new
// session makes no request.
const wasmBinary = fetch(new URL('./tarsk-engine.wasm', import.meta.url)).then((response) => {
  if (!response.ok)
    throw new Error(`tarsk-engine.wasm: ${response.status} ${response.statusText}`);
  return response.arrayBuffer();
});
let ready;
let queue = Promise.resolve();
// Runs that a stop cancels are those queued up to it.
let stopGeneration = 0;

function startFresh() {
  ready = wasmBinary.then((binary) => startEngine({ wasmBinary: binary }));
  ready.then((engine) => {
    const { output } = engine.run(new Uint8Array(0), true);
    postMessage({ type: 'ready', banner: output, table: engine.table() });
  }, (error) => postMessage({ type: 'failed', id: 0, message: String(error) }));
}

startFresh();

// Lets messages that came in meanwhile (a stop) be handled before the next chunk.
function yieldToMessages() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = resolve;
    channel.port2.postMessage(null);
  });
}

// Lines through the engine; every line is sent with its line feed, so an empty line
// stays a line. The end of each line's output, the last one's included.
function runLines(engine, lines) {
  if (lines.length === 0)
    return { output: new Uint8Array(0), ends: new Uint32Array(0) };
  const bytes = encoder.encode(lines.map((line) => line + '\n').join(''));
  const { output, lineEnds } = engine.run(bytes, false);
  const ends = new Uint32Array(lines.length);
  ends.set(lineEnds.subarray(0, lines.length));
  ends[lines.length - 1] = output.length;
  return { output, ends };
}

// The chunk that ends the run: its last line apart, for the marks of what it changed.
function runFinalChunk(engine, lines) {
  const first = runLines(engine, lines.slice(0, -1));
  const changes = engine.changes();
  const last = runLines(engine, lines.slice(-1));
  const output = new Uint8Array(first.output.length + last.output.length);
  output.set(first.output);
  output.set(last.output, first.output.length);
  const ends = new Uint32Array(lines.length);
  ends.set(first.ends);
  ends[lines.length - 1] = output.length;
  return { output, ends, changes, last: engine.changes() };
}

// The table after a failure, unless the engine itself has stopped working.
function tableOrNothing(engine) {
  try {
    return engine.table();
  } catch {
    return undefined;
  }
}

async function run(id, lines, generation) {
  const engine = await ready;
  let done = 0;
  try {
    while (done < lines.length && generation === stopGeneration) {
      const chunk = lines.slice(done, done + chunkLines);
      const final = done + chunk.length === lines.length;
      const result = final ? runFinalChunk(engine, chunk)
        : { ...runLines(engine, chunk), changes: engine.changes() };
      done += chunk.length;
      postMessage({ type: 'output', id, lines: chunk, done, total: lines.length, ...result },
        [result.output.buffer, result.ends.buffer]);
      if (!final)
        await yieldToMessages();
    }
    postMessage({ type: 'finished', id, stopped: done < lines.length });
  } catch (error) {
    postMessage({ type: 'failed', id, message: error.message, table: tableOrNothing(engine) });
  }
}

// An answer that needs the engine, or the fallback when there is none.
async function ask(question, fallback) {
  try {
    return question(await ready);
  } catch {
    return fallback;
  }
}

onmessage = async ({ data }) => {
  if (data.type === 'run') {
    const generation = stopGeneration;
    queue = queue.then(() => run(data.id, data.text.split('\n'), generation));
  } else if (data.type === 'stop') {
    ++stopGeneration;
  } else if (data.type === 'reset') {
    ++stopGeneration;
    queue = queue.then(startFresh);
  } else if (data.type === 'complete') {
    // No engine, no names: the line stays as it is.
    const completion = await ask((engine) => engine.complete(encoder.encode(data.text), data.limit),
      { start: 0, count: 0, names: [], common: '' });
    postMessage({ type: 'completion', id: data.id, ...completion });
  } else if (data.type === 'variable') {
    const variable = await ask((engine) => engine.variable(encoder.encode(data.name)), null);
    postMessage({ type: 'variable', id: data.id, variable });
  }
};
