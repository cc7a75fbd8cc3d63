// The session as the console shows it: the banner, then each typed line followed by
// the output that the engine wrote for it. The bytes of the output are kept as well,
// so that the download is exactly what the console prints for the same lines.
//
// Only the rows in view (and a margin around them) are in the document: the element
// holds a sizer as tall and as wide as the whole text would be and a window of rows
// placed over it, drawn again as it scrolls. A session of any length costs a few
// hundred nodes.
//
// Diagnostics and warnings are rows of their own style, and the characters of a typed
// line that its diagnostics point at are marked; result rows carry their row's number,
// for the copy of a result; the text stays the console's.
import { marksOf, rowKinds } from './errorMarks.js';

const decoder = new TextDecoder('utf-8');
const encoder = new TextEncoder();
const newline = 10;
// Rows drawn beyond each edge of the view, so that a short scroll shows drawn text.
const margin = 120;
// The tallest the sizer gets: browsers lay out no element much taller (Chromium stops
// at 33,554,430 px). A longer transcript maps the scroll position onto its rows in
// proportion, so that every row stays reachable at any length.
const tallest = 16_000_000;

// The rows of bytes (the last one without its line feed counts too) and the longest.
function measure(bytes, from, to) {
  let rows = 0;
  let widest = 0;
  let start = from;
  for (let at = bytes.indexOf(newline, from); at >= 0 && at < to; at = bytes.indexOf(newline, at + 1)) {
    ++rows;
    widest = Math.max(widest, at - start);
    start = at + 1;
  }
  if (start < to) {
    ++rows;
    widest = Math.max(widest, to - start);
  }
  return { rows, widest };
}

// The offset in bytes[from, to) where row skip begins, or to.
function rowOffset(bytes, from, to, skip) {
  let at = from;
  for (let row = 0; row < skip && at < to; ++row) {
    const end = bytes.indexOf(newline, at);
    at = end < 0 || end >= to ? to : end + 1;
  }
  return at;
}

// One call's lines and their output: the bytes, where each line's output ends, each
// line's diagnostics, and the row where each line begins, counted from the start of the
// transcript.
class Chunk {
  constructor(lines, output, ends, diagnostics, firstRow) {
    this.lines = lines;
    this.output = output;
    this.ends = ends;
    this.diagnostics = diagnostics;
    // Each line's marks and the kinds of its rows, found when it is first drawn.
    this.marks = [];
    this.kinds = [];
    this.starts = new Float64Array(lines.length + 1);
    this.widest = 0;
    let row = firstRow;
    for (let i = 0; i < lines.length; ++i) {
      this.starts[i] = row;
      const { rows, widest } = measure(output, this.begin(i), ends[i]);
      row += 1 + rows;
      this.widest = Math.max(this.widest, lines[i].length, widest);
    }
    this.starts[lines.length] = row;
  }

  begin(i) {
    return i === 0 ? 0 : this.ends[i - 1];
  }

  kindsOf(i) {
    this.kinds[i] ??= rowKinds(this.output, this.begin(i), this.ends[i], this.diagnostics[i]);
    return this.kinds[i];
  }

  get firstRow() { return this.starts[0]; }
  get endRow() { return this.starts[this.lines.length]; }

  // The line that row belongs to.
  lineAt(row) {
    let low = 0;
    let high = this.lines.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.starts[middle] <= row)
        low = middle;
      else
        high = middle - 1;
    }
    return low;
  }
}

export class Transcript {
  constructor(element) {
    this.element = element;
    this.sizer = document.createElement('div');
    this.sizer.className = 'sizer';
    this.window = document.createElement('pre');
    this.window.className = 'window';
    this.sizer.append(this.window);
    element.replaceChildren(this.sizer);
    this.rowHeight = 0;
    this.drawn = '';
    element.addEventListener('scroll', () => {
      if (!this.scrollPending) {
        this.scrollPending = true;
        requestAnimationFrame(() => {
          this.scrollPending = false;
          this.draw();
        });
      }
    });
    this.clear();
  }

  clear() {
    this.banner = new Uint8Array(0);
    this.bannerRows = 0;
    this.chunks = [];
    this.rows = 0;
    this.widest = 0;
    this.lineCount = 0;
    this.layOut();
  }

