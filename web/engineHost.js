// The page's side of the engine's worker: runs, stops, completions and questions about
// one variable as promises.
export class EngineHost {
  constructor() {
    this.nextId = 1;
    this.pending = new Map();
    this.start();
  }

  start() {
    this.worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
    this.worker.onmessage = ({ data }) => this.receive(data);
    this.worker.onerror = (event) => this.onFailure(new Error(event.message));
    this.expectReady();
  }

  expectReady() {
    this.ready = new Promise((resolve, reject) => {
      this.onReady = resolve;
      this.onFailure = reject;
    });
  }

  // A fresh engine (an empty table, nothing running) in the same worker: the runs under
  // way are dropped and their promises rejected.
  restart() {
    for (const { reject } of this.pending.values())
      reject(Object.assign(new Error('the session was replaced'), { replaced: true }));
    this.pending.clear();
    this.expectReady();
    this.worker.postMessage({ type: 'reset' });
    return this.ready;
  }

  receive(data) {
    if (data.type === 'ready') {
      this.onReady(data);
      return;
    }
    const request = this.pending.get(data.id);
    if (data.type === 'failed' && data.id === 0) {
      this.onFailure(new Error(data.message));
      return;
    }
    if (!request)
      return;
    if (data.type === 'output') {
      request.onOutput(data);
      return;
    }
    this.pending.delete(data.id);
    if (data.type === 'failed')
      request.reject(Object.assign(new Error(data.message), { table: data.table }));
    else
      request.resolve(data);
  }

  request(message, onOutput = () => {}) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, onOutput });
      this.worker.postMessage({ ...message, id });
    });
  }

  // Evaluates the lines of text in order (line feeds separate them: one string crosses
  // to the worker much quicker than as many strings as lines); onOutput gets {lines,
  // output, ends, done, total, changes, last} after each chunk. Resolves with {stopped}.
  run(text, onOutput) {
    return this.request({ type: 'run', text }, onOutput);
  }

  // Stops the running and the queued runs between two lines.
  stop() {
    this.worker.postMessage({ type: 'stop' });
  }

  // Resolves with {start, count, names, common} for the word that ends text, with at
  // most limit names.
  complete(text, limit) {
    return this.request({ type: 'complete', text, limit });
  }

  // Resolves with {row, references, readers} of the variable, or null.
  async variable(name) {
    return (await this.request({ type: 'variable', name })).variable;
  }
}
