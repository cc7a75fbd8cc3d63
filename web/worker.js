// The engine's host: runs in a Web Worker so that long work never holds up the page.
//
// Messages in:  {type: 'run', id, lines}   evaluate the lines in order, as piped input
//               {type: 'stop'}             stop every run at the next line boundary
//               {type: 'complete', id, text}
//               {type: 'reset'}            stop everything and start a fresh engine
// Messages out: {type: 'ready', banner, table}
//               {type: 'output', id, items: [{line, output}], done, total}
//               {type: 'finished', id, table, before, stopped} or {type: 'failed', id, message}
//               {type: 'completion', id, start, names, common}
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

// One chunk through the engine; every line is sent with its line feed, so an empty line
// stays a line.
function runChunk(engine, lines) {
  const bytes = encoder.encode(lines.map((line) => line + '\n').join(''));
  const { output, lineEnds } = engine.run(bytes, false);
  let start = 0;
  return lines.map((line, i) => {
    const end = lineEnds[i] ?? output.length;
    const item = { line, output: output.subarray(start, end) };
    start = end;
    return item;
  });
}

// The table after a failure, unless the engine itself has stopped working.
function tableOrNothing(engine) {
  try {
    return engine.table();
  } catch {
    return undefined;
  }
}

async function runLines(id, lines, generation) {
  const engine = await ready;
  let done = 0;
  try {
    let before;
    while (done < lines.length && generation === stopGeneration) {
      const chunk = lines.slice(done, done + chunkLines);
      let items;
      if (done + chunk.length < lines.length) {
        items = runChunk(engine, chunk);
      } else {
        // The table just before the last statement, for the marks of what it changed.
        items = runChunk(engine, chunk.slice(0, -1));
        before = engine.table();
        items = items.concat(runChunk(engine, chunk.slice(-1)));
      }
      done += chunk.length;
      postMessage({ type: 'output', id, items, done, total: lines.length });
      if (done < lines.length)
        await yieldToMessages();
    }
    postMessage({ type: 'finished', id, table: engine.table(), before, stopped: done < lines.length });
  } catch (error) {
    postMessage({ type: 'failed', id, message: error.message, table: tableOrNothing(engine) });
  }
}

onmessage = async ({ data }) => {
  if (data.type === 'run') {
    const generation = stopGeneration;
    queue = queue.then(() => runLines(data.id, data.lines, generation));
  } else if (data.type === 'stop') {
    ++stopGeneration;
  } else if (data.type === 'reset') {
    ++stopGeneration;
    queue = queue.then(startFresh);
  } else if (data.type === 'complete') {
    let completion = { start: 0, names: [], common: '' };
    try {
      completion = (await ready).complete(encoder.encode(data.text));
    } catch {
      // No engine, no names: the line stays as it is.
    }
    postMessage({ type: 'completion', id: data.id, ...completion });
  }
};