  showBanner(banner) {
    this.banner = banner;
    const { rows, widest } = measure(banner, 0, banner.length);
    this.bannerRows = rows;
    this.rows = rows;
    this.widest = widest;
    this.layOut();
  }

  // One run's chunk as the engine ran it: the lines, their output bytes, the end of
  // each line's output in them and each line's diagnostics; shown by the next follow.
  add(lines, output, ends, diagnostics) {
    const chunk = new Chunk(lines, output, ends, diagnostics, this.rows);
    this.chunks.push(chunk);
    this.rows = chunk.endRow;
    this.widest = Math.max(this.widest, chunk.widest);
    this.lineCount += lines.length;
  }

  // The view moves to the end of the session, and shows what was added.
  follow() {
    this.layOut(false);
    this.element.scrollTop = this.element.scrollHeight;
    this.draw();
  }

  // Whether the whole text is taller than the sizer, which then maps rows in proportion.
  get scaled() {
    return this.rows * this.rowHeight > tallest;
  }

  // The rows the view shows.
  get shownRows() {
    return this.element.clientHeight / this.rowHeight;
  }

  // The row at the top of the view, with the fraction of it scrolled past.
  topRow() {
    if (!this.scaled)
      return this.element.scrollTop / this.rowHeight;
    const range = tallest - this.element.clientHeight;
    return Math.min(1, this.element.scrollTop / range) * Math.max(0, this.rows - this.shownRows);
  }

  // The scroll position that puts row at the top of the view.
  scrollFor(row) {
    if (!this.scaled)
      return row * this.rowHeight;
    return row / Math.max(1, this.rows - this.shownRows) * (tallest - this.element.clientHeight);
  }

  // Where row stands in the sizer, while it is drawn.
  rowTop(row) {
    return this.windowTop + (row - this.drawnFirst) * this.rowHeight;
  }

  // Every line typed or pasted so far.
  get lines() {
    return this.chunks.flatMap((chunk) => chunk.lines);
  }

  // The output of the last line, as text.
  lastOutput() {
    const chunk = this.chunks[this.chunks.length - 1];
    if (!chunk)
      return '';
    const last = chunk.lines.length - 1;
    return decoder.decode(chunk.output.subarray(chunk.begin(last), chunk.ends[last]));
  }

  layOut(draw = true) {
    if (this.rowHeight === 0)
      this.rowHeight = parseFloat(getComputedStyle(this.window).lineHeight) || 0;
    this.sizer.style.height = `${Math.min(this.rows * this.rowHeight, tallest)}px`;
    this.sizer.style.minWidth = `${this.widest + 1}ch`;
    if (draw)
      this.draw();
  }

  // The rows in view and the margin around them, unless they are drawn already.
  draw() {
    if (this.rowHeight === 0)
      this.rowHeight = parseFloat(getComputedStyle(this.window).lineHeight) || 16;
    const top = this.topRow();
    const first = Math.max(0, Math.floor(top) - margin);
    const end = Math.min(this.rows, Math.ceil(top + this.shownRows) + margin);
    // Mapped in proportion, the window moves with the view: row top at the view's top.
    this.windowTop = this.scaled ? this.element.scrollTop - (top - first) * this.rowHeight : first * this.rowHeight;
    this.drawnFirst = first;
    this.window.style.transform = `translateY(${this.windowTop}px)`;
    const key = `${first} ${end} ${this.rows}`;
    if (key === this.drawn)
      return;
    this.drawn = key;
    const parts = [];
    if (first < this.bannerRows)
      parts.push(...this.rowsOf(this.banner, 0, this.banner.length, first, end - first, first, []));
    for (let c = this.chunkAt(first); c < this.chunks.length && this.chunks[c].firstRow < end; ++c)
      this.drawChunk(this.chunks[c], first, end, parts);
    this.window.replaceChildren(...parts);
    this.onDraw?.();
  }

  // The text of row (a typed line or a row of output) without its line feed, or null
  // past the end.
  rowText(row) {
    if (row < 0 || row >= this.rows)
      return null;
    if (row < this.bannerRows)
      return this.textOf(this.banner, 0, this.banner.length, row);
    const chunk = this.chunks[this.chunkAt(row)];
    const i = chunk.lineAt(row);
    if (row === chunk.starts[i])
      return chunk.lines[i];
    return this.textOf(chunk.output, chunk.begin(i), chunk.ends[i], row - chunk.starts[i] - 1);
  }

