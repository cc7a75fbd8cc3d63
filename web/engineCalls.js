// The engine's calls over its WebAssembly memory, for the worker and for cli.mjs alike.
// Text goes in and output comes out as bytes, so that every byte the console would
// read or write (NUL, bytes that are not UTF-8) makes the trip unchanged.
import createTarskEngine from './tarsk-engine.js';

const utf8 = new TextDecoder('utf-8');

export async function startEngine(options = {}) {
  const module = await createTarskEngine(options);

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

  return {
    // Runs the lines in bytes as piped input; output holds what the console writes,
    // lineEnds where each line's output ends in it.
    run(bytes, withBanner) {
      put(bytes);
      const lines = module._tarsk_run(withBanner ? 1 : 0);
      if (lines < 0)
        throw new Error('the engine ran out of memory; the table is kept');
      const at = module._tarsk_line_ends() / 4;
      const lineEnds = module.HEAPU32.slice(at, at + lines);
      return { output: outputBytes(), lineEnds };
    },

    // Every stored variable: name, value as printed, formula, references, readers.
    table() {
      module._tarsk_table();
      return json();
    },

    // The names that may complete the word at the end of textBytes, where it starts
    // (a byte offset) and the prefix the names share.
    complete(textBytes) {
      put(textBytes);
      module._tarsk_complete();
      return json();
    },
  };
}
