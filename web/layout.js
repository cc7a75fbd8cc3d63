// The two panels on every width: side by side where there is room, else as two tabs
// (Session and Variables) of which one fills the screen, with the line at its bottom.
// A panel keeps its scroll place while the other is shown; the transcript, if it was at
// its end, is at its (new) end again. Alt+V goes to the variables and Alt+L back to the
// line on every width.
const narrow = matchMedia('(max-width: 599px)');

export class Layout {
  // main holds the panels; tabs the tablist; scrollers the element that scrolls in
  // each panel, by panel id; line the statement line; sheetFocus() focuses the sheet.
  constructor({ main, tabs, scrollers, line, sheetFocus }) {
    this.main = main;
    this.tabs = [...tabs.querySelectorAll('[role="tab"]')];
    this.scrollers = scrollers;
    this.line = line;
    this.sheetFocus = sheetFocus;
    this.places = new Map();
    for (const tab of this.tabs)
      tab.addEventListener('click', () => this.show(tab.getAttribute('aria-controls'), false));
    tabs.addEventListener('keydown', (event) => this.onTabKey(event));
    document.addEventListener('keydown', (event) => this.onShortcut(event));
    narrow.addEventListener('change', () => this.applyRoles());
    this.applyRoles();
    this.keepEnd(scrollers['session-panel']);
  }

  // A transcript at its end stays there when its box grows or shrinks (a message below
  // the line, the progress bar, the keyboard of a phone).
  keepEnd(scroller) {
    // Whether it is at its end is judged by the height it had when it was scrolled: a
    // scroll event can come after the box has changed.
    let height = scroller.clientHeight;
    let atEnd = true;
    scroller.addEventListener('scroll', () => {
      atEnd = scroller.scrollTop + height >= scroller.scrollHeight - 2;
    });
    new ResizeObserver(() => {
      if (atEnd && scroller.clientHeight > 0)
        scroller.scrollTop = scroller.scrollHeight;
      height = scroller.clientHeight;
    }).observe(scroller);
  }

  get shown() {
    return this.main.dataset.panel === 'session' ? 'session-panel' : 'sheet-panel';
  }

  // Panels are tab panels only while they are shown as tabs.
  applyRoles() {
    for (const tab of this.tabs) {
      const panel = document.getElementById(tab.getAttribute('aria-controls'));
      if (narrow.matches) {
        panel.setAttribute('role', 'tabpanel');
        panel.setAttribute('aria-labelledby', tab.id);
      } else {
        panel.removeAttribute('role');
        panel.setAttribute('aria-labelledby', panel.querySelector('h2').id);
      }
    }
  }

  // Shows the panel of that id; with focusTab, the focus stays on its tab.
  show(id, focusTab = true) {
    const leaving = this.shown;
    if (id !== leaving) {
      const left = this.scrollers[leaving];
      this.places.set(leaving, { top: left.scrollTop, left: left.scrollLeft,
        atEnd: left.scrollTop + left.clientHeight >= left.scrollHeight - 2 });
      this.main.dataset.panel = id === 'session-panel' ? 'session' : 'sheet';
      const place = this.places.get(id);
      const scroller = this.scrollers[id];
      if (place) {
        scroller.scrollTop = place.atEnd && id === 'session-panel' ? scroller.scrollHeight : place.top;
        scroller.scrollLeft = place.left;
      }
    }
    for (const tab of this.tabs) {
      const selected = tab.getAttribute('aria-controls') === id;
      tab.setAttribute('aria-selected', String(selected));
      tab.tabIndex = selected ? 0 : -1;
      if (selected && focusTab)
        tab.focus();
    }
  }

  // Left and Right (and Home and End) move between the tabs, as in any tab list.
  onTabKey(event) {
    const at = this.tabs.indexOf(event.target);
    const to = { ArrowLeft: at - 1, ArrowRight: at + 1, Home: 0, End: this.tabs.length - 1 }[event.key];
    if (at < 0 || to === undefined)
      return;
    event.preventDefault();
    const tab = this.tabs[(to + this.tabs.length) % this.tabs.length];
    this.show(tab.getAttribute('aria-controls'));
  }

  onShortcut(event) {
    if (!event.altKey || event.ctrlKey || event.metaKey || document.querySelector('dialog[open]'))
      return;
    if (event.code === 'KeyV') {
      event.preventDefault();
      this.show('sheet-panel', false);
      this.sheetFocus();
    } else if (event.code === 'KeyL') {
      event.preventDefault();
      this.show('session-panel', false);
      this.line.focus();
    }
  }
}
