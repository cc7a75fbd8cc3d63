// The menu of a narrow screen: the session's commands, the description and the saved
// sessions fold away behind one button, so that the working view keeps the screen. On
// a wide screen the button is not shown and the menu's content stands in the header.
// The menu opens at its top and closes on Escape (the focus back on its button), on a
// command chosen in it and on a click outside it.
export class Menu {
  constructor(button, panel) {
    this.button = button;
    this.panel = panel;
    button.addEventListener('click', () => (this.isOpen ? this.close() : this.open()));
    panel.addEventListener('click', (event) => {
      if (event.target.closest('nav button'))
        this.close(false);
    });
    panel.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && this.isOpen) {
        event.stopPropagation();
        this.close();
      }
    });
    document.addEventListener('pointerdown', (event) => {
      if (this.isOpen && !panel.contains(event.target) && !button.contains(event.target))
        this.close(false);
    });
  }

  get isOpen() {
    return this.button.getAttribute('aria-expanded') === 'true';
  }

  open() {
    this.button.setAttribute('aria-expanded', 'true');
    this.panel.classList.add('open');
    this.panel.scrollTop = 0;
    this.panel.querySelector('button, summary')?.focus({ preventScroll: true });
  }

  // Closes the menu; with refocus, the focus goes back to its button.
  close(refocus = true) {
    const within = this.panel.contains(document.activeElement);
    this.button.setAttribute('aria-expanded', 'false');
    this.panel.classList.remove('open');
    if (refocus && within)
      this.button.focus();
  }
}
