// The live sheet: every stored variable in table order with its value as printed and
// its formula. Rows that the last statement changed carry the class "changed"; selecting a row
// shows its dependencies beside the sheet, as buttons that select them in turn.
//
// A table of many thousands of rows is shown up to rowLimit rows; the listing statement
// prints all of them.
import { DependencyView } from './dependencies.js';

const rowLimit = 2000;
export class Sheet {
  constructor(table, summary, relations) {
    this.body = table.tBodies[0];
    this.summary = summary;
    this.dependencies = new DependencyView(relations, async (name) => this.rows.get(name));
    this.rows = new Map();
    this.selected = null;
    this.body.addEventListener('click', (event) => {
      const button = event.target.closest('button[data-name]');
      if (button)
        this.select(button.dataset.name);
    });
    relations.addEventListener('click', (event) => {
      const button = event.target.closest('button[data-name]');
      if (button)
        this.select(button.dataset.name, true);
    });
  }

  // rows: the engine's table; before: the table just before the last statement, when
  // known. Marks the rows that differ from it, or else from the table shown until now.
  update(rows, before) {
    const previous = before ? new Map(before.map((row) => [row.name, row])) : this.rows;
    this.rows = new Map(rows.map((row) => [row.name, row]));
    const fragment = document.createDocumentFragment();
    for (const row of rows.slice(0, rowLimit)) {
      const before = previous.get(row.name);
      const changed = !before || before.value !== row.value || before.formula !== row.formula;
      fragment.append(this.rowElement(row, changed));
    }
    this.body.replaceChildren(fragment);
    this.summary.textContent = rows.length === 0 ? 'No variables yet.'
      : rows.length > rowLimit ? `${rows.length} variables; the first ${rowLimit} are shown.`
      : `${rows.length} variable${rows.length === 1 ? '' : 's'}.`;
    if (this.selected !== null && !this.rows.has(this.selected))
      this.selected = null;
    this.showRelations();
  }

  rowElement(row, changed) {
    const tr = document.createElement('tr');
    if (changed)
      tr.className = 'changed';
    const name = document.createElement('th');
    name.scope = 'row';
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.name = row.name;
    button.textContent = row.name;
    button.setAttribute('aria-pressed', String(row.name === this.selected));
    if (changed)
      button.setAttribute('aria-description', 'changed by the last statement');
    name.append(button);
    const value = document.createElement('td');
    value.className = 'value';
    value.textContent = row.value;
    const formula = document.createElement('td');
    formula.className = 'formula';
    formula.textContent = row.formula;
    tr.append(name, value, formula);
    return tr;
  }

  select(name, focus = false) {
    this.selected = this.selected === name && !focus ? null : name;
    for (const button of this.body.querySelectorAll('button[data-name]')) {
      const pressed = button.dataset.name === this.selected;
      button.setAttribute('aria-pressed', String(pressed));
      if (pressed && focus)
        button.focus();
    }
    this.showRelations();
  }

  showRelations() {
    this.dependencies.show(this.rows.has(this.selected) ? this.selected : null);
  }
}