  textOf(bytes, from, to, skip) {
    const start = rowOffset(bytes, from, to, skip);
    const text = decoder.decode(bytes.subarray(start, rowOffset(bytes, start, to, 1)));
    return text.endsWith('\n') ? text.slice(0, -1) : text;
  }

  // Scrolls the least that brings row into view.
  showRow(row) {
    const top = this.topRow();
    const last = top + this.shownRows - 1;
    if (row < top)
      this.element.scrollTop = this.scrollFor(row);
    else if (row > last)
      this.element.scrollTop = this.scrollFor(row - this.shownRows + 1);
    this.draw();
  }

  // The drawn element of row, if it is drawn and a result.
  drawnResult(row) {
    return this.window.querySelector(`.result[data-row="${row}"]`);
  }

  // The chunk that holds row, or the first one.
  chunkAt(row) {
    let low = 0;
    let high = this.chunks.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.chunks[middle].firstRow <= row)
        low = middle;
      else
        high = middle - 1;
    }
    return Math.max(low, 0);
  }

  drawChunk(chunk, first, end, parts) {
    for (let i = chunk.lineAt(Math.max(first, chunk.firstRow)); i < chunk.lines.length && chunk.starts[i] < end; ++i) {
      const row = chunk.starts[i];
      if (row >= first)
        parts.push(this.typedLine(chunk, i));
      const skip = Math.max(0, first - row - 1);
      const count = end - Math.max(first, row + 1);
      if (count > 0)
        parts.push(...this.rowsOf(chunk.output, chunk.begin(i), chunk.ends[i], skip, count, row + 1 + skip,
          chunk.kindsOf(i).slice(skip)));
    }
  }

  // Line i of chunk as typed, the excerpt each of its diagnostics shows in a mark (an
  // empty one at the end of the line, drawn by the style sheet).
  typedLine(chunk, i) {
    const line = chunk.lines[i];
    chunk.marks[i] ??= marksOf(line, chunk.diagnostics[i]);
    const typed = document.createElement('span');
    typed.className = 'typed';
    let at = 0;
    for (const mark of [...chunk.marks[i]].sort((a, b) => a.at - b.at)) {
      if (mark.at < at)
        continue;
      const marked = document.createElement('span');
      marked.className = `error-at at-${mark.kind}`;
      marked.textContent = line.slice(mark.at, mark.at + mark.length);
      typed.append(line.slice(at, mark.at), marked);
      at = mark.at + marked.textContent.length;
    }
    typed.append(line.slice(at) + '\n');
    return typed;
  }

  // count rows of bytes[from, to), after skipping skip rows, the first of them row
  // firstRow of the transcript, kinds the kind of each: plain rows as text, each
  // diagnostic or warning in a span of its kind, each result in a span that knows its row.
  rowsOf(bytes, from, to, skip, count, firstRow, kinds) {
    const nodes = [];
    let plain = '';
    let start = rowOffset(bytes, from, to, skip);
    for (let row = 0; row < count && start < to; ++row) {
      const end = rowOffset(bytes, start, to, 1);
      const text = decoder.decode(bytes.subarray(start, end));
      const kind = kinds[row] ?? '';
      if (kind) {
        if (plain)
          nodes.push(document.createTextNode(plain));
        plain = '';
        const span = document.createElement('span');
        span.className = kind;
        span.textContent = text;
        if (kind === 'result')
          span.dataset.row = firstRow + row;
        nodes.push(span);
      } else {
        plain += text;
      }
      start = end;
    }
    if (plain)
      nodes.push(document.createTextNode(plain));
    return nodes;
  }

  // What the console writes for the lines so far, as a file.
  download() {
    return new Blob([this.banner, ...this.chunks.map((chunk) => chunk.output)], { type: 'text/plain' });
  }

  // The session as seen: the banner, then every line as typed and what it wrote.
  downloadSession() {
    return new Blob(this.sessionParts(), { type: 'text/plain' });
  }

  // The same as text, for the clipboard.
  sessionText() {
    return this.sessionParts().map((part) => decoder.decode(part)).join('');
  }

  sessionParts() {
    const parts = [this.banner];
    for (const chunk of this.chunks)
      chunk.lines.forEach((line, i) => parts.push(encoder.encode(line + '\n'),
        chunk.output.subarray(chunk.begin(i), chunk.ends[i])));
    return parts;
  }
}
