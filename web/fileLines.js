// A file of lines opened by the user (picked or dropped on the page), read as it comes
// and never beyond the cap that holds for all input from outside, so that a huge file
// costs no more memory than the cap. Its lines run as a paste's do.

// The most text, in bytes, that the page takes from outside in one piece.
export const outsideInputCap = 16 * 1024 * 1024;

// {lines, problem}: the file's lines (a last line without a line feed counts too), or
// none and what is wrong.
export async function readFileLines(file, cap = outsideInputCap) {
  const capped = `${file.name} is larger than ${cap / (1024 * 1024)} MiB, the most the page takes from a file: nothing was evaluated.`;
  if (file.size > cap)
    return { lines: [], problem: capped };
  const reader = file.stream().getReader();
  const parts = [];
  let size = 0;
  try {
    for (let part = await reader.read(); !part.done; part = await reader.read()) {
      size += part.value.length;
      // The size a file reports can be wrong (a file that grows as it is read).
      if (size > cap) {
        reader.cancel();
        return { lines: [], problem: capped };
      }
      parts.push(part.value);
    }
  } catch (error) {
    return { lines: [], problem: `${file.name} could not be read (${error?.name || error}): nothing was evaluated.` };
  }
  const text = new TextDecoder('utf-8').decode(await new Blob(parts).arrayBuffer());
  if (text === '')
    return { lines: [], problem: `${file.name} is empty: nothing was evaluated.` };
  const lines = text.split('\n');
  if (lines[lines.length - 1] === '')
    lines.pop();
  return { lines, problem: null };
}
