// Where the engine's diagnostics are, for the transcript to show: which output rows of a
// line are its diagnostics, of which severity, and which excerpt of the typed line each
// of the line's own points at. The engine gives every diagnostic as a value ({variable:
// the one whose formula it stands in, or null for the typed line; column: a byte offset
// in that text; severity}) in the order it printed them; the output itself is the
// console's, byte for byte, and this only reads it.
//
// A line's output holds results (the echo of an assignment, an expression's value), rows
// of a listing (a name and a tab), blank rows and, one row each, its diagnostics: every
// other row stands for the engine's next diagnostic of that line.
const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');
// A diagnostic shows up to this many bytes of the text from its column.
const excerptBytes = 3;

// The value of a result row, as printed, or null for any other row.
export function resultOf(row) {
  return /^>> [A-Za-z0-9_]*= ([^\n]*)/.exec(row)?.[1] ?? null;
}

const isListing = (row) => /^[A-Za-z_][A-Za-z0-9_]*\t/.test(row);

// The kind of each row of a line's output bytes[from, to), by its index among them:
// 'result', 'error', 'warning' or ''.
export function rowKinds(bytes, from, to, diagnostics) {
  const kinds = [];
  let next = 0;
  for (let start = from; start < to;) {
    let end = bytes.indexOf(10, start);
    if (end < 0 || end > to)
      end = to;
    const row = decoder.decode(bytes.subarray(start, end));
    if (resultOf(row) !== null)
      kinds.push('result');
    else if (row === '' || isListing(row))
      kinds.push('');
    else
      kinds.push(diagnostics[next++]?.severity ?? '');
    start = end + 1;
  }
  return kinds;
}

// The marks of a typed line: [{at, length, kind}], at the index in line of the
// character its diagnostic points at (line.length for the end of the line), length that
// of the excerpt the diagnostic shows. Diagnostics of formulas evaluated again count
// their columns in the formula's own text and mark nothing here.
export function marksOf(line, diagnostics) {
  const typed = encoder.encode(line);
  const nul = typed.indexOf(0);
  const textEnd = nul < 0 ? typed.length : nul;
  return diagnostics.filter((diagnostic) => diagnostic.variable === null).map(({ column, severity }) => {
    const at = Math.min(column, textEnd);
    return {
      at: decoder.decode(typed.subarray(0, at)).length,
      length: decoder.decode(typed.subarray(at, Math.min(at + excerptBytes, textEnd))).length,
      kind: severity,
    };
  });
}
