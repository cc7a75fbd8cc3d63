// A file of lines opened by the user (picked or dropped on the page), read as it comes
// and never beyond the bounds that hold for all input from outside (web/caps.js), so
// that a huge file costs no more memory than they allow. Its lines run as a paste's do.
import { maxBytes, readCapped } from './caps.js';

// {lines, problem}: the file's lines (a last line without a line feed counts too), or
// none and what is wrong.
export async function readFileLines(file) {
  const nothing = 'nothing was evaluated.';
  if (file.size > maxBytes)
    return { lines: [], problem: `${file.name} is larger than ${maxBytes / (1024 * 1024)} MiB, the most the page takes from a file: ${nothing}` };
  // The size a file reports can be wrong (a file that grows as it is read): the bounds
  // are checked as it is read.
  const read = await readCapped(file.stream());
  if (read.refused)
    return { lines: [], problem: `${file.name} holds ${read.refused.reason}, more than a session of this page holds: ${nothing}` };
  if (read.damaged)
    return { lines: [], problem: `${file.name} could not be read (${read.damaged?.name || read.damaged}): ${nothing}` };
  const text = new TextDecoder('utf-8').decode(read.bytes);
  if (text === '')
    return { lines: [], problem: `${file.name} is empty: ${nothing}` };
  const lines = text.split('\n');
  if (lines[lines.length - 1] === '')
    lines.pop();
  return { lines, problem: null };
}
