// A session as a link: the fragment carries the typed lines, so nothing of it is sent
// to any server; opening the link replays them.
const prefix = '#lines=';

export function linkFor(lines) {
  const url = new URL(location.href);
  url.hash = prefix.slice(1) + encodeURIComponent(lines.join('\n'));
  return url.href;
}

// The lines that the page's own link carries, or null.
export function sharedLines() {
  if (!location.hash.startsWith(prefix))
    return null;
  try {
    return decodeURIComponent(location.hash.slice(prefix.length)).split('\n');
  } catch {
    return null;
  }
}
