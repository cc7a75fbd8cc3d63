// The engine's calls over its WebAssembly memory, for the page (cli.mjs runs on
// tarsk.mjs, whose sessions share one engine).
// Text goes in and output comes out as bytes, so that every byte the console would
// read or write (NUL, bytes that are not UTF-8) makes the trip unchanged.
import createTarskEngine from './tarsk-engine.js';
import { engineMemory } from './tarsk.mjs';

// What a call into the engine threw: a trap (or an abort, which emscripten throws as one).
export function trap(error, evaluated = 0) {
  const thrown = error instanceof Error ? error : new WebAssembly.RuntimeError(String(error));
  return Object.assign(thrown, { trapped: true, evaluated });
}

// One engine: one instance of the WebAssembly module, which holds any number of
// sessions, the page's and the what-if plot's. A trap leaves the whole instance unfit.
export async function startEngine(options = {}) {
  const module = await createTarskEngine(options);

  // The count of lines a run has asked for, in the engine's memory.
  const asked = module._tarsk_lines_asked() / 4;

  const { put, outputBytes, json, abandoned } = engineMemory(module);

  // Each call acts on the session that use() chose.
  const calls = (use) => ({
    // Runs the lines in bytes as piped input; output holds what the console writes,
    // lineEnds where each line's output ends in it, diagnostics the engine's own, in the
    // order printed ({line: counted from 1, variable: the one whose formula it stands in
    // or null for the line itself, column: a byte offset in that text, severity}),
    // abandoned the lines the engine abandoned for want of memory ({index, changed:
    // whether the line had changed the table by then}), whose output, as the console's,
    // is what they wrote before. A run that traps, or that memory failed outside its
    // lines (its output, the note of an abandoned line), throws with trapped set and
    // evaluated, the number of its lines that the engine evaluated before; the engine is
    // then unfit to call.
    run(bytes, withBanner) {
      module.HEAPU32[asked] = 0;
      let lines;
      try {
        use();
        put(bytes);
        lines = module._tarsk_run(withBanner ? 1 : 0);
      } catch (error) {
        throw trap(error, Math.max(0, module.HEAPU32[asked] - 1));
      }
      if (lines < 0)
        throw trap(new Error('out of memory for the output of its lines'),
          Math.max(0, module.HEAPU32[asked] - 1));
      const at = module._tarsk_line_ends() / 4;
      const lineEnds = module.HEAPU32.slice(at, at + lines);
      const notes = abandoned();
      const output = outputBytes();
      module._tarsk_diagnostics();
      // Without memory for the diagnostics the marks are left out; the output is whole.
      const diagnostics = (json() ?? []).map(([line, variable, column, severity]) => ({ line, variable, column, severity }));
      return { output, lineEnds, abandoned: notes, diagnostics };
    },

    // The sheet's counts, [variables, rows placed, variables stale], after placing the
    // rows that entered when now is set or when they are many against those placed.
    sheet(now) {
      use();
      module._tarsk_sheet(now ? 1 : 0);
      return json();
    },

    // Up to count of the rows placed, from row first on: [[name, value as printed,
    // formula, stale, whether the last run entered or stored it]].
    rows(first, count) {
      use();
      module._tarsk_rows(first, count);
      return json();
    },

    // The index among the rows of the variable named by nameBytes in any letter case,
    // every row placed first; -1 when there is none.
    rowIndex(nameBytes) {
      use();
      put(nameBytes);
      return module._tarsk_row_index();
    },

    // {row, references, readers} of the variable named by nameBytes, or null.
    variable(nameBytes) {
      use();
      put(nameBytes);
      module._tarsk_variable();
      return json();
    },

    // The names that may complete the word at the end of textBytes: where it starts
    // (a byte offset), how many there are, the first limit of them and the prefix they
    // all share.
    complete(textBytes, limit) {
      use();
      put(textBytes);
      module._tarsk_complete(limit);
      return json();
    },
  });

  return {
    // A new, empty session of this engine, with the calls above and dispose(), which
    // frees it.
    newSession() {
      const handle = module._tarsk_new_session();
      if (handle === 0)
        throw trap(new RangeError('out of memory for a new session'));
      return {
        ...calls(() => module._tarsk_use_session(handle)),
        dispose: () => module._tarsk_delete_session(handle),
      };
    },
  };
}
