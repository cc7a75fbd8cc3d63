// The list under Saved sessions: each session by its name, or its first line while it
// has none, with its time and length; Open and Delete for the sessions other tabs and
// this one do not show, and Rename for every one, which edits the name in place (Enter
// keeps it, Escape leaves it). After a change the focus stays at the same place.
import { grouped } from './messages.js';
import { isTyped } from './sessions.js';

export function formatTime(time) {
  return new Date(time).toLocaleString('en', { dateStyle: 'medium', timeStyle: 'short' });
}

// How a session is labelled: its name, else its first line.
export function sessionLabel(record) {
  if (record.name)
    return record.name;
  return record.count === 0 ? '(no lines)' : record.first === '' ? '(an empty line)' : record.first;
}

function button(className, id, text, label) {
  const made = Object.assign(document.createElement('button'), { type: 'button', className, textContent: text });
  made.dataset.id = id;
  made.setAttribute('aria-label', label);
  return made;
}

export class SessionList {
  // rename(id, name) resolves with what to say once session id is renamed, or not.
  constructor(list, summary, { rename, said }) {
    this.list = list;
    this.summary = summary;
    this.rename = rename;
    this.said = said;
    this.sessions = null;
    this.shown = null;
    list.addEventListener('click', (event) => {
      const target = event.target.closest('button.rename');
      if (target)
        this.startRename(target.closest('li'));
    });
  }

  // Lists the sessions of sessions (falsy when the browser keeps none); shown is the id
  // of the one this tab shows.
  async show(sessions, shown) {
    this.sessions = sessions;
    this.shown = shown;
    if (!sessions) {
      this.list.replaceChildren(Object.assign(document.createElement('li'), { textContent: 'Sessions are not being saved in this browser.' }));
      return;
    }
    const items = (await sessions.list()).map((record) => this.item(record));
    if (items.length === 0)
      items.push(Object.assign(document.createElement('li'), { textContent: 'No saved sessions yet.' }));
    this.list.replaceChildren(...items);
  }

  item(record) {
    const item = document.createElement('li');
    item.dataset.id = record.id;
    const label = sessionLabel(record);
    const open = button('open', record.id, label, `Open ${label}`);
    const about = document.createElement('span');
    about.className = 'about-session';
    about.textContent = ` ${formatTime(record.updated)}, ${grouped(record.count)} line${record.count === 1 ? '' : 's'}` +
      (isTyped(record) ? '' : ', opened from a link: kept while a tab shows it, or once you type in it');
    item.append(open, about, ' ', button('rename', record.id, 'Rename', `Rename ${label}`));
    if (record.id === this.shown) {
      open.disabled = true;
      about.textContent += ' (shown here)';
    } else {
      item.append(' ', button('delete', record.id, 'Delete', `Delete ${label}`));
    }
    item.record = record;
    return item;
  }

  // The name edited in place of the session's label.
  startRename(item) {
    const { record } = item;
    const field = Object.assign(document.createElement('input'), { className: 'rename-field', value: record.name ?? '' });
    field.setAttribute('aria-label', `Name of ${sessionLabel(record)}: Enter keeps it, Escape leaves it`);
    item.querySelector('.open').replaceWith(field);
    field.focus();
    field.select();
    field.addEventListener('keydown', async (event) => {
      if (event.key !== 'Enter' && event.key !== 'Escape')
        return;
      event.preventDefault();
      event.stopPropagation();
      const said = event.key === 'Enter' ? await this.rename(record.id, field.value.trim()) : '';
      await this.show(this.sessions, this.shown);
      this.list.querySelector(`li[data-id="${CSS.escape(record.id)}"] .rename`)?.focus();
      if (said)
        this.said(said);
    });
  }

  // After a removal the focus goes to the session that took the removed one's place (its
  // Delete, else its first button), else to the one before it, else to the summary.
  focusAt(place) {
    const items = [...this.list.children];
    const item = items[Math.min(place, items.length - 1)];
    const target = item?.querySelector('.delete') ?? item?.querySelector('button:not(:disabled)');
    (target ?? this.summary).focus();
  }
}
