// What the page's pictures share, the dependency picture and the what-if plot: SVG
// elements made the same way, sized the same way, drawn in the page's colours by the
// style sheet (class "picture"), and put into a file of their own with those colours
// written in, so the file looks as the page does without the page's style sheet.
const svg = 'http://www.w3.org/2000/svg';

export function svgElement(name, attributes, text) {
  const element = document.createElementNS(svg, name);
  for (const [key, value] of Object.entries(attributes))
    element.setAttribute(key, value);
  if (text !== undefined)
    element.textContent = text;
  return element;
}

export function sizePicture(picture, width, height) {
  picture.setAttribute('viewBox', `0 0 ${width} ${height}`);
  picture.setAttribute('width', width);
  picture.setAttribute('height', height);
}

const drawn = ['fill', 'stroke', 'stroke-width', 'stroke-dasharray', 'font-family', 'font-size', 'font-weight'];

// The colour the picture is drawn on: that of the first box around it with one.
function backgroundOf(picture) {
  for (let at = picture.parentElement; at; at = at.parentElement) {
    const colour = getComputedStyle(at).backgroundColor;
    if (!/^rgba\(.*, 0\)$/.test(colour) && colour !== 'transparent')
      return colour;
  }
  return 'white';
}

// The picture as an SVG file: each element with the colours and fonts it is drawn in,
// on the panel's background.
export function pictureFile(picture) {
  const copy = picture.cloneNode(true);
  copy.setAttribute('xmlns', svg);
  copy.removeAttribute('aria-hidden');
  const originals = [picture, ...picture.querySelectorAll('*')];
  [copy, ...copy.querySelectorAll('*')].forEach((element, i) => {
    const style = getComputedStyle(originals[i]);
    element.removeAttribute('class');
    element.setAttribute('style', drawn.map((property) => `${property}:${style.getPropertyValue(property)}`).join(';'));
  });
  copy.prepend(svgElement('rect', { width: '100%', height: '100%', fill: backgroundOf(picture) }));
  return new Blob([new XMLSerializer().serializeToString(copy)], { type: 'image/svg+xml' });
}
