// The what-if plot of the selected variable: how it moves as one of its inputs (a
// variable upstream of it whose formula is a number) sweeps a range, by default from 0
// to twice the input's value, in at least 101 points. Each point is what typing
// "input=v" after the session's lines gives, the budget included: the engine computes
// it in a session of its own, so the user's session is left as it is. The plot has
// axes with numbers, names the point under the pointer (or the one Left and Right
// choose), lists every point in a table for those who do not see it, and goes into an
// SVG file. It is computed only while its panel is open.
import { reach } from './dependencies.js';
import { pictureFile, sizePicture, svgElement } from './drawing.js';
import { badRange, computingPlot, noInputs, plotFailed, plotShown, pointNamed } from './messages.js';

const width = 380;
const height = 230;
const edge = { left: 64, right: 14, top: 12, bottom: 36 };
export const leastPoints = 101;
const mostPoints = 1001;
const numberFormula = /^[ \t\r\v]*[A-Za-z_][A-Za-z0-9_]*[ \t\r\v]*=[ \t\r\v]*[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?[ \t\r\v]*$/;

// About count round numbers (1, 2 or 5 times a power of ten apart) from low to high.
function ticks(low, high, count = 5) {
  const raw = (high - low) / count;
  const power = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 5, 10].map((times) => times * power).find((candidate) => candidate >= raw);
  const found = [];
  for (let at = Math.ceil(low / step) * step; at <= high + step * 1e-9; at += step)
    found.push(Number(at.toPrecision(12)));
  return found;
}

const label = (value) => String(Number(value.toPrecision(6)));

// The range shown for values: their own, or one around a value they all share.
function spanOf(values) {
  let low = Math.min(...values);
  let high = Math.max(...values);
  if (!(high > low)) {
    const room = Math.abs(low) / 10 || 1;
    low -= room;
    high += room;
  }
  return { low, high };
}

export class WhatIf {
  // compute(input, output, values, onPoint) runs the sweep (rejecting when it could not),
  // giving each point as {input, output}, the values as the engine prints them; said(text)
  // tells what the plot could not do.
  constructor(panel, { compute, save }) {
    this.panel = panel;
    this.compute = compute;
    this.save = save;
    this.field = (name) => panel.querySelector(`.${name}`);
    this.output = null;
    this.points = [];
    this.shown = -1;
    this.run = 0;
    this.picture = this.field('plot');
    // The list of inputs is hidden while the panel is closed: a select in the closed
    // panel made chromium scroll the sheet back after its End key had scrolled it.
    panel.addEventListener('toggle', () => {
      this.field('input').hidden = !panel.open;
      this.plot();
    });
    this.field('input').addEventListener('change', () => this.plot(true));
    this.variable = null;
    for (const name of ['from', 'to', 'points'])
      this.field(name).addEventListener('change', () => this.plot());
    this.picture.addEventListener('pointermove', (event) => this.pointAt(event));
    this.field('plot-area').addEventListener('keydown', (event) => this.onKey(event));
    this.field('save-svg').addEventListener('click', () => {
      if (this.points.length > 0)
        save(pictureFile(this.picture), `${this.output}-against-${this.field('input').value}.svg`);
    });
  }

  // The plot of variable ({name, references, ...}), or none for null; lookup(name) finds
  // the variables upstream of it, once the panel is open.
  show(variable, lookup) {
    this.variable = variable;
    this.lookup = lookup;
    this.output = variable?.name ?? null;
    this.panel.hidden = !variable;
    this.plot();
  }

  // The inputs of the variable shown, those upstream of it whose formula is a number, in
  // the list to choose from; whether there are any.
  async findInputs() {
    const variable = this.variable;
    const inputs = (await reach(variable, 'references', this.lookup)).levels.flat()
      .filter((found) => numberFormula.test(found.formula));
    if (variable !== this.variable)
      return false;
    this.inputs = new Map(inputs.map((found) => [found.name, found]));
    const select = this.field('input');
    const chosen = this.inputs.has(select.value) ? select.value : inputs[0]?.name;
    select.replaceChildren(...inputs.map((found) => new Option(found.name, found.name, false, found.name === chosen)));
    if (inputs.length > 0)
      return true;
    this.field('plot-status').textContent = noInputs(variable.name);
    this.points = [];
    this.picture.replaceChildren();
    this.field('readout').textContent = '';
    this.field('points-table').tBodies[0].replaceChildren();
    return false;
  }

