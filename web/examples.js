// The examples menu: short sessions that show the language, each opened as a new
// session. Their lines are the inputs of the golden transcripts in tests/sessions/examples,
// which the build writes into this module, so the menu runs exactly what the tests check
// and opening an example makes no request.
const inputs = @TARSK_EXAMPLE_INPUTS@;

export const examples = [
  { name: 'follow', title: 'Formulas that follow their inputs',
    about: 'A total and a tax that change with the price and the quantity they read.' },
  { name: 'warnings', title: 'Warnings and their substitutes',
    about: 'An undefined name read as 0, a division by zero stored as the largest number, a result that is not a number stored as 0, and two lines that are not statements.' },
  { name: 'listing', title: 'Listing ranges',
    about: 'The exclamation mark alone, with one name and with a range; a range that holds nothing.' },
  { name: 'budget', title: 'The budget of ten passes',
    about: 'A chain of twelve formulas: a change at its start reaches ten of them, and the last two keep their old values.' },
];

// The lines of an example, as typed.
export function exampleLines(name) {
  const lines = inputs[name].split('\n');
  lines.pop();
  return lines;
}

// Fills list with one button per example; choose(name, title) opens it.
export function fillExamples(list, choose) {
  list.replaceChildren(...examples.map(({ name, title, about }) => {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.example = name;
    button.textContent = title;
    button.addEventListener('click', () => choose(name, title));
    const text = document.createElement('p');
    text.textContent = about;
    item.append(button, text);
    return item;
  }));
}
