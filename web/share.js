// A session as a link: the fragment carries the typed lines, so nothing of it is sent
// to any server; opening the link replays them. Every line is followed by a line feed,
// so that a session of one empty line and a session of none have links of their own.
const prefix = '#lines=';

export function linkFor(lines) {
  const url = new URL(location.href);
  url.hash = prefix.slice(1) + encodeURIComponent(lines.map((line) => line + '\n').join(''));
  return url.href;
}

// The lines that the page's own link carries, or null. A last line without its line
// feed (a link written by hand) counts too.
export function sharedLines() {
  if (!location.hash.startsWith(prefix))
    return null;
  let text;
  try {
    text = decodeURIComponent(location.hash.slice(prefix.length));
  } catch {
    return null;
  }
  const lines = text.split('\n');
  if (lines[lines.length - 1] === '')
    lines.pop();
  return lines;
}
