// Sessions kept in the browser: every line is saved as it is evaluated, so that a
// reload, a closed tab or an engine that failed brings the same session back by running
// its lines again, listed with their first line and time.
//
// What is kept is a rule the list states: every session the user typed in, of which the
// page asks before it removes any, and offers to when there are more than `kept`; and a
// session opened from a link, until the tab leaves it without a line typed into it (the
// link still holds its lines). A link never removes or replaces a session of the user's.
//
// IndexedDB holds a record per session ({id, created, updated, first, count, origin:
// 'typed', or 'link' while nothing was typed into a session opened from a link, and the
// name its user gave it and the lines undone that Redo evaluates again, where there are
// any}) and its lines in chunks of up to chunkLines; an undo lowers the count. Each save is one transaction (the chunks it
// fills and the record), so what is stored is always a whole prefix of the session;
// saves run one after the other. A tab owns the session it shows through a Web Lock
// named after it, which the browser lets go when the tab closes or crashes, so that two
// tabs never write into one session.
const databaseName = 'tarsk';
export const kept = 20;
const chunkLines = 1000;

function done(request) {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

// The reason a transaction failed: its own error, else (when it was aborted, which leaves
// that null) the error of the request that failed, else an AbortError.
function failure(transaction, event) {
  return transaction.error ?? event?.target?.error
    ?? new DOMException('The browser abandoned the transaction.', 'AbortError');
}

function finished(transaction) {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = (event) => reject(failure(transaction, event));
    transaction.onabort = (event) => reject(failure(transaction, event));
  });
}

// Whether the user typed in session (a record of a former build has no origin: it did).
export function isTyped(session) {
  return session.origin !== 'link';
}

export function newSessionId() {
  return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;
}

const lockName = (id) => `tarsk-session-${id}`;

// Holds the lock of session id until the function it resolves with is called; resolves
// with null when another tab holds it (after waiting up to wait ms, for a reload whose
// old page is still letting go). Without Web Locks every session counts as free.
export function claim(id, wait = 0) {
  if (!navigator.locks)
    return Promise.resolve(() => {});
  return new Promise((resolve) => {
    const options = wait > 0 ? { signal: AbortSignal.timeout(wait) } : { ifAvailable: true };
    navigator.locks.request(lockName(id), options, (lock) => {
      if (!lock) {
        resolve(null);
        return undefined;
      }
      return new Promise((release) => resolve(release));
    }).catch(() => resolve(null));
  });
}

// The ids of the sessions that some tab holds.
async function heldIds() {
  if (!navigator.locks)
    return new Set();
  const { held } = await navigator.locks.query();
  return new Set(held.map((lock) => lock.name).filter((name) => name.startsWith(lockName('')))
    .map((name) => name.slice(lockName('').length)));
}

export class Sessions {
  // Opens the store; rejects when the browser refuses it.
  static async open() {
    if (typeof indexedDB === 'undefined')
      throw new Error('this browser has no storage for pages');
    const request = indexedDB.open(databaseName, 1);
    request.onupgradeneeded = () => {
      const db = request.result;
      db.createObjectStore('sessions', { keyPath: 'id' });
      db.createObjectStore('lines', { keyPath: ['id', 'chunk'] });
    };
    return new Sessions(await done(request));
  }

  constructor(db) {
    this.db = db;
    // Per session saved into from this tab: {record, tail}, tail the lines of its last
    // chunk.
    this.state = new Map();
    this.saving = Promise.resolve();
    this.failed = null;
  }

  // The kept sessions, the latest first.
  async list() {
    const records = await done(this.db.transaction('sessions').objectStore('sessions').getAll());
    return records.sort((a, b) => b.updated - a.updated);
  }

  // Every saved line of session id ([] for one never saved).
  async load(id) {
    const transaction = this.db.transaction(['sessions', 'lines']);
    const range = IDBKeyRange.bound([id, 0], [id, Infinity]);
    const [record, chunks] = await Promise.all([
      done(transaction.objectStore('sessions').get(id)),
      done(transaction.objectStore('lines').getAll(range)),
    ]);
    const lines = chunks.flatMap((chunk) => chunk.lines);
    if (record) {
      const last = chunks[chunks.length - 1];
      this.state.set(id, { record, tail: last ? last.lines : [] });
    }
    return lines.slice(0, record ? record.count : 0);
  }

  // The record of session id as this tab last loaded or saved it, or undefined.
  record(id) {
    return this.state.get(id)?.record;
  }

