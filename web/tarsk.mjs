// tarsk's engine for JavaScript: one WebAssembly instance, any number of sessions in it.
//
//   import { createEngine } from './tarsk.mjs';
//   const engine = await createEngine();
//   const s = engine.newSession();
//   const { output, diagnostics } = s.run('x=2\ny=x*3\nz=q\n');
//   // output: '>> x= 2\n\n>> y= 6\n\n  q.. q not defined (set to 0.0)\n>> z= 0\n\n'
//   // diagnostics: [{ line: 3, variable: null, column: 2, severity: 'warning',
//   //                 message: 'q not defined (set to 0.0)' }]
//   s.variables();   // [{ name: 'q', value: 0, formula: '', stale: false }, ...]
//   s.dispose();
//
// A run prints what the console prints for the same lines piped in, without the banner
// (run(text, { banner: true }) writes it first; { diagnostics: false } leaves them out,
// for a caller that only wants the output). Text is a string, or bytes as a
// Uint8Array for input that is not UTF-8; output is the console's bytes decoded as UTF-8,
// and outputBytes the bytes themselves. Under node the engine's .wasm is read from
// beside this file; in a browser it is fetched from there, or options.wasmBinary gives it.
import createTarskEngine from './tarsk-engine.js';

const encoder = new TextEncoder();
const utf8 = new TextDecoder('utf-8');

// The .wasm's bytes under node, where the loader cannot fetch a file; undefined elsewhere.
async function wasmBytesUnderNode() {
  if (typeof process === 'undefined' || !process.versions?.node)
    return undefined;
  // A name the page's bundler leaves alone: the page never runs this part.
  const files = 'node:fs/promises';
  const { readFile } = await import(files);
  return readFile(new URL('./tarsk-engine.wasm', import.meta.url));
}

// The calls that move text in and out of the engine's memory: put copies bytes into
// its buffer, outputBytes copies the last call's output out, json reads it as JSON,
// abandoned reads the last run's notes of the lines it abandoned for want of memory
// ({index: counted from 0, changed: whether the line had changed the table by then}).
export function engineMemory(module) {
  function put(bytes) {
    const at = module._tarsk_input(bytes.length);
    module.HEAPU8.set(bytes, at);
  }

  function outputBytes() {
    const at = module._tarsk_output();
    return module.HEAPU8.slice(at, at + module._tarsk_output_size());
  }

  function json() {
    return JSON.parse(utf8.decode(outputBytes()));
  }

  function abandoned() {
    const from = module._tarsk_abandoned_lines() / 4;
    return Array.from(module.HEAPU32.subarray(from, from + module._tarsk_abandoned_count()),
      (noted) => ({ index: noted >>> 1, changed: (noted & 1) === 1 }));
  }

  return { put, outputBytes, json, abandoned };
}

export async function createEngine(options = {}) {
  const wasmBinary = options.wasmBinary ?? await wasmBytesUnderNode();
  const module = await createTarskEngine(wasmBinary === undefined ? {} : { wasmBinary });
  const { put, outputBytes, json, abandoned: abandonedNotes } = engineMemory(module);

  function newSession() {
    let handle = module._tarsk_new_session();
    if (handle === 0)
      throw new RangeError('tarsk: out of memory for a new session');

    function use() {
      if (handle === 0)
        throw new Error('tarsk: the session was disposed of');
      module._tarsk_use_session(handle);
    }

    return {
      // Runs the lines of text: { output, outputBytes, diagnostics, abandoned }, where
      // abandoned lists the lines (counted from 1) given up for want of memory, and
      // diagnostics is null when they were not asked for. Throws when memory ran out for
      // the output itself.
      run(text, { banner = false, diagnostics: wanted = true } = {}) {
        use();
        put(typeof text === 'string' ? encoder.encode(text) : text);
        if (module._tarsk_run(banner ? 1 : 0) < 0)
          throw new RangeError('tarsk: out of memory for the output of the run');
        const bytes = outputBytes();
        const abandoned = abandonedNotes().map(({ index }) => index + 1);
        // The output is decoded when it is read: cli.mjs writes the bytes.
        const result = { get output() { return utf8.decode(bytes); }, outputBytes: bytes, diagnostics: null, abandoned };
        if (!wanted)
          return result;
        module._tarsk_diagnostics();
        const found = json();
        if (found === null)
          throw new RangeError('tarsk: out of memory for the diagnostics of the run');
        result.diagnostics = found.map(([line, variable, column, severity, message]) =>
          ({ line, variable, column, severity, message }));
        return result;
      },

      // Every variable in the order of names: { name, value, formula, stale }.
      variables() {
        use();
        module._tarsk_variables();
        return json().map(([name, value, formula, stale]) => ({ name, value, formula, stale }));
      },

      // Frees the session; it cannot be used again.
      dispose() {
        if (handle === 0)
          return;
        module._tarsk_delete_session(handle);
        handle = 0;
      },
    };
  }

  return { newSession };
}
