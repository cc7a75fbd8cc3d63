#!/usr/bin/env node
// Runs the page's engine over standard input and writes to standard output what the
// console program writes for the same piped input, with its exit statuses and messages.
//
// Input is read as it comes and run through the engine a piece of whole lines at a
// time, and each piece's output is written before the next is read, so memory stays
// bounded however long the input is: a line is at most 1047 characters, and of a longer
// one only its start is kept, enough for the engine to report it. Status 0 at the end
// of input; 1 after lines were abandoned for want of memory (the engine writes their
// notices on standard error), or after "tarsk: read error: " or "tarsk: write error: "
// and the system's reason. node ignores SIGPIPE for every program it runs, so a closed
// pipe is a write error here, as it is for the console when SIGPIPE is ignored.
import { fstatSync, readFileSync, readlinkSync } from 'node:fs';
import { once } from 'node:events';
import { createEngine } from './tarsk.mjs';

// The most input given to the engine at once, in bytes: some 16 KiB of whole lines.
// (Pieces of 64 KiB, what node reads at once, take a sixteenth less time over a million
// expression lines, but node then holds some 50 MB more garbage over 8 MB of input.)
const pieceSize = 16 * 1024;
// What is kept of a line not yet ended: one character more than a line may hold.
const longestKept = 1048;
const lineFeed = 10;

// The system's reasons, as the console's C library words them.
const reasons = {
  EBADF: 'Bad file descriptor',
  EIO: 'Input/output error',
  EISDIR: 'Is a directory',
  ENOSPC: 'No space left on device',
  EPIPE: 'Broken pipe',
  EFBIG: 'File too large',
  EDQUOT: 'Disk quota exceeded',
  ENXIO: 'No such device or address',
  EINVAL: 'Invalid argument',
};

function fail(what, error) {
  const reason = reasons[error.code] ?? error.message;
  process.stderr.write(`tarsk: ${what} error: ${reason}\n`);
  process.exit(1);
}

// node puts /dev/null, open for reading and writing, in place of a standard stream that
// was closed at its start; the console's write to a closed stream fails.
function outputWasClosed() {
  try {
    if (readlinkSync('/proc/self/fd/1') !== '/dev/null')
      return false;
    const flags = /flags:\s*([0-7]+)/.exec(readFileSync('/proc/self/fdinfo/1', 'utf8'));
    return flags !== null && (parseInt(flags[1], 8) & 3) === 2;
  } catch {
    return false;
  }
}

if (outputWasClosed())
  fail('write', { code: 'EBADF' });

let writeFailure = null;
process.stdout.on('error', (error) => { writeFailure ??= error; });

// A failed write of a file throws; of a pipe, it comes as an event. Waiting for a full
// pipe to drain, the listener of the event that did not come is taken off again: else
// they pile up, one a wait, and node warns on standard error past ten.
async function write(bytes) {
  try {
    if (writeFailure === null && bytes.length > 0 && !process.stdout.write(bytes)) {
      const waited = new AbortController();
      const options = { signal: waited.signal };
      await Promise.race([once(process.stdout, 'drain', options), once(process.stdout, 'error', options)])
        .finally(() => waited.abort());
    }
  } catch (error) {
    writeFailure ??= error;
  }
  if (writeFailure !== null)
    fail('write', writeFailure);
}

// What the engine writes on its standard error reaches node's through console.warn.
const session = (await createEngine()).newSession();

let bannerWritten = false;
let abandoned = false;

// Runs whole lines through the engine and writes their output; the first run writes the
// banner too.
async function run(bytes) {
  let result;
  try {
    result = session.run(bytes, { banner: !bannerWritten, diagnostics: false });
  } catch (error) {
    if (!(error instanceof RangeError))
      throw error;
    process.stderr.write('tarsk: out of memory\n');
    process.exit(1);
  }
  bannerWritten = true;
  abandoned ||= result.abandoned.length > 0;
  await write(result.outputBytes);
}

// Runs the whole lines of text, in pieces of about pieceSize bytes.
async function runLines(text) {
  let start = 0;
  while (start < text.length) {
    let end = text.length;
    if (end - start > pieceSize) {
      const feed = text.indexOf(lineFeed, start + pieceSize - 1);
      end = feed < 0 ? text.length : feed + 1;
    }
    await run(text.subarray(start, end));
    start = end;
  }
}

// The start of the line that the input read so far leaves unended.
let unended = Buffer.alloc(0);
// Whether that line is longer than longestKept: the rest of it is skipped.
let skipping = false;

function keep(bytes) {
  const room = longestKept - unended.length;
  if (bytes.length > room)
    skipping = true;
  unended = Buffer.concat([unended, bytes.subarray(0, room)]);
}

async function take(chunk) {
  let start = 0;
  if (skipping) {
    const feed = chunk.indexOf(lineFeed);
    if (feed < 0)
      return;
    // The line feed ends the long line whose start is kept.
    start = feed;
    skipping = false;
  }
  const last = chunk.lastIndexOf(lineFeed);
  if (last < start) {
    keep(chunk.subarray(start));
    return;
  }
  await runLines(Buffer.concat([unended, chunk.subarray(start, last + 1)]));
  unended = Buffer.alloc(0);
  keep(chunk.subarray(last + 1));
}

// node's stream of a directory ends without a word; the console's read fails.
if (fstatSync(0).isDirectory())
  fail('read', { code: 'EISDIR' });
const chunks = process.stdin[Symbol.asyncIterator]();
for (;;) {
  let next;
  try {
    next = await chunks.next();
  } catch (error) {
    fail('read', error);
  }
  if (next.done)
    break;
  await take(next.value);
}
// A last line without a line feed counts too; input that held nothing gets the banner.
if (unended.length > 0 || !bannerWritten)
  await run(unended);
// A failed write is reported as an event after the write.
await new Promise((resolve) => setImmediate(resolve));
if (writeFailure !== null)
  fail('write', writeFailure);
process.exitCode = abandoned ? 1 : 0;
