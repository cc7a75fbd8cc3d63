// The bounds of what the page takes from outside (a link, a file, a paste): a session
// that a person could have typed fits in them, and text that does not is refused while
// it is read, before it costs more memory or time than such a session would.
//
// The engine takes lines of at most 1,047 bytes (a longer one it never evaluates); a
// million lines is as long as a session the page runs in reasonable time; 64 MiB holds
// a million lines of some 60 bytes, more than the sessions of that length that people
// write. Reading stops at the first byte past a bound: nothing after it is inflated,
// decoded or kept.
import { grouped } from './messages.js';

export const maxLineBytes = 1047;
export const maxLines = 1_000_000;
export const maxBytes = 64 * 1024 * 1024;

const newline = 10;

// What was refused, as a sentence that ends a message: "it holds more than ...".
function refusal(kind, limit) {
  return { kind, limit, reason: kind === 'line' ? `a line longer than ${grouped(limit)} bytes`
    : kind === 'lines' ? `more than ${grouped(limit)} lines`
      : `more than ${grouped(limit / 1024 / 1024)} MiB of text` };
}

// Counts the lines of text as it arrives in pieces of bytes, and says as soon as it
// passes a bound. A last line without a line feed counts too. Without longLines, a line
// longer than maxLineBytes passes none (a paste's, which the engine reports as a typed
// one's).
export class LineCounter {
  constructor({ longLines = false } = {}) {
    this.bytes = 0;
    this.lines = 0;
    this.lineBytes = 0;
    this.longestLine = longLines ? Infinity : maxLineBytes;
  }

  // Takes the next piece; returns null, or what it passed ({kind, limit, reason}).
  add(piece) {
    if (this.bytes + piece.length > maxBytes)
      return refusal('bytes', maxBytes);
    this.bytes += piece.length;
    let start = 0;
    for (let at = piece.indexOf(newline); at >= 0; at = piece.indexOf(newline, at + 1)) {
      if (this.lineBytes + at - start > this.longestLine)
        return refusal('line', maxLineBytes);
      this.lineBytes = 0;
      start = at + 1;
      if (++this.lines > maxLines)
        return refusal('lines', maxLines);
    }
    this.lineBytes += piece.length - start;
    if (this.lineBytes > this.longestLine)
      return refusal('line', maxLineBytes);
    if (this.lineBytes > 0 && this.lines + 1 > maxLines)
      return refusal('lines', maxLines);
    return null;
  }
}

// Reads a stream of bytes within the bounds: {bytes} when it fits, {refused} as soon as
// it passes one (the stream is cancelled then), {bytes, damaged: the error} when the
// stream failed part way (bytes holds what came before).
export async function readCapped(stream) {
  const reader = stream.getReader();
  const counter = new LineCounter();
  const pieces = [];
  let since = performance.now();
  try {
    for (let part = await reader.read(); !part.done; part = await reader.read()) {
      // The pieces may come as one long task: the page draws and takes keys between.
      if (performance.now() - since > 20) {
        await new Promise((resolve) => setTimeout(resolve));
        since = performance.now();
      }
      const refused = counter.add(part.value);
      if (refused) {
        reader.cancel().catch(() => {});
        return { refused };
      }
      pieces.push(part.value);
    }
  } catch (error) {
    return { bytes: join(pieces, counter.bytes), damaged: error };
  }
  return { bytes: join(pieces, counter.bytes) };
}

function join(pieces, size) {
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const piece of pieces) {
    bytes.set(piece, at);
    at += piece.length;
  }
  return bytes;
}

// The same bounds over text already in memory: null, or what it passes. A paste
// (longLines) may hold lines too long to evaluate, which the engine reports as it does
// for a typed one.
export function checkText(text, { longLines = false } = {}) {
  // Each UTF-16 unit is at least one byte of UTF-8: a text that long is refused unread.
  if (text.length > maxBytes)
    return refusal('bytes', maxBytes);
  return new LineCounter({ longLines }).add(new TextEncoder().encode(text));
}
