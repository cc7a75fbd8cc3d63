// The live sheet: every stored variable in table order with its value as printed and
// its formula. Rows that the last statement changed carry the class "changed"; selecting a row
// draws the names its formula reads and the variables whose formulas read it, and lists
// them as buttons that select them in turn.
//
// A table of many thousands of rows is shown up to rowLimit rows; the listing statement
// prints all of them.
const rowLimit = 2000;
const svg = 'http://www.w3.org/2000/svg';
// The drawing: reads in a column on the left, the selected variable in the middle, its
// readers on the right, each name in a box of nodeWidth by nodeHeight.
const nodeWidth = 84;
const nodeHeight = 22;
const rowStep = 28;
const columns = [46, 150, 254];

function svgElement(name, attributes, text) {
  const element = document.createElementNS(svg, name);
  for (const [key, value] of Object.entries(attributes))
    element.setAttribute(key, value);
  if (text !== undefined)
    element.textContent = text;
  return element;
}

function shortened(name) {
  return name.length > 10 ? name.slice(0, 9) + '\u2026' : name;
}

// Boxes for names in one column, centred on middle; returns the group.
function column(names, x, middle, className) {
  const group = svgElement('g', { class: className });
  names.forEach((name, i) => {
    const y = middle + (i - (names.length - 1) / 2) * rowStep;
    group.append(
      svgElement('rect', { x: x - nodeWidth / 2, y: y - nodeHeight / 2, width: nodeWidth,
        height: nodeHeight, rx: 4 }),
      svgElement('text', { x, y: y + 4, 'text-anchor': 'middle' }, shortened(name)),
      svgElement('title', {}, name));
  });
  return group;
}

function arrows(count, fromX, toX, middle, fromColumn) {
  const group = svgElement('g', { class: 'arrow' });
  for (let i = 0; i < count; ++i) {
    const y = middle + (i - (count - 1) / 2) * rowStep;
    const [y1, y2] = fromColumn ? [y, middle] : [middle, y];
    group.append(svgElement('line', { x1: fromX, y1, x2: toX, y2, 'marker-end': 'url(#arrow-head)' }));
  }
  return group;
}

// The selected variable between what it reads and what reads it.
function drawGraph(picture, row) {
  const rows = Math.max(row.references.length, row.readers.length, 1);
  const height = rows * rowStep + 8;
  const middle = height / 2;
  picture.setAttribute('viewBox', `0 0 300 ${height}`);
  const marker = svgElement('marker', { id: 'arrow-head', viewBox: '0 0 8 8', refX: 8, refY: 4,
    markerWidth: 7, markerHeight: 7, orient: 'auto-start-reverse' });
  marker.append(svgElement('path', { d: 'M0,0 L8,4 L0,8 z' }));
  const defs = svgElement('defs', {});
  defs.append(marker);
  const half = nodeWidth / 2;
  picture.replaceChildren(defs,
    arrows(row.references.length, columns[0] + half, columns[1] - half, middle, true),
    arrows(row.readers.length, columns[1] + half, columns[2] - half, middle, false),
    column(row.references, columns[0], middle, 'node'),
    column([row.name], columns[1], middle, 'node selected'),
    column(row.readers, columns[2], middle, 'node'));
}

export class Sheet {
  constructor(table, summary, relations) {
    this.body = table.tBodies[0];
    this.summary = summary;
    this.relations = relations;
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
    const row = this.rows.get(this.selected);
    this.relations.hidden = !row;
    if (!row)
      return;
    this.relations.querySelector('.selected-name').textContent = row.name;
    drawGraph(this.relations.querySelector('.graph'), row);
    this.fill(this.relations.querySelector('.reads'), row.references);
    this.fill(this.relations.querySelector('.readers'), row.readers);
  }

  fill(list, names) {
    const items = names.map((name) => {
      const item = document.createElement('li');
      const stored = this.rows.get(name);
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.name = stored ? stored.name : name;
      button.textContent = stored ? `${stored.name} = ${stored.value}` : name;
      item.append(button);
      return item;
    });
    if (items.length === 0) {
      const none = document.createElement('li');
      none.className = 'none';
      none.textContent = 'none';
      items.push(none);
    }
    list.replaceChildren(...items);
  }
}
