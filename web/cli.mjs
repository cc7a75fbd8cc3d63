#!/usr/bin/env node
// Runs the page's engine over all of standard input and writes to standard output what
// the console program writes for the same piped input.
import { readFileSync, writeSync } from 'node:fs';
import { startEngine } from './engineCalls.js';

const wasmBinary = readFileSync(new URL('./tarsk-engine.wasm', import.meta.url));
const engine = await startEngine({ wasmBinary });
let output;
try {
  ({ output } = engine.run(readFileSync(0), true));
} catch (error) {
  process.stderr.write(`tarsk: ${error.code ? 'read error: ' : ''}${error.message}\n`);
  process.exit(1);
}
try {
  for (let done = 0; done < output.length;)
    done += writeSync(1, output, done);
} catch (error) {
  // A reader that went away ends the program quietly, as the signal ends the console's.
  if (error.code !== 'EPIPE')
    process.stderr.write(`tarsk: write error: ${error.message}\n`);
  process.exit(1);
}
