// The live sheet: every stored variable in table order with its value as printed and
// its formula. Rows that the last statement changed carry the class "changed", rows whose
// value was computed from a value that is stale or out of date the class "stale" and a
// mark that says so;
// selecting a row shows its dependencies beside the sheet, as buttons that select them
// in turn.
//
// The rows stay in the engine, which gives the counts after each run and the rows in
// view (and a margin around them) as they are drawn; only those are in the document,
// between two spacers as tall as the rows above and below them. The sheet is one stop
// of Tab, a grid whose rows the keys move along: Up, Down, Page Up, Page Down, Home and End; only the active row's
// button takes the focus from Tab, or the table itself while that row is not drawn.
// Go to variable brings any row into view.
//
// A row's formula is edited in place: F2, Enter on the selected row or a double click
// opens it as a line of text, Enter evaluates that line as if it were typed on the
// statement line, and Escape leaves it as it was.
import { DependencyView } from './dependencies.js';
import { grouped } from './messages.js';

const margin = 30;
const staleText = 'stale: computed from a value that has changed since, or that is stale itself';
// A row as the engine gives it: [name, value as printed, formula, stale, changed by the
// last statement].
const NAME = 0;
const VALUE = 1;
const FORMULA = 2;
const STALE = 3;
const CHANGED = 4;

function spacer() {
  const tr = document.createElement('tr');
  tr.className = 'spacer';
  tr.setAttribute('aria-hidden', 'true');
  const td = document.createElement('td');
  td.colSpan = 3;
  tr.append(td);
  return tr;
}