  // Saves lines at the end of session id, after every save asked for before, with the
  // lines that Redo would evaluate again when redo is given; origin ('typed' or 'link')
  // says where they come from. Resolves, once they are stored, with whether the session
  // now counts among those the user typed in and did not before; rejects with the
  // browser's reason when they could not be stored. After a save that failed, every
  // later one fails too: it would store lines after a gap, and a reload would run
  // another session than the one shown.
  append(id, lines, redo, origin = 'typed') {
    return this.queue(() => this.write(id, lines, redo, origin));
  }

  // Keeps only the first lines of session id (lines are those the session keeps) and
  // redo as the lines to evaluate again: the session as if the rest had never been
  // typed. Queued as append is.
  truncate(id, lines, redo) {
    return this.queue(() => this.cut(id, lines, redo));
  }

  // Names session id; an empty name gives it back its first line as its label.
  rename(id, name) {
    return this.queue(() => this.changeRecord(id, (record) => ({ ...record, name })));
  }

  queue(work) {
    const save = this.saving.then(() => {
      if (this.failed)
        throw this.failed;
      return work();
    });
    this.saving = save.catch((error) => {
      this.failed ??= error ?? new Error('the save failed');
    });
    return save;
  }

  async write(id, lines, redo, origin) {
    if (lines.length === 0)
      return false;
    const now = Date.now();
    let state = this.state.get(id);
    const isNew = !state || state.record.count === 0;
    state ??= { record: { id, created: now, updated: now, first: lines[0], count: 0, origin }, tail: [] };
    const wasTyped = !isNew && isTyped(state.record);
    const record = { ...state.record, updated: now, count: state.record.count + lines.length,
      first: isNew ? lines[0] : state.record.first, redo: redo ?? state.record.redo };
    if (origin === 'typed' || isNew)
      record.origin = origin;
    const transaction = this.db.transaction(['sessions', 'lines'], 'readwrite');
    const store = transaction.objectStore('lines');
    let chunk = Math.floor(state.record.count / chunkLines);
    let tail = state.tail.length === chunkLines ? [] : state.tail.slice();
    for (let at = 0; at < lines.length;) {
      const take = Math.min(chunkLines - tail.length, lines.length - at);
      tail = tail.concat(lines.slice(at, at + take));
      at += take;
      store.put({ id, chunk, lines: tail });
      if (tail.length === chunkLines && at < lines.length) {
        tail = [];
        ++chunk;
      }
    }
    transaction.objectStore('sessions').put(record);
    await finished(transaction);
    this.state.set(id, { record, tail });
    return !wasTyped && isTyped(record);
  }

  async cut(id, lines, redo) {
    const state = this.state.get(id);
    if (!state)
      return;
    const chunk = Math.floor(lines.length / chunkLines);
    const tail = lines.slice(chunk * chunkLines);
    const record = { ...state.record, updated: Date.now(), count: lines.length, first: lines[0] ?? '', redo };
    const transaction = this.db.transaction(['sessions', 'lines'], 'readwrite');
    if (tail.length > 0)
      transaction.objectStore('lines').put({ id, chunk, lines: tail });
    transaction.objectStore('sessions').put(record);
    await finished(transaction);
    this.state.set(id, { record, tail });
  }

  // Stores change(record) as the record of session id (one not saved yet is made), kept
  // in this tab's state, so that its next save keeps it.
  async changeRecord(id, change) {
    const transaction = this.db.transaction('sessions', 'readwrite');
    const store = transaction.objectStore('sessions');
    const now = Date.now();
    const stored = await done(store.get(id)) ?? { id, created: now, updated: now, first: '', count: 0 };
    const record = change(stored);
    store.put(record);
    await finished(transaction);
    const state = this.state.get(id);
    if (state || record.count === 0)
      this.state.set(id, { record, tail: state?.tail ?? [] });
  }

  // {typed: how many sessions the user typed in, beyond: those beyond the kept number,
  // the oldest first, except those a tab holds}: what the page offers to remove.
  async beyondKept() {
    const typed = (await this.list()).filter(isTyped);
    if (typed.length <= kept)
      return { typed: typed.length, beyond: [] };
    const held = await heldIds();
    return { typed: typed.length, beyond: typed.slice(kept).reverse().filter((session) => !held.has(session.id)) };
  }

  // Removes the sessions opened from a link that no tab shows and nobody typed in.
  async dropLeftLinks() {
    const held = await heldIds();
    for (const session of (await this.list()).filter((s) => !isTyped(s) && !held.has(s.id)))
      await this.remove(session.id);
  }

  async remove(id) {
    const transaction = this.db.transaction(['sessions', 'lines'], 'readwrite');
    transaction.objectStore('sessions').delete(id);
    transaction.objectStore('lines').delete(IDBKeyRange.bound([id, 0], [id, Infinity]));
    await finished(transaction);
    this.state.delete(id);
  }
}
