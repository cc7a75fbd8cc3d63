// The sentences that say how a run of lines ended, and where a line of a run stands, for
// every run the page makes: typed, pasted, replayed, opened from a link.

// A count as the page writes it, with a comma between groups of three digits ("15,296"),
// as toLocaleString('en') writes a whole number; that one's first call in a page loads
// the browser's locale data, some 15 to 80 ms here, which the first result would wait for.
export const grouped = (count) => String(count).replace(/\B(?=(\d{3})+$)/g, ',');

// A count of lines as a message says it: "1 line", "15,296 lines".
export function countOfLines(count) {
  return `${grouped(count)} line${count === 1 ? '' : 's'}`;
}

// A line of a run as a message shows it.
export function shownLine(line) {
  return line === '' ? 'an empty line' : line.length > 60 ? `${line.slice(0, 60)}…` : line;
}

function ofTheRun(total) {
  return `of the run of ${grouped(total)}`;
}

// Where line at of a run of total lines stands, as a message says it.
export function lineOfRun(at, total) {
  return `line ${grouped(at + 1)} ${ofTheRun(total)}`;
}

// What of a failed run was not evaluated, as a sentence.
export function notEvaluated({ at, total, line }) {
  if (at === undefined)
    return 'the lines of the run that failed were not evaluated.';
  if (at >= total)
    return 'every line of the run was evaluated.';
  if (total === 1)
    return `${shownLine(line)} was not evaluated.`;
  const rest = total - at - 1;
  return `${lineOfRun(at, total)}, ${shownLine(line)}, ` +
    `was not evaluated${rest === 0 ? '' : `, nor the ${grouped(rest)} after it`}.`;
}

// The lines of a run of total that the engine abandoned for want of memory, [{at, line}],
// as a sentence after the console's notice of each (out of memory: the line was
// abandoned).
export function abandonedLines(abandoned, total) {
  const [{ at, line }] = abandoned;
  if (total === 1)
    return `Out of memory: ${shownLine(line)} was abandoned and not evaluated.`;
  if (abandoned.length === 1)
    return `Out of memory: ${lineOfRun(at, total)}, ${shownLine(line)}, was abandoned and not evaluated.`;
  return `Out of memory: ${grouped(abandoned.length)} lines ${ofTheRun(total)} were abandoned ` +
    `and not evaluated, the first line ${grouped(at + 1)}, ${shownLine(line)}.`;
}

// A run stopped after done of total lines, by (Escape or the Stop button).
export function stoppedRun(done, total, by) {
  const rest = total - done;
  return `Stopped by ${by} after ${countOfLines(done)} of ${grouped(total)}: ` +
    `the other ${grouped(rest)} ${rest === 1 ? 'was' : 'were'} not evaluated.`;
}

// A link opened: its count of lines, then how its run ended when it did not end with
// every line evaluated (ending, a sentence of the above).
export function openedLink(count, ending = '') {
  return `Opened a link of ${countOfLines(count)}.${ending ? ` ${ending}` : ''}`;
}

// An engine that failed and was replaced: why, and how the fresh one's replay ended.
export function engineReplaced(reason, replayed, count) {
  const ran = replayed === 'stopped' ? 'a fresh one ran the session\'s lines again until it was stopped'
    : `a fresh one ran the session's ${countOfLines(count)} again`;
  return `The engine failed (${reason}): ${ran};`;
}

// Undo, copy and the names of sessions.
export const undone = (line) => `Undone: ${shownLine(line)}.`;
export const openedFile = (name, count) => `Opened ${name}: ${countOfLines(count)} evaluated.`;
export const renamed = (name) => (name ? `Session named ${name}.` : 'Session name removed.');
export const notRenamed = (reason) => `The session could not be renamed (${reason}).`;
export const nothingToCopy = 'No result to copy yet.';
export const copied = (value) => `Copied ${value}.`;
export const notCopied = (value, reason) => `The browser did not let the page copy ${value} (${reason}).`;
export const copyChosen = (row, value) => `${row}: Ctrl+C copies ${value}`;

// The what-if plot.
export const plotNotDrawn = 'the what-if plot was not drawn.';
export const noInputs = (name) => `None of the variables that ${name} depends on has a number for its formula.`;
export const badRange = 'The range needs two different numbers.';
export const computingPlot = (count, output, input) => `Computing ${count} points of ${output} against ${input}\u2026`;
export const plotFailed = (reason) => `The plot could not be computed (${reason}).`;
export const plotShown = (output, input, count, from, to) =>
  `${output} against ${input}, ${count} points from ${from} to ${to}; Left and Right name the points.`;
export const pointNamed = (input, x, output, y) => `${input} = ${x}: ${output} = ${y}`;
