// The session as the console shows it: the banner, then each typed line followed by
// the output that the engine wrote for it. The bytes of the output are kept as well,
// so that the download is exactly what the console prints for the same lines.
const decoder = new TextDecoder('utf-8');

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

  // items: [{line, output}] as the engine ran them.
  append(items) {
    const fragment = document.createDocumentFragment();
    for (const { line, output } of items) {
      const typed = document.createElement('span');
      typed.className = 'typed';
      typed.textContent = line + '\n';
      fragment.append(typed, decoder.decode(output));
      this.bytes.push(output);
      this.lines.push(line);
    }
    this.element.append(fragment);
    this.element.scrollTop = this.element.scrollHeight;
  }

  // What the console writes for the lines so far, as a file.
  download() {
    return new Blob(this.bytes, { type: 'text/plain' });
  }
}
