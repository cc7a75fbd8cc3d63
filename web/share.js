// A session as a link: the fragment carries the typed lines, so nothing of it is sent
// to any server; opening the link replays them. Every line is followed by a line feed,
// so that a session of one empty line and a session of none have links of their own.
//
// The lines travel compressed (deflate-raw, in base64url) after "#z="; links of the
// first form, the text itself escaped after "#lines=", still open. A link that cannot
// be read whole gives the lines before the fault and says where it is.
import { checkText, readCapped } from './caps.js';

const prefix = '#z=';
const plainPrefix = '#lines=';
const encoder = new TextEncoder();

// The longest address a browser opens (Chromium's bound; others open less).
export const longestLink = 2 * 1024 * 1024;

// The lines, each followed by a line feed: what a link carries.
const linesText = (lines) => lines.map((line) => line + '\n').join('');

// The lines as a file, as a link would carry them, which the console runs as its input.
export function linesFile(lines) {
  return new Blob([linesText(lines)], { type: 'text/plain' });
}

export function isLink(hash) {
  return hash.startsWith(prefix) || hash.startsWith(plainPrefix);
}

function base64url(bytes) {
  let binary = '';
  for (let at = 0; at < bytes.length; at += 0x8000)
    binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  return btoa(binary).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
}

// The bytes of base64url text, or null when it is not base64url.
function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1)
    return null;
  const binary = atob(text.replaceAll('-', '+').replaceAll('_', '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

export async function linkFor(lines) {
  const text = encoder.encode(linesText(lines));
  const packed = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  const url = new URL(location.href);
  url.hash = prefix.slice(1) + base64url(new Uint8Array(await new Response(packed).arrayBuffer()));
  return url.href;
}

// The lines of text, each ended by a line feed; a last line without one (a link
// written by hand) counts too.
function splitLines(text) {
  const lines = text.split('\n');
  if (lines[lines.length - 1] === '')
    lines.pop();
  return lines;
}

// {lines, problem, refused}: the lines the link carries, or those before the first that
// cannot be read, and null or what is wrong; refused when the link passes the bounds of
// outside input (web/caps.js), and then no lines at all.
export async function readLink(hash) {
  if (hash.startsWith(plainPrefix))
    return readPlain(hash.slice(plainPrefix.length));
  const bytes = fromBase64url(hash.slice(prefix.length));
  if (bytes === null)
    return { lines: [], problem: 'This link cannot be read: it holds characters that no link of this page has. Nothing was replayed.' };
  // Inflated within the bounds; what decompresses before a fault still counts, up to its
  // last whole line.
  const read = await readCapped(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')));
  if (read.refused)
    return refusedLink(read.refused);
  let text = new TextDecoder('utf-8').decode(read.bytes);
  if (!read.damaged)
    return { lines: splitLines(text), problem: null };
  text = text.slice(0, text.lastIndexOf('\n') + 1);
  const lines = splitLines(text);
  return {
    lines,
    problem: lines.length === 0
      ? 'This link is damaged (cut short or altered): nothing could be read from it, and nothing was replayed.'
      : `This link is damaged (cut short or altered) after line ${lines.length}: lines 1 to ${lines.length} were replayed.`,
  };
}

function refusedLink(refused) {
  return {
    lines: [], refused,
    problem: `This link was refused: it holds ${refused.reason}, more than a session of this page holds. ` +
      'Nothing of it was run or saved.',
  };
}

// The bytes of a UTF-8 character that begins at bytes[at], or 0 when it is not one.
function characterLength(bytes, at) {
  const lead = bytes[at];
  const length = lead < 0x80 ? 1 : lead >= 0xc2 && lead < 0xe0 ? 2 : lead >= 0xe0 && lead < 0xf0 ? 3
    : lead >= 0xf0 && lead < 0xf5 ? 4 : 0;
  for (let next = 1; next < length; ++next)
    if (at + next >= bytes.length || (bytes[at + next] & 0xc0) !== 0x80)
      return 0;
  return length > 1 && !isCharacter(bytes.subarray(at, at + length)) ? 0 : length;
}

function isCharacter(bytes) {
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return true;
  } catch {
    return false;
  }
}

// What is wrong with one line of an escaped link that does not decode: a stray "%", or
// the escapes from the first byte that begins no UTF-8 character to the end of their run.
function faultOf(escaped) {
  const stray = escaped.search(/%(?![0-9A-Fa-f]{2})/);
  if (stray >= 0)
    return `a "%" not followed by two hexadecimal digits ("${escaped.slice(stray, stray + 3)}")`;
  for (const [run] of escaped.matchAll(/(?:%[0-9A-Fa-f]{2})+/g)) {
    const bytes = Uint8Array.from(run.slice(1).split('%'), (hex) => parseInt(hex, 16));
    for (let at = 0; at < bytes.length;) {
      const length = characterLength(bytes, at);
      if (length === 0) {
        const bad = run.slice(3 * at);
        return `"${bad.length > 24 ? bad.slice(0, 24) + '\u2026' : bad}", which is not UTF-8 text`;
      }
      at += length;
    }
  }
  return 'an escape that does not decode';
}

function readPlain(escaped) {
  const { lines, problem } = readEscaped(escaped);
  const refused = checkText(linesText(lines));
  return refused ? refusedLink(refused) : { lines, problem };
}

function readEscaped(escaped) {
  const pieces = escaped.split(/%0A/i);
  if (pieces[pieces.length - 1] === '')
    pieces.pop();
  const lines = [];
  for (const piece of pieces) {
    let line;
    try {
      line = decodeURIComponent(piece);
    } catch {
      const at = lines.length + 1;
      const fault = faultOf(piece);
      return {
        lines,
        problem: at === 1
          ? `This link cannot be read: line 1 has ${fault}. Nothing was replayed.`
          : `This link could be read up to line ${at - 1} only: line ${at} has ${fault}. Lines 1 to ${at - 1} were replayed.`,
      };
    }
    lines.push(line);
  }
  return { lines, problem: null };
}