  // Computes and draws the sweep; with fresh, and for an input not plotted before, over
  // the default range of the input.
  async plot(fresh = false) {
    if (!this.panel.open || !this.variable || !await this.findInputs())
      return;
    const input = this.field('input').value;
    fresh ||= this.field('input').dataset.plotted !== input;
    const value = Number(this.inputs.get(input).value);
    if (fresh) {
      this.field('from').value = String(Math.min(0, 2 * value));
      this.field('to').value = String(Math.max(0, 2 * value) || 1);
      this.field('input').dataset.plotted = input;
    }
    const from = Number(this.field('from').value);
    const to = Number(this.field('to').value);
    const count = Math.min(mostPoints, Math.max(leastPoints, Math.round(Number(this.field('points').value)) || leastPoints));
    this.field('points').value = String(count);
    const run = ++this.run;
    const status = this.field('plot-status');
    if (!Number.isFinite(from) || !Number.isFinite(to) || from === to) {
      status.textContent = badRange;
      return;
    }
    const values = Array.from({ length: count }, (_, i) => from + (to - from) * i / (count - 1));
    status.textContent = computingPlot(count, this.output, input);
    const points = [];
    try {
      await this.compute(input, this.output, values, (point) => {
        if (run === this.run)
          points.push(point);
        return run === this.run;
      });
    } catch (error) {
      if (run === this.run)
        status.textContent = plotFailed(error.message);
      return;
    }
    if (run !== this.run)
      return;
    status.textContent = plotShown(this.output, input, count, label(from), label(to));
    this.points = points;
    this.draw(input);
    this.fillTable(input);
  }

  draw(input) {
    const xs = this.points.map((point) => Number(point.input));
    const ys = this.points.map((point) => Number(point.output));
    const x = spanOf(xs);
    const y = spanOf(ys);
    const right = width - edge.right;
    const bottom = height - edge.bottom;
    this.toX = (v) => edge.left + (v - x.low) / (x.high - x.low) * (right - edge.left);
    this.toY = (v) => bottom - (v - y.low) / (y.high - y.low) * (bottom - edge.top);
    const parts = [svgElement('path', { class: 'axis', d: `M${edge.left},${edge.top}V${bottom}H${right}` })];
    for (const at of ticks(x.low, x.high)) {
      parts.push(svgElement('path', { class: 'tick', d: `M${this.toX(at)},${bottom}v4` }),
        svgElement('text', { x: this.toX(at), y: bottom + 15, 'text-anchor': 'middle' }, label(at)));
    }
    for (const at of ticks(y.low, y.high)) {
      parts.push(svgElement('path', { class: 'tick', d: `M${edge.left - 4},${this.toY(at)}h4` }),
        svgElement('text', { x: edge.left - 6, y: this.toY(at) + 4, 'text-anchor': 'end' }, label(at)));
    }
    parts.push(svgElement('text', { class: 'axis-name', x: (edge.left + right) / 2, y: height - 4, 'text-anchor': 'middle' }, input),
      svgElement('text', { class: 'axis-name', x: 4, y: edge.top - 2 }, this.output),
      svgElement('path', { class: 'line', d: xs.map((v, i) => `${i ? 'L' : 'M'}${this.toX(v)},${this.toY(ys[i])}`).join('') }),
      svgElement('circle', { class: 'point', r: 4, cx: -10, cy: -10 }));
    sizePicture(this.picture, width, height);
    this.picture.replaceChildren(...parts);
    this.name(Math.min(Math.max(this.shown, 0), this.points.length - 1));
  }

  fillTable(input) {
    const table = this.field('points-table');
    table.tHead.rows[0].cells[0].textContent = input;
    table.tHead.rows[0].cells[1].textContent = this.output;
    table.tBodies[0].replaceChildren(...this.points.map((point) => {
      const row = table.tBodies[0].insertRow();
      row.insertCell().textContent = point.input;
      row.insertCell().textContent = point.output;
      return row;
    }));
  }

  // Names point i: its mark on the line and its values in words.
  name(i) {
    const point = this.points[i];
    if (!point)
      return;
    this.shown = i;
    const mark = this.picture.querySelector('.point');
    mark.setAttribute('cx', this.toX(Number(point.input)));
    mark.setAttribute('cy', this.toY(Number(point.output)));
    this.field('readout').textContent = pointNamed(this.field('input').value, point.input, this.output, point.output);
  }

  // The point nearest the pointer, across.
  pointAt(event) {
    if (this.points.length === 0)
      return;
    const box = this.picture.getBoundingClientRect();
    const across = (event.clientX - box.left) * width / box.width;
    let best = 0;
    this.points.forEach((point, i) => {
      if (Math.abs(this.toX(Number(point.input)) - across) < Math.abs(this.toX(Number(this.points[best].input)) - across))
        best = i;
    });
    this.name(best);
  }

  onKey(event) {
    const last = this.points.length - 1;
    const to = { ArrowLeft: this.shown - 1, ArrowRight: this.shown + 1, Home: 0, End: last,
      PageDown: this.shown + 10, PageUp: this.shown - 10 }[event.key];
    if (to === undefined || last < 0)
      return;
    event.preventDefault();
    this.name(Math.min(last, Math.max(0, to)));
  }
}