// A formula as text with a break opportunity after every operator, so that a narrow
// column wraps it between the terms and never inside a name or a number.
function formulaPieces(formula) {
  const pieces = [];
  let start = 0;
  // The sign of an exponent (1e-5) belongs to its number.
  for (const match of formula.matchAll(/(?:(?<![0-9.][eE])[-+]|[*\/^=(])+/g)) {
    const end = match.index + match[0].length;
    pieces.push(formula.slice(start, end), document.createElement('wbr'));
    start = end;
  }
  pieces.push(formula.slice(start));
  return pieces;
}

export class Sheet {
  // engine gives the sheet's counts, rows and the index of a row (EngineHost's sheet,
  // rows and rowIndex); variable(name) resolves with the engine's {row, references,
  // readers} of a variable; edit(line) evaluates an edited formula as a typed line; find
  // is the field of Go to variable, result where it says what it found; shown(variable, lookup) is told of the
  // variable whose dependencies are shown; copy(value) copies a row's value.
  constructor(table, summary, relations, { engine, variable, edit, find, result, shown, copy }) {
    this.table = table;
    this.edit = edit;
    this.copy = copy;
    this.engine = engine;
    // The formula being edited: {name, text, start, end}, start and end the selection.
    this.editing = null;
    this.body = table.tBodies[0];
    this.scroller = table.parentElement;
    this.summary = summary;
    // The engine's answer, in the view's terms: {name, value, references, readers}.
    this.dependencies = new DependencyView(relations, async (name) => {
      const found = await variable(name);
      return found ? { name: found.row[NAME], value: found.row[VALUE], formula: found.row[FORMULA],
        references: found.references, readers: found.readers } : undefined;
    }, shown);
    this.above = spacer();
    this.below = spacer();
    this.rowHeight = 0;
    this.selected = null;
    // The row that Tab comes back to: the last one focused, at first the first.
    this.active = null;
    this.reset();
    this.body.addEventListener('click', (event) => {
      const button = event.target.closest('button[data-name]');
      if (button)
        this.select(button.dataset.name);
    });
    this.body.addEventListener('keydown', (event) => this.onKey(event));
    this.body.addEventListener('focusin', (event) => {
      const button = event.target.closest('button[data-name]');
      if (button && button.dataset.name !== this.active) {
        this.active = button.dataset.name;
        this.markActive();
      }
    });
    // The table is a stop of Tab only while the active row is not drawn: it hands the
    // focus on to that row.
    table.addEventListener('focus', () => this.focus());
    find.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter')
        return;
      event.preventDefault();
      const index = this.indexOf(find.value.trim());
      result.textContent = index < 0 ? `No variable ${find.value.trim()}.` : '';
      if (index >= 0)
        this.select(this.rowAt(index)[NAME], true);
    });
    this.body.addEventListener('dblclick', (event) => {
      const button = event.target.closest('tr')?.querySelector('button[data-name]');
      if (button && !event.target.closest('input'))
        this.startEdit(button.dataset.name);
    });
    this.body.addEventListener('input', (event) => {
      if (this.editing && event.target.classList.contains('edit'))
        this.editing.text = event.target.value;
    });
    relations.addEventListener('click', (event) => {
      const button = event.target.closest('button[data-name]');
      if (button)
        this.select(button.dataset.name, true);
    });
    this.scroller.addEventListener('scroll', () => {
      if (!this.scrollPending) {
        this.scrollPending = true;
        requestAnimationFrame(() => {
          this.scrollPending = false;
          this.draw();
        });
      }
    });
  }

  // Shows the sheet of a fresh session.
  reset() {
    this.selected = null;
    this.active = null;
    this.refresh();
  }

  // Draws what the runs changed; with now (a run's end), every row that entered is
  // placed and the rows the last statement changed are marked, else rows are placed
  // only when they are many against those placed.
  refresh(now = true) {
    const [size, count, stale] = this.engine.sheet(now);
    this.count = count;
    this.marked = now;
    this.table.setAttribute('aria-rowcount', String(count + 1));
    const unplaced = now ? size - count : 0;
    this.summary.textContent = size === 0 ? 'No variables yet.'
      : `${grouped(size)} variable${size === 1 ? '' : 's'}` +
        (stale > 0 ? `; ${grouped(stale)} stale.` : '.') +
        (unplaced > 0 ? ` ${grouped(unplaced)} not shown: out of memory.` : '');
    this.draw();
    this.showRelations();
  }

  // The row at index among those placed.
  rowAt(index) {
    return this.engine.rows(index, 1)[0];
  }

  // The index of the row of the variable named text in any letter case, or -1; every
  // row is placed first.
  indexOf(text) {
    const index = this.engine.rowIndex(text);
    if (this.engine.sheet(false)[1] !== this.count)
      this.refresh(true);
    return index;
  }

  // The rows in view and the margin around them.
  draw(focusName = document.activeElement?.closest?.('#sheet tbody') ? document.activeElement.dataset.name : undefined) {
    const input = this.body.querySelector('input.edit');
    if (this.editing && input) {
      this.editing.focused = document.activeElement === input;
      this.editing.start = input.selectionStart;
      this.editing.end = input.selectionEnd;
    }
    if (this.rowHeight === 0 && this.count > 0)
      this.measure();
    const height = this.rowHeight || 28;
    const top = Math.max(0, this.scroller.scrollTop - this.table.tHead.offsetHeight) / height;
    const shown = this.scroller.clientHeight / height;
    // Past the end (the mean height of the rows drawn so far too large), the last rows.
    const lastFirst = Math.max(0, this.count - Math.ceil(shown) - margin);
    const first = Math.min(lastFirst, Math.max(0, Math.floor(top) - margin));
    const end = Math.min(this.count, Math.ceil(top + shown) + margin);
    this.above.firstChild.style.height = `${first * height}px`;
    this.below.firstChild.style.height = `${(this.count - end) * height}px`;
    // Drawn again only when what the rows show has changed: most frames of a long run
    // change nothing in view, and each drawing costs the page a layout.
    const shownRows = this.engine.rows(first, end - first);
    const drawn = `${first} ${this.marked} ${JSON.stringify(shownRows)}`;
    if (this.drawn === drawn)
      return;
    this.drawn = drawn;
    const rows = [this.above];
    for (const [i, row] of shownRows.entries())
      rows.push(this.rowElement(row, first + i));
    rows.push(this.below);
    this.body.replaceChildren(...rows);
    this.markActive();
    // Formulas wrap, so rows differ in height: the spacers go by the mean of those drawn
    // (while the sheet is shown: hidden, every row is 0 px high).
    const mean = (this.below.offsetTop - this.above.offsetTop - this.above.offsetHeight) / (end - first);
    if (mean > 0)
      this.rowHeight = mean;
    if (focusName !== undefined)
      this.body.querySelector(`button[data-name="${CSS.escape(focusName)}"]`)?.focus({ preventScroll: true });
    else if (this.editing?.focused)
      this.focusEdit();
  }

  // The height of one row, from a row drawn for the purpose beside the others, which
  // stay, so that the scroll place stays too (0 while the sheet is hidden).
  measure() {
    const probe = this.rowElement(this.rowAt(0), 0);
    this.body.append(probe);
    this.rowHeight = probe.getBoundingClientRect().height;
    probe.remove();
  }

  rowElement(row, index) {
    const tr = document.createElement('tr');
    tr.setAttribute('aria-rowindex', String(index + 2));
    const changed = this.marked && row[CHANGED];
    tr.className = (changed ? 'changed' : '') + (row[STALE] ? ' stale' : '') +
      (row[NAME] === this.selected ? ' selected' : '');
    const name = document.createElement('th');
    name.scope = 'row';
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.name = row[NAME];
    button.textContent = row[NAME];
    button.setAttribute('aria-pressed', String(row[NAME] === this.selected));
    button.tabIndex = -1;
    const notes = [];
    if (changed)
      notes.push('changed by the last statement');
    if (row[STALE])
      notes.push(staleText);
    if (notes.length)
      button.setAttribute('aria-description', notes.join('; '));
    name.append(button);
    const value = document.createElement('td');
    value.className = 'value';
    value.textContent = row[VALUE];
    if (row[STALE]) {
      const mark = document.createElement('span');
      mark.className = 'stale-mark';
      mark.title = staleText;
      mark.textContent = 'stale';
      value.append(' ', mark);
    }
    const formula = document.createElement('td');
    formula.className = 'formula';
    if (this.editing?.name === row[NAME]) {
      const input = document.createElement('input');
      input.className = 'edit';
      input.value = this.editing.text;
      input.spellcheck = false;
      input.autocomplete = 'off';
      input.setAttribute('aria-label', `Formula of ${row[NAME]}: Enter evaluates it, Escape leaves it`);
      formula.append(input);
    } else {
      formula.append(...formulaPieces(row[FORMULA]));
      formula.title = row[FORMULA];
    }
    tr.append(name, value, formula);
    return tr;
  }

  // Scrolls the row of name into view and gives its button the focus.
  reveal(name) {
    const index = this.indexOf(name);
    if (index < 0)
      return;
    // Each drawing corrects the mean height of a row, which moves the row: again, until
    // the height holds.
    for (let tries = 0; tries < 4; ++tries) {
      const height = this.rowHeight || 28;
      const head = this.table.tHead.offsetHeight;
      const top = head + index * height;
      const view = this.scroller.clientHeight;
      if (top < this.scroller.scrollTop + head || top + height > this.scroller.scrollTop + view)
        this.scroller.scrollTop = Math.min(this.scroller.scrollHeight - view, Math.max(0, top - head - (view - head - height) / 2));
      this.draw(name);
      if (Math.abs((this.rowHeight || 28) - height) < 0.01)
        break;
    }
    this.body.querySelector(`button[data-name="${CSS.escape(name)}"]`)?.focus({ preventScroll: true });
  }

  // Opens the formula of name for editing: the whole line that assigned it, or the
  // start of one for a variable that only was read.
  startEdit(name) {
    const index = this.indexOf(name);
    if (index < 0)
      return;
    const row = this.rowAt(index);
    const text = row[FORMULA] || `${row[NAME]}=`;
    this.editing = { name: row[NAME], text, start: text.length, end: text.length, focused: true };
    this.drawn = null;
    this.reveal(row[NAME]);
    this.focusEdit();
  }

  focusEdit() {
    const input = this.body.querySelector('input.edit');
    if (!input)
      return;
    input.focus({ preventScroll: true });
    input.setSelectionRange(this.editing.start, this.editing.end);
  }

  // Ends the editing, with the focus back on the row; returns the line edited.
  stopEdit() {
    const { name, text } = this.editing;
    this.editing = null;
    this.drawn = null;
    this.reveal(name);
    return text;
  }

  onEditKey(event) {
    if (event.key === 'Enter') {
      event.preventDefault();
      this.edit(this.stopEdit());
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      this.stopEdit();
    }
  }

  onKey(event) {
    if (event.target.classList.contains('edit')) {
      this.onEditKey(event);
      return;
    }
    const button = event.target.closest('button[data-name]');
    if (!button)
      return;
    // Ctrl+C on a row copies its value as printed, unless text is selected.
    if ((event.ctrlKey || event.metaKey) && event.code === 'KeyC' && getSelection().isCollapsed) {
      event.preventDefault();
      this.copy(this.rowAt(this.indexOf(button.dataset.name))[VALUE]);
      return;
    }
    if (event.key === 'F2' || (event.key === 'Enter' && button.dataset.name === this.selected)) {
      event.preventDefault();
      this.startEdit(button.dataset.name);
      return;
    }
    const page = Math.max(1, Math.floor(this.scroller.clientHeight / (this.rowHeight || 28)) - 1);
    const step = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page }[event.key];
    const index = this.indexOf(button.dataset.name);
    let target;
    if (step !== undefined)
      target = Math.min(this.count - 1, Math.max(0, index + step));
    else if (event.key === 'Home')
      target = 0;
    else if (event.key === 'End')
      target = this.count - 1;
    else
      return;
    event.preventDefault();
    this.reveal(this.rowAt(target)[NAME]);
  }

  // The name of the row that Tab reaches: the active one, else the first.
  get activeName() {
    return this.active ?? (this.count > 0 ? this.rowAt(0)[NAME] : null);
  }

  // One stop of Tab: the active row's button where it is drawn, else the table.
  markActive() {
    const name = this.activeName;
    let drawn = false;
    for (const button of this.body.querySelectorAll('button[data-name]')) {
      const active = button.dataset.name === name;
      button.tabIndex = active ? 0 : -1;
      drawn ||= active;
    }
    this.table.tabIndex = drawn || name === null ? -1 : 0;
  }

  // Gives the focus to the active row, brought into view; with no rows, to the summary.
  focus() {
    const name = this.activeName;
    if (name === null)
      this.summary.focus();
    else
      this.reveal(name);
  }

  select(name, focus = false) {
    this.selected = this.selected === name && !focus ? null : name;
    for (const button of this.body.querySelectorAll('button[data-name]')) {
      button.setAttribute('aria-pressed', String(button.dataset.name === this.selected));
      button.closest('tr').classList.toggle('selected', button.dataset.name === this.selected);
    }
    if (focus && this.selected !== null)
      this.reveal(this.selected);
    this.showRelations();
  }

  showRelations() {
    this.dependencies.show(this.selected);
  }
}
