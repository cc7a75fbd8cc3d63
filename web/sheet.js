// The live sheet: every stored variable in table order with its value as printed and
// its formula. Rows that the last statement changed carry the class "changed", rows whose
// value was computed from a value that is stale or out of date the class "stale" and a
// mark that says so;
// selecting a row shows its dependencies beside the sheet, as buttons that select them
// in turn.
//
// The page keeps every row, as the engine reports what each run changed; only the rows
// in view (and a margin around them) are in the document, between two spacers as tall
// as the rows above and below them. The sheet is one stop of Tab, a grid whose rows the
// keys move along: Up, Down, Page Up, Page Down, Home and End; only the active row's
// button takes the focus from Tab, or the table itself while that row is not drawn.
// Go to variable brings any row into view.
//
// A row's formula is edited in place: F2, Enter on the selected row or a double click
// opens it as a line of text, Enter evaluates that line as if it were typed on the
// statement line, and Escape leaves it as it was.
import { DependencyView } from './dependencies.js';

const margin = 30;
const staleText = 'stale: computed from a value that has changed since, or that is stale itself';
// A row as the engine gives it: [name, value as printed, formula, stale].
const NAME = 0;
const VALUE = 1;
const FORMULA = 2;
const STALE = 3;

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
  // variable(name) resolves with the engine's {row, references, readers} of a variable;
  // place() gives the engine's placement of the rows that entered since it last gave it;
  // edit(line) evaluates an edited formula as a typed line; find is the field of Go to
  // variable, result where it says what it found; shown(variable, lookup) is told of the
  // variable whose dependencies are shown; copy(value) copies a row's value.
  constructor(table, summary, relations, { variable, place, edit, find, result, shown, copy }) {
    this.table = table;
    this.edit = edit;
    this.copy = copy;
    this.place = place;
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
    this.reset({ size: 0, rows: [] });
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
      const name = this.nameLike(find.value.trim());
      result.textContent = name === undefined ? `No variable ${find.value.trim()}.` : '';
      if (name !== undefined)
        this.select(name, true);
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

  // Shows the whole table, {size, rows}.
  reset(table) {
    this.replace(table);
    this.refresh();
  }

  replace(table) {
    this.rows = table.rows;
    this.byName = new Map(this.rows.map((row) => [row[NAME], row]));
    // Rows that entered and are not among this.rows yet, and whether to place them now.
    this.unplaced = 0;
    this.placeNow = false;
    this.staleCount = this.rows.reduce((count, row) => count + (row[STALE] ? 1 : 0), 0);
    this.changed = new Set();
  }

  // What a run changed, as the engine reports it (or the whole table), shown by the next
  // refresh. With mark, these are the changes of the last statement, whose rows are
  // marked as changed. Rows that entered are known at once (their count, their values)
  // and placed in the order of the table by a later refresh.
  apply(changes, mark = false) {
    if (changes.whole) {
      const before = this.byName;
      this.replace(changes);
      if (mark)
        this.changed = new Set(this.rows.filter((row) => differs(before.get(row[NAME]), row))
          .map((row) => row[NAME]));
      return;
    }
    // Only the last statement's changes are marked.
    const changed = mark ? new Set() : null;
    for (const row of changes.rows) {
      const shown = this.byName.get(row[NAME]);
      if (!shown) {
        // A row new to the sheet is the engine's own, kept as it came.
        this.byName.set(row[NAME], row);
        ++this.unplaced;
        this.staleCount += row[STALE] ? 1 : 0;
        changed?.add(row[NAME]);
        continue;
      }
      if (changed && differs(shown, row))
        changed.add(row[NAME]);
      this.staleCount += (row[STALE] ? 1 : 0) - (shown[STALE] ? 1 : 0);
      shown[VALUE] = row[VALUE];
      shown[FORMULA] = row[FORMULA];
      shown[STALE] = row[STALE];
    }
    if (mark) {
      this.changed = changed;
      this.placeNow = true;
    }
  }

  // Places the rows that entered, as the engine's placement gives them: each name in
  // table order with the first row placed before that comes after it. Placing costs time
  // in proportion to the rows, so a long run places them only when they are many
  // against those placed, and at its end: a cost in proportion to the table in all.
  enter() {
    if (this.unplaced === 0 || !(this.placeNow || this.unplaced * 2 >= this.rows.length))
      return;
    const entered = this.place();
    this.unplaced = 0;
    this.placeNow = false;
    // Each new row goes before the first row placed before that comes after it.
    const groups = new Map();
    for (const [name, anchor] of entered) {
      const row = this.byName.get(name);
      if (!row)
        continue;
      if (!groups.has(anchor))
        groups.set(anchor, []);
      groups.get(anchor).push(row);
    }
    if (groups.size < 64) {
      for (const [anchor, group] of groups) {
        const found = anchor === null ? -1 : this.rows.indexOf(this.byName.get(anchor));
        const at = found < 0 ? this.rows.length : found;
        // A spread of a long group would pass the most arguments a call takes.
        if (group.length <= 1000)
          this.rows.splice(at, 0, ...group);
        else
          this.rows = this.rows.slice(0, at).concat(group, this.rows.slice(at));
      }
      return;
    }
    const rows = [];
    for (const row of this.rows) {
      for (const added of groups.get(row[NAME]) ?? [])
        rows.push(added);
      rows.push(row);
    }
    for (const added of groups.get(null) ?? [])
      rows.push(added);
    this.rows = rows;
  }

  // Draws what apply changed.
  refresh() {
    this.enter();
    const count = this.byName.size;
    this.table.setAttribute('aria-rowcount', String(this.rows.length + 1));
    this.summary.textContent = count === 0 ? 'No variables yet.'
      : `${count.toLocaleString('en')} variable${count === 1 ? '' : 's'}` +
        (this.staleCount > 0 ? `; ${this.staleCount.toLocaleString('en')} stale.` : '.');
    if (this.selected !== null && !this.byName.has(this.selected))
      this.selected = null;
    if (this.active !== null && !this.byName.has(this.active))
      this.active = null;
    this.drawn = null;
    this.draw();
    this.showRelations();
  }

  // The rows in view and the margin around them.
  draw(focusName = document.activeElement?.closest?.('#sheet tbody') ? document.activeElement.dataset.name : undefined) {
    const input = this.body.querySelector('input.edit');
    if (this.editing && input) {
      this.editing.focused = document.activeElement === input;
      this.editing.start = input.selectionStart;
      this.editing.end = input.selectionEnd;
    }
    if (this.rowHeight === 0 && this.rows.length > 0)
      this.measure();
    const height = this.rowHeight || 28;
    const top = Math.max(0, this.scroller.scrollTop - this.table.tHead.offsetHeight) / height;
    const shown = this.scroller.clientHeight / height;
    // Past the end (the mean height of the rows drawn so far too large), the last rows.
    const lastFirst = Math.max(0, this.rows.length - Math.ceil(shown) - margin);
    const first = Math.min(lastFirst, Math.max(0, Math.floor(top) - margin));
    const end = Math.min(this.rows.length, Math.ceil(top + shown) + margin);
    if (this.drawn === `${first} ${end}`)
      return;
    this.drawn = `${first} ${end}`;
    this.above.firstChild.style.height = `${first * height}px`;
    this.below.firstChild.style.height = `${(this.rows.length - end) * height}px`;
    const rows = [this.above];
    for (let i = first; i < end; ++i)
      rows.push(this.rowElement(this.rows[i], i));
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
    const probe = this.rowElement(this.rows[0], 0);
    this.body.append(probe);
    this.rowHeight = probe.getBoundingClientRect().height;
    probe.remove();
  }

  rowElement(row, index) {
    const tr = document.createElement('tr');
    tr.setAttribute('aria-rowindex', String(index + 2));
    const changed = this.changed.has(row[NAME]);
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

  // The stored name that is the same name as text, in any letter case.
  nameLike(text) {
    if (this.byName.has(text))
      return text;
    const wanted = foldCase(text);
    return this.rows.find((row) => foldCase(row[NAME]) === wanted)?.[NAME];
  }

  // Scrolls the row of name into view and gives its button the focus.
  reveal(name) {
    const row = this.byName.get(name);
    if (!row)
      return;
    const index = this.rows.indexOf(row);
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
    const row = this.byName.get(name);
    if (!row)
      return;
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
      this.copy(this.byName.get(button.dataset.name)[VALUE]);
      return;
    }
    if (event.key === 'F2' || (event.key === 'Enter' && button.dataset.name === this.selected)) {
      event.preventDefault();
      this.startEdit(button.dataset.name);
      return;
    }
    const page = Math.max(1, Math.floor(this.scroller.clientHeight / (this.rowHeight || 28)) - 1);
    const step = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page }[event.key];
    const index = this.rows.indexOf(this.byName.get(button.dataset.name));
    let target;
    if (step !== undefined)
      target = Math.min(this.rows.length - 1, Math.max(0, index + step));
    else if (event.key === 'Home')
      target = 0;
    else if (event.key === 'End')
      target = this.rows.length - 1;
    else
      return;
    event.preventDefault();
    this.reveal(this.rows[target][NAME]);
  }

  // The name of the row that Tab reaches: the active one, else the first.
  get activeName() {
    return this.active ?? this.rows[0]?.[NAME] ?? null;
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
    this.dependencies.show(this.byName.has(this.selected) ? this.selected : null);
  }
}

// Names ignore the letter case of ASCII letters only, as the engine compares them.
function foldCase(name) {
  return name.replace(/[A-Z]/g, (letter) => letter.toLowerCase());
}

// Whether row differs in value or formula from shown, or is new.
function differs(shown, row) {
  return !shown || shown[VALUE] !== row[VALUE] || shown[FORMULA] !== row[FORMULA];
}
