// What the browser tests measure of the page on a screen: what is cut off, what is in
// view, and the contrast of text, control boundaries and row marks.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

// Elements whose content is wider than their box though they do not scroll it, each
// as tag#id.class and the two widths; what lies in a box of a pixel or less (text only
// for screen readers) and drawings do not count.
export function clippedElements(page) {
  return page.evaluate(() => [...document.querySelectorAll('body *')].filter((element) => {
    if (element instanceof SVGElement || !element.checkVisibility())
      return false;
    for (let at = element; at; at = at.parentElement) {
      if (at.getBoundingClientRect().width <= 1)
        return false;
    }
    const scrolls = /auto|scroll/.test(getComputedStyle(element).overflowX);
    return !scrolls && element.scrollWidth > element.clientWidth + 1 && element.clientWidth > 0;
  }).map((element) => `${element.tagName.toLowerCase()}#${element.id}.${element.className} ` +
    `${element.scrollWidth} > ${element.clientWidth}`));
}

// Whether the element lies wholly inside the viewport.
export function inView(locator) {
  return locator.evaluate((element) => {
    const box = element.getBoundingClientRect();
    return box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight && box.right <= innerWidth;
  });
}

// axe-core's violations of WCAG 2.1 A and AA and of its best practices, as rule ids
// with the elements that break them.
export async function axeViolations(page) {
  // Evaluated, not added as a script, which the page's policy refuses.
  await page.evaluate(readFileSync(axePath, 'utf8'));
  const violations = await page.evaluate(async () => (await window.axe.run(document, {
    runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'],
  })).violations.map(({ id, nodes }) => `${id}: ${nodes.map((node) => node.target.join(' ')).join(', ')}`));
  return violations;
}

// Non-text contrast (WCAG 1.4.11), which axe does not check: for every visible control,
// the larger of its border's and its fill's contrast against what lies behind it; for
// every changed row of the sheet, its bar's contrast against the panel and whether it has
// a mark besides the colour; for every stale mark, its border's contrast and its word.
// Returns the failures as text.
export function boundaryFailures(page) {
  return page.evaluate(() => {
    const channels = (color) => {
      const parts = color.match(/[\d.]+/g).map(Number);
      return { rgb: parts.slice(0, 3), alpha: parts.length > 3 ? parts[3] : 1 };
    };
    const luminance = ([r, g, b]) => {
      const linear = (v) => (v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
      return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    const contrast = (a, b) => {
      const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
      return (high + 0.05) / (low + 0.05);
    };
    // The opaque colour behind an element: the first ancestor's fill that is not clear.
    const behind = (element) => {
      for (let at = element.parentElement; at; at = at.parentElement) {
        const fill = channels(getComputedStyle(at).backgroundColor);
        if (fill.alpha > 0)
          return fill.rgb;
      }
      return [255, 255, 255];
    };
    const failures = [];
    const controls = document.querySelectorAll('button, input:not([type="checkbox"]), [role="tab"], select, textarea');
    for (const control of controls) {
      if (!control.checkVisibility())
        continue;
      const style = getComputedStyle(control);
      const back = behind(control);
      const border = channels(style.borderTopColor);
      const fill = channels(style.backgroundColor);
      const edge = parseFloat(style.borderTopWidth) > 0 && border.alpha === 1 ? contrast(border.rgb, back) : 1;
      const filled = fill.alpha === 1 ? contrast(fill.rgb, back) : 1;
      if (Math.max(edge, filled) < 3)
        failures.push(`${control.tagName.toLowerCase()}#${control.id} "${control.textContent.trim().slice(0, 20)}": ${Math.max(edge, filled).toFixed(2)}`);
    }
    for (const row of document.querySelectorAll('#sheet tr.changed')) {
      const bar = getComputedStyle(row.querySelector('th')).boxShadow.match(/rgba?\([^)]*\)/);
      const ratio = bar ? contrast(channels(bar[0]).rgb, behind(row)) : 1;
      if (ratio < 3)
        failures.push(`changed row ${row.textContent.slice(0, 20)}: bar ${ratio.toFixed(2)}`);
      if (getComputedStyle(row.querySelector('td.value'), '::before').content === 'none')
        failures.push(`changed row ${row.textContent.slice(0, 20)}: no mark besides the colour`);
    }
    for (const mark of document.querySelectorAll('#sheet .stale-mark')) {
      const ratio = contrast(channels(getComputedStyle(mark).borderTopColor).rgb, behind(mark));
      if (ratio < 3 || mark.textContent.trim() === '')
        failures.push(`stale mark ${mark.parentElement.textContent.slice(0, 20)}: ${ratio.toFixed(2)}`);
    }
    return failures;
  });
}
