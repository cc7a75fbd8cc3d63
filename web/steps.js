// Undo and Redo of whole statements: the buttons, and Ctrl+Z and Ctrl+Shift+Z (or
// Ctrl+Y) in an empty line or anywhere outside a field, which keeps its own undo of the
// text typed into it. What a step does is the page's: undo(), redo().
export class Steps {
  constructor({ undoButton, redoButton, line, undo, redo }) {
    this.undoButton = undoButton;
    this.redoButton = redoButton;
    undoButton.addEventListener('click', undo);
    redoButton.addEventListener('click', redo);
    document.addEventListener('keydown', (event) => {
      const control = event.ctrlKey || event.metaKey;
      const target = event.target;
      const free = target === line ? line.value === '' : !target.closest?.('input, textarea, [contenteditable="true"]');
      if (!control || event.altKey || !free || document.querySelector('dialog[open]'))
        return;
      if (event.code === 'KeyZ' || (event.code === 'KeyY' && !event.shiftKey)) {
        event.preventDefault();
        (event.code === 'KeyY' || event.shiftKey ? redo : undo)();
      }
    });
  }

  // Whether there is a statement to undo and one to redo.
  update(canUndo, canRedo) {
    this.undoButton.disabled = !canUndo;
    this.redoButton.disabled = !canRedo;
  }
}
