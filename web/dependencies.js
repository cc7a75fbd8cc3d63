// The dependencies of the selected variable, beside the sheet: a drawing and the same
// names as buttons that select them in turn. By default the drawing shows what the
// formula reads on the left and what reads the variable on the right; with the option,
// the whole upstream (everything it depends on, column by column of distance) and the
// whole downstream, and every variable that lies on a cycle is marked.
//
// A column of more than columnLimit names draws its first ones and a box "and N more";
// the lists below the drawing hold every name. Arrows run from a name to the formula that
// reads it, each ending at a point of its own on the reader's box.
import { sizePicture, svgElement } from './drawing.js';

const columnLimit = 12;
// The whole view stops after this many variables on each side.
const reachLimit = 1000;
const nodeWidth = 84;
const nodeHeight = 22;
const columnStep = 124;
const gap = 8;
// Room on a box's edge for each arrow that ends or starts there.
const arrowSlot = 7;

function shortened(name) {
  return name.length > 10 ? name.slice(0, 9) + '\u2026' : name;
}

// Names ignore letter case.
const key = (name) => name.toLowerCase();

// The variables that start reaches by side ('references' or 'readers'), level by level
// of distance, each once: {levels: [[variable]], more}, more when reachLimit cut it short.
export async function reach(start, side, lookup) {
  const seen = new Set([key(start.name)]);
  const levels = [];
  let frontier = [start];
  let count = 0;
  while (frontier.length > 0 && count < reachLimit) {
    const level = [];
    for (const variable of frontier) {
      for (const name of variable[side]) {
        if (seen.has(key(name)) || count >= reachLimit)
          continue;
        seen.add(key(name));
        const found = await lookup(name);
        if (found) {
          level.push(found);
          ++count;
        }
      }
    }
    if (level.length > 0)
      levels.push(level);
    frontier = level;
  }
  return { levels, more: frontier.length > 0 && count >= reachLimit };
}

// The names among variables that lie on a cycle of references within them: Tarjan's
// strongly connected components, kept when they hold two or more names or a name that
// reads itself.
function onCycles(variables) {
  const byKey = new Map(variables.map((variable) => [key(variable.name), variable]));
  const index = new Map();
  const low = new Map();
  const stack = [];
  const onStack = new Set();
  const cyclic = new Set();
  let counter = 0;
  function connect(name) {
    index.set(name, counter);
    low.set(name, counter);
    ++counter;
    stack.push(name);
    onStack.add(name);
    for (const read of byKey.get(name).references.map(key)) {
      if (!byKey.has(read))
        continue;
      if (!index.has(read)) {
        connect(read);
        low.set(name, Math.min(low.get(name), low.get(read)));
      } else if (onStack.has(read)) {
        low.set(name, Math.min(low.get(name), index.get(read)));
      }
    }
    if (low.get(name) !== index.get(name))
      return;
    const component = [];
    let member;
    do {
      member = stack.pop();
      onStack.delete(member);
      component.push(member);
    } while (member !== name);
    if (component.length > 1 || byKey.get(name).references.some((read) => key(read) === name))
      component.forEach((member) => cyclic.add(member));
  }
  for (const name of byKey.keys()) {
    if (!index.has(name))
      connect(name);
  }
  return cyclic;
}

// A column's boxes: its names up to columnLimit, the rest as one box "and N more".
function boxesOf(names) {
  if (names.length <= columnLimit)
    return names.map((name) => ({ name, label: shortened(name), title: name }));
  const shown = names.slice(0, columnLimit - 1).map((name) => ({ name, label: shortened(name), title: name }));
  const rest = names.slice(columnLimit - 1);
  shown.push({ more: new Set(rest.map(key)), label: `and ${rest.length} more`, title: rest.join(', ') });
  return shown;
}

// The box that stands for name in a column: its own, or the "and N more" box.
function boxFor(boxes, name) {
  return boxes.find((box) => (box.more ? box.more.has(key(name)) : key(box.name) === key(name)));
}

// Draws columns (arrays of variables, left to right) into picture, with an arrow from
// each name to every reader of it in the column to its right; cyclic names are marked.
function draw(picture, columns, cyclic, selected) {
  const layout = columns.map((variables) => boxesOf(variables.map((variable) => variable.name)));
  const arrows = [];
  columns.forEach((variables, c) => {
    if (c === 0)
      return;
    for (const reader of variables) {
      const to = boxFor(layout[c], reader.name);
      for (const read of reader.references) {
        const from = boxFor(layout[c - 1], read);
        if (from && !arrows.some((arrow) => arrow.from === from && arrow.to === to))
          arrows.push({ from, to });
      }
    }
  });
  for (const box of layout.flat()) {
    const ends = arrows.filter((arrow) => arrow.to === box).length;
    const starts = arrows.filter((arrow) => arrow.from === box).length;
    box.height = Math.max(nodeHeight, (Math.max(ends, starts) + 1) * arrowSlot);
  }
  const columnHeight = (boxes) => boxes.reduce((sum, box) => sum + box.height + gap, -gap);
  const height = Math.max(...layout.map(columnHeight)) + 2 * gap;
  layout.forEach((boxes, c) => {
    let y = (height - columnHeight(boxes)) / 2;
    for (const box of boxes) {
      box.x = gap + c * columnStep;
      box.y = y;
      y += box.height + gap;
    }
  });
  const width = gap * 2 + (layout.length - 1) * columnStep + nodeWidth;
  sizePicture(picture, width, height);
  const marker = svgElement('marker', { id: 'arrow-head', viewBox: '0 0 8 8', refX: 8, refY: 4,
    markerWidth: 6, markerHeight: 6, orient: 'auto-start-reverse' });
  marker.append(svgElement('path', { d: 'M0,0 L8,4 L0,8 z' }));
  const defs = svgElement('defs', {});
  defs.append(marker);
  picture.replaceChildren(defs, drawArrows(arrows), ...layout.flat().map((box) =>
    drawBox(box, box.name !== undefined && key(box.name) === key(selected), cyclic)));
}

