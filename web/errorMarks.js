// Where the engine's diagnostics are, for the transcript to show: which output rows are
// diagnostics (and which of those are warnings), and which characters of the typed line
// they point at. The output itself is the console's, byte for byte; this only reads it.
//
// A diagnostic row is the column in spaces, up to three characters of the text from the
// position on, ".. " and the message. A row belongs to the typed line when it comes
// before the output of any other formula (the echo of a name other than the line's
// target) and its excerpt is the typed line's text at that column; the diagnostics of
// formulas evaluated again count their columns in the formula's own text.
const space = 32;
const dot = 46;
const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');
// The messages of the warnings (evaluation goes on); every other diagnostic is fatal.
const warnings = [' not defined (set to 0.0)', 'result is not a number', 'floating point overflow (=DBL_MAX)',
  'floating point underflow (=-DBL_MAX)', 'sqrt of negative value illegal'];
const notice = 'stopped: more than ';

// 'warning', 'error' or '' for one output row, as text without its line feed.
export function rowKind(row) {
  if (row.startsWith(notice))
    return 'warning';
  const match = /^ *[^\n]{0,3}?\.\. (.*)$/.exec(row);
  if (!match)
    return '';
  return warnings.some((message) => match[1].endsWith(message)) ? 'warning' : 'error';
}

// Whether bytes[at, at + part.length) equals part.
function bytesAt(bytes, at, part) {
  if (at + part.length > bytes.length)
    return false;
  for (let i = 0; i < part.length; ++i) {
    if (bytes[at + i] !== part[i])
      return false;
  }
  return true;
}

// Where a diagnostic's excerpt of the typed line must end: at its end or its first NUL,
// where the engine's text ends.
function excerptEnd(typed) {
  const nul = typed.indexOf(0);
  return nul < 0 ? typed.length : nul;
}

// The column of a diagnostic row of bytes[from, to) on the typed line's bytes, or -1:
// the widest column whose spaces, excerpt and ".. " begin the row.
function columnOn(typed, bytes, from, to) {
  let spaces = 0;
  while (from + spaces < to && bytes[from + spaces] === space)
    ++spaces;
  const textEnd = excerptEnd(typed);
  for (let column = Math.min(spaces, textEnd); column >= 0; --column) {
    const excerpt = typed.subarray(column, Math.min(column + 3, textEnd));
    const at = from + column;
    if (bytesAt(bytes, at, excerpt) && bytes[at + excerpt.length] === dot &&
        bytes[at + excerpt.length + 1] === dot && bytes[at + excerpt.length + 2] === space)
      return column;
  }
  return -1;
}

// The marks of a typed line whose output is bytes[from, to): [{at, length, kind}], at the
// index in line of the character pointed at (line.length for the end of the line) and
// length that of the excerpt its diagnostic shows.
export function marksOf(line, bytes, from, to) {
  const typed = encoder.encode(line);
  const target = /^[ \t\r\v]*([A-Za-z_][A-Za-z0-9_]*)[ \t\r\v]*=/.exec(line)?.[1];
  const marks = [];
  for (let start = from; start < to;) {
    let end = bytes.indexOf(10, start);
    if (end < 0 || end > to)
      end = to;
    const row = decoder.decode(bytes.subarray(start, end));
    const echo = /^>> ([A-Za-z_][A-Za-z0-9_]*)= /.exec(row);
    if (echo && echo[1] !== target)
      break;
    const kind = rowKind(row);
    const column = kind ? columnOn(typed, bytes, start, end) : -1;
    if (column >= 0) {
      const at = decoder.decode(typed.subarray(0, column)).length;
      const excerpt = decoder.decode(typed.subarray(column, Math.min(column + 3, excerptEnd(typed))));
      marks.push({ at, length: excerpt.length, kind });
    }
    start = end + 1;
  }
  return marks;
}
