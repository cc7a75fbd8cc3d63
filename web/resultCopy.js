// Copying results out of the transcript, each as its value is printed: a Copy button
// beside the result under the pointer or the one chosen by the keys, Up and Down in the
// transcript to go from result to result and Ctrl+C to copy the one chosen, and Alt+C
// anywhere for the latest result. Ctrl+A in the transcript selects all of the session,
// drawn or not, for Ctrl+C. Rows are drawn on demand, so a result is known by its row's
// number and the button follows it from drawing to drawing; the button holds no text of
// the transcript's own.
import { resultOf } from './errorMarks.js';
import { copied, copyChosen, notCopied, nothingToCopy } from './messages.js';

export class ResultCopy {
  // said(text, failed) tells the outcome of a copy; announce(text) tells a screen reader
  // which result the keys chose.
  constructor(transcript, { said, announce }) {
    this.transcript = transcript;
    this.said = said;
    this.announce = announce;
    // The row the keys chose, and the one under the pointer.
    this.chosen = null;
    this.pointed = null;
    this.whole = false;
    const element = transcript.element;
    this.button = Object.assign(document.createElement('button'), { type: 'button', className: 'copy-result', tabIndex: -1 });
    this.button.hidden = true;
    transcript.sizer.append(this.button);
    transcript.onDraw = () => this.place();
    this.button.addEventListener('click', () => this.copyRow(this.shownRow));
    element.addEventListener('mouseover', (event) => {
      const row = event.target.closest('.result')?.dataset.row;
      if (row !== undefined) {
        this.pointed = Number(row);
        this.place();
      }
    });
    element.addEventListener('keydown', (event) => this.onKey(event));
    element.addEventListener('focusout', () => this.place());
    element.addEventListener('pointerdown', () => { this.whole = false; });
    element.addEventListener('copy', (event) => {
      if (!this.whole || getSelection().isCollapsed)
        return;
      event.preventDefault();
      event.clipboardData.setData('text/plain', transcript.sessionText());
    });
    document.addEventListener('keydown', (event) => {
      if (event.altKey && event.code === 'KeyC' && !event.ctrlKey && !event.metaKey) {
        event.preventDefault();
        const latest = this.nextResult(transcript.rows, -1);
        if (latest === null)
          this.said(nothingToCopy, true);
        else
          this.copyRow(latest);
      }
    });
  }

  // The row the button stands at: the one the keys chose while the transcript has the
  // focus, else the one under the pointer.
  get shownRow() {
    return this.chosen !== null && this.transcript.element.contains(document.activeElement) ? this.chosen : this.pointed;
  }

  // The first result row from row on, by step (1 or -1), row itself left out; or null.
  nextResult(row, step) {
    for (let at = row + step; at >= 0 && at < this.transcript.rows; at += step) {
      if (resultOf(this.transcript.rowText(at) ?? '') !== null)
        return at;
    }
    return null;
  }

  onKey(event) {
    const control = event.ctrlKey || event.metaKey;
    if (control && event.code === 'KeyA') {
      event.preventDefault();
      getSelection().selectAllChildren(this.transcript.window);
      this.whole = true;
      return;
    }
    const copies = control && event.code === 'KeyC';
    if (!copies && !['Control', 'Meta', 'Shift', 'Alt'].includes(event.key))
      this.whole = false;
    if (copies && getSelection().isCollapsed && this.chosen !== null) {
      event.preventDefault();
      this.copyRow(this.chosen);
      return;
    }
    if ((event.key !== 'ArrowUp' && event.key !== 'ArrowDown') || control || event.altKey)
      return;
    event.preventDefault();
    const step = event.key === 'ArrowUp' ? -1 : 1;
    const from = this.chosen ?? (step < 0 ? this.transcript.rows : -1);
    const row = this.nextResult(from, step) ?? this.chosen ?? this.nextResult(this.transcript.rows, -1);
    if (row === null)
      return;
    this.chosen = row;
    this.transcript.showRow(row);
    this.place();
    this.announce(copyChosen(this.transcript.rowText(row), resultOf(this.transcript.rowText(row))));
  }

  // Marks the chosen row and puts the button beside the row it stands at, while drawn.
  place() {
    for (const old of this.transcript.window.querySelectorAll('.result.chosen'))
      old.classList.remove('chosen');
    if (this.chosen !== null && this.transcript.element.contains(document.activeElement))
      this.transcript.drawnResult(this.chosen)?.classList.add('chosen');
    const row = this.shownRow;
    const text = row === null ? null : this.transcript.rowText(row);
    const value = text === null ? null : resultOf(text);
    this.button.hidden = value === null || !this.transcript.drawnResult(row);
    if (this.button.hidden)
      return;
    this.button.style.top = `${this.transcript.rowTop(row)}px`;
    this.button.style.left = `${(text.length + 2) * this.charWidth()}px`;
    this.button.setAttribute('aria-label', `Copy ${value}`);
  }

  // The width of a character of the transcript's monospaced font.
  charWidth() {
    if (!this.width) {
      const probe = Object.assign(document.createElement('span'), { textContent: '0'.repeat(20) });
      this.transcript.window.append(probe);
      this.width = probe.getBoundingClientRect().width / 20;
      probe.remove();
    }
    return this.width;
  }

  copyRow(row) {
    const value = row === null ? null : resultOf(this.transcript.rowText(row) ?? '');
    if (value !== null)
      copyValue(value, this.said);
  }
}

// Puts value on the clipboard; said(text, failed) tells how that went.
export async function copyValue(value, said) {
  try {
    await navigator.clipboard.writeText(value);
    said(copied(value), false);
  } catch (error) {
    said(notCopied(value, error?.name || error), true);
  }
}
