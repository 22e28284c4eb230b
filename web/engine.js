"use strict";
// The engine as the page sees it: skry compiled to WebAssembly, one instance for the opened
// game folder (engine-host.js). Served over http(s) it runs in a worker (engine-worker.js), so
// that the page answers while it works; opened from file://, where Chromium allows no worker,
// it runs on the page's thread. Either way every call is a promise, calls run one after the
// other, and onBusy tells the page when work starts and ends and how far a run has come.

class Engine {
  /** onBusy(busy, progress): busy is true while a call is pending; progress as the host gives it. */
  constructor(onBusy) {
    this.onBusy = onBusy || (() => {});
    this.pending = 0;
    this.mode = location.protocol === "file:" || typeof Worker === "undefined" ? "page" : "worker";
    this.calls = new Map();
    this.nextId = 1;
    this.queue = Promise.resolve();
    if (this.mode === "worker") {
      this.worker = new Worker("engine-worker.js");
      this.worker.onmessage = ({ data }) => {
        if (data.progress) {
          if (this.pending) this.onBusy(true, data.progress);
          return;
        }
        const call = this.calls.get(data.id);
        this.calls.delete(data.id);
        if ("error" in data) call.reject(new Error(data.error));
        else call.resolve(data.result);
      };
      this.worker.onerror = (event) => {
        for (const call of this.calls.values()) call.reject(new Error(event.message || "the engine's worker failed"));
        this.calls.clear();
      };
    }
  }

  /** Starts the engine for a game folder: every file given after this is inside it. */
  open(name) {
    return this.call("open", [name]);
  }

  /** Adds files: [path inside the folder, ArrayBuffer] (the buffers move to the engine). */
  addFiles(files) {
    return this.call("addFiles", [files], files.map(([, buffer]) => buffer));
  }

  /** Runs a command line: { status, stdout, stderr, text, errors, changed, removed, outputs }. */
  run(args) {
    return this.call("run", [args.map(String)]);
  }

  read(paths) {
    return this.call("read", [paths]);
  }

  zip(paths) {
    return this.call("zip", [paths]);
  }

  remove(paths) {
    return this.call("remove", [paths]);
  }

  list() {
    return this.call("list", []);
  }

  tables() {
    return this.call("tables", []);
  }

  playerFields(bytes) {
    return this.call("playerFields", [bytes]);
  }

  call(method, args, transfer = []) {
    this.busy(1);
    const done = () => this.busy(-1);
    let result;
    if (this.mode === "worker") {
      result = new Promise((resolve, reject) => {
        const id = this.nextId++;
        this.calls.set(id, { resolve, reject });
        this.worker.postMessage({ id, method, args }, transfer);
      });
    } else {
      result = this.queue.then(() => this.onPage(method, args));
      this.queue = result.catch(() => {});
    }
    result.then(done, done);
    return result;
  }

  busy(change) {
    this.pending += change;
    this.onBusy(this.pending > 0, null);
  }

  /** The call on the page's own thread, once the busy sign has been drawn. */
  async onPage(method, args) {
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    if (method === "open") {
      await loadScripts(["skry.js", "fflate.js", "engine-host.js"]);
      this.host = await EngineHost.create(await pageEngine(), args[0], () => {});
      return undefined;
    }
    if (this.host.broken) await this.host.revive();
    return this.host[method](...args);
  }
}

let compiledOnPage = null;

/**
 * skry.wasm compiled on the page: a page opened from file:// may not fetch files beside it,
 * but it may load a script from there, and skry-wasm.js holds the same bytes in base64.
 */
function pageEngine() {
  if (!compiledOnPage) {
    compiledOnPage = loadScripts(["skry-wasm.js"]).then(() => {
      const text = atob(window.SKRY_WASM_BASE64);
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      return WebAssembly.compile(bytes);
    });
  }
  return compiledOnPage;
}

const loadedScripts = new Map();

function loadScripts(names) {
  return names.reduce(
    (previous, name) =>
      previous.then(() => {
        if (!loadedScripts.has(name)) {
          loadedScripts.set(
            name,
            new Promise((resolve, reject) => {
              const script = document.createElement("script");
              script.src = name;
              script.onload = resolve;
              script.onerror = () => reject(new Error(name + " could not be loaded"));
              document.head.append(script);
            }));
        }
        return loadedScripts.get(name);
      }),
    Promise.resolve());
}
