// The statement being typed: Enter evaluates it, Up and Down walk the history, Tab
// completes a stored variable's name, and a paste of several lines evaluates them one
// by one. The names come from the engine's table; the editor only places them. Lines
// enter the history as they are evaluated (remember), so a line that a stop left out
// never does. A question mark typed into an empty line asks for help instead: no
// statement begins with one. A paste beyond the bounds of outside input (web/caps.js)
// evaluates nothing and leaves the line as it was.
import { checkText } from './caps.js';

export class LineEditor {
  // submit(text) evaluates the lines of text, which line feeds separate; complete(text) resolves with the engine's completion
  // of the word that ends text ({start, count, names, common}, names the first few of
  // count); showCompletions(names, count) lists the candidates; help() shows the keys;
  // refused(bound) is told of a paste that passed a bound ({kind, limit, reason}).
  constructor(input, { submit, complete, showCompletions, help, refused }) {
    this.input = input;
    this.refused = refused;
    this.submit = submit;
    this.complete = complete;
    this.showCompletions = showCompletions;
    this.help = help;
    this.history = [];
    this.position = 0;
    this.draft = '';
    // Counts the sessions this editor has served: a completion asked for in one is not
    // shown in the next.
    this.served = 0;
    input.addEventListener('keydown', (event) => this.onKey(event));
    // The names listed belong to the text they completed: an edit closes the list.
    input.addEventListener('input', () => this.showCompletions([], 0));
    input.addEventListener('paste', (event) => this.onPaste(event));
  }

  // Lines evaluated, in order: consecutive duplicates are kept once and empty lines not
  // at all. A walk through the history under way goes on from its end.
  remember(lines) {
    for (const line of lines)
      if (line !== '' && this.history[this.history.length - 1] !== line)
        this.history.push(line);
    this.position = this.history.length;
  }

  // A new session: no history, no draft, no names listed.
  forget() {
    this.history = [];
    this.position = 0;
    this.draft = '';
    ++this.served;
    this.showCompletions([], 0);
  }

  evaluate(text) {
    this.draft = '';
    this.position = this.history.length;
    this.showCompletions([], 0);
    this.submit(text);
  }

  onKey(event) {
    if (event.key === 'Enter') {
      event.preventDefault();
      const line = this.input.value;
      this.input.value = '';
      this.evaluate(line);
    } else if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
      event.preventDefault();
      this.walk(event.key === 'ArrowUp' ? -1 : 1);
    } else if (event.key === '?' && this.input.value === '') {
      event.preventDefault();
      this.help();
    } else if (event.key === 'Tab' && !event.shiftKey && this.input.value !== '') {
      // Tab in an empty line moves the focus on, so the keyboard can leave the line.
      event.preventDefault();
      this.completeWord();
    }
  }

  walk(step) {
    const position = this.position + step;
    if (position < 0 || position > this.history.length)
      return;
    if (this.position === this.history.length)
      this.draft = this.input.value;
    this.position = position;
    this.input.value = position === this.history.length ? this.draft : this.history[position];
    this.showCompletions([], 0);
    const end = this.input.value.length;
    this.input.setSelectionRange(end, end);
  }

  async completeWord() {
    const value = this.input.value;
    const cursor = this.input.selectionStart;
    const before = value.slice(0, cursor);
    const served = this.served;
    const { start, count, names, common } = await this.complete(before);
    if (this.input.value !== value || served !== this.served)
      return;
    // Names are ASCII, so the word is as many characters long as it has bytes.
    const wordLength = new TextEncoder().encode(before).length - start;
    const wordStart = before.length - wordLength;
    const replacement = count === 1 ? names[0] : common;
    if (count > 0 && replacement.length >= wordLength) {
      this.input.value = value.slice(0, wordStart) + replacement + value.slice(cursor);
      const end = wordStart + replacement.length;
      this.input.setSelectionRange(end, end);
    }
    this.showCompletions(count > 1 ? names : [], count > 1 ? count : 0);
  }

  // The lines that the paste completes are evaluated; what follows the last line feed
  // stays in the line, as at a terminal. The text goes on whole: a paste of many lines
  // is split only by the engine's host.
  onPaste(event) {
    const text = event.clipboardData.getData('text/plain');
    if (!text.includes('\n'))
      return;
    event.preventDefault();
    const value = this.input.value;
    const combined = value.slice(0, this.input.selectionStart) + text + value.slice(this.input.selectionEnd);
    const refused = checkText(combined, { longLines: true });
    if (refused) {
      this.refused(refused);
      return;
    }
    const end = combined.lastIndexOf('\n');
    this.input.value = combined.slice(end + 1);
    this.evaluate(combined.slice(0, end));
  }
}