// Each arrow starts and ends at a point of its own, spread over the box's edge in the
// order of the boxes at the other end, so that arrows do not cross at their ends.
function drawArrows(arrows) {
  const group = svgElement('g', { class: 'arrow' });
  const middle = (box) => box.y + box.height / 2;
  const spread = (box, ends, other) => {
    const mine = ends.filter((arrow) => arrow[other === 'from' ? 'to' : 'from'] === box)
      .sort((a, b) => middle(a[other]) - middle(b[other]));
    return (arrow) => box.y + (mine.indexOf(arrow) + 1) * box.height / (mine.length + 1);
  };
  for (const arrow of arrows) {
    const y1 = spread(arrow.from, arrows, 'to')(arrow);
    const y2 = spread(arrow.to, arrows, 'from')(arrow);
    group.append(svgElement('line', { x1: arrow.from.x + nodeWidth, y1, x2: arrow.to.x - 1, y2,
      'marker-end': 'url(#arrow-head)' }));
  }
  return group;
}

function drawBox(box, selected, cyclic) {
  const classes = ['node'];
  if (selected)
    classes.push('selected');
  if (box.more)
    classes.push('more');
  if (box.name !== undefined && cyclic.has(key(box.name)))
    classes.push('cycle');
  const group = svgElement('g', { class: classes.join(' ') });
  const label = classes.includes('cycle') ? `\u21bb ${box.label}` : box.label;
  group.append(
    svgElement('rect', { x: box.x, y: box.y, width: nodeWidth, height: box.height, rx: 4 }),
    svgElement('text', { x: box.x + nodeWidth / 2, y: box.y + box.height / 2 + 4, 'text-anchor': 'middle' }, label),
    svgElement('title', {}, box.title));
  return group;
}

export class DependencyView {
  // lookup(name) resolves with {name, value, formula, references, readers} of a stored
  // variable, or with undefined; shown(variable, lookup) is told of the variable shown,
  // or of null.
  constructor(section, lookup, shown) {
    this.section = section;
    this.lookup = lookup;
    this.shown = shown;
    this.whole = section.querySelector('.whole');
    this.name = null;
    this.whole.addEventListener('change', () => this.show(this.name));
  }

  // Shows the dependencies of the variable name, or hides the view for null.
  async show(name) {
    this.name = name;
    const variable = name === null ? undefined : await this.lookup(name);
    if (name !== this.name)
      return;
    this.section.hidden = !variable;
    this.shown(variable ?? null, this.lookup);
    if (!variable)
      return;
    const whole = this.whole.checked;
    const lookup = (other) => this.lookup(other);
    const up = whole ? await reach(variable, 'references', lookup)
      : { levels: [await this.all(variable.references)], more: false };
    const down = whole ? await reach(variable, 'readers', lookup)
      : { levels: [await this.all(variable.readers)], more: false };
    if (name !== this.name || whole !== this.whole.checked)
      return;
    const everyone = [variable, ...up.levels.flat(), ...down.levels.flat()];
    const cyclic = whole ? onCycles(everyone) : new Set();
    const columns = [...up.levels.slice().reverse(), [variable], ...down.levels]
      .filter((column) => column.length > 0);
    this.section.querySelector('.selected-name').textContent = variable.name;
    this.section.querySelector('.cycle-note').hidden = !cyclic.has(key(variable.name));
    draw(this.section.querySelector('.graph'), columns, cyclic, variable.name);
    this.section.querySelector('.reads-heading').textContent = whole ? 'depends on' : 'reads';
    this.section.querySelector('.readers-heading').textContent = whole ? 'affects' : 'read by';
    this.fill(this.section.querySelector('.reads'), up, cyclic);
    this.fill(this.section.querySelector('.readers'), down, cyclic);
  }

  async all(names) {
    const found = [];
    for (const name of names)
      found.push((await this.lookup(name)) ?? { name, references: [], readers: [] });
    return found;
  }

  fill(list, { levels, more }, cyclic) {
    const items = levels.flat().map((variable) => {
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.name = variable.name;
      button.textContent = variable.value === undefined ? variable.name : `${variable.name} = ${variable.value}`;
      item.append(button);
      if (cyclic.has(key(variable.name))) {
        item.className = 'cycle';
        item.append(' \u21bb in a cycle');
      }
      return item;
    });
    if (more) {
      const rest = document.createElement('li');
      rest.className = 'none';
      rest.textContent = `the first ${reachLimit} are shown`;
      items.push(rest);
    }
    if (items.length === 0) {
      const none = document.createElement('li');
      none.className = 'none';
      none.textContent = 'none';
      items.push(none);
    }
    list.replaceChildren(...items);
  }
}
