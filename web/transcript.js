// The session as the console shows it: the banner, then each typed line followed by
// the output that the engine wrote for it. The bytes of the output are kept as well,
// so that the download is exactly what the console prints for the same lines.
const decoder = new TextDecoder('utf-8');
// The transcript's line height in em, as the style sheet sets it.
const lineHeight = 1.35;

function countLines(text) {
  let count = 0;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1))
    ++count;
  return count;
}

export class Transcript {
  constructor(element) {
    this.element = element;
    this.clear();
  }

  clear() {
    this.element.textContent = '';
    this.bytes = [];
    this.lines = [];
  }

  showBanner(banner) {
    this.bytes.push(banner);
    this.element.append(decoder.decode(banner));
  }

  // items: [{line, output}] as the engine ran them. Each call's lines form one block
  // that the browser lays out only while it is in view, so that a transcript of many
  // thousands of lines costs no more to extend than a short one.
  append(items) {
    const block = document.createElement('span');
    block.className = 'block';
    let rows = 0;
    for (const { line, output } of items) {
      const typed = document.createElement('span');
      typed.className = 'typed';
      typed.textContent = line + '\n';
      const text = decoder.decode(output);
      block.append(typed, text);
      rows += 1 + countLines(text);
      this.bytes.push(output);
      this.lines.push(line);
    }
    block.style.containIntrinsicSize = `auto ${rows * lineHeight}em`;
    this.element.append(block);
    this.element.scrollTop = this.element.scrollHeight;
  }

  // What the console writes for the lines so far, as a file.
  download() {
    return new Blob(this.bytes, { type: 'text/plain' });
  }
}
