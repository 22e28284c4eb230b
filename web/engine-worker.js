"use strict";
// The page's worker: the engine's host (engine-host.js) away from the page's thread, so that
// the page goes on answering while a run reads a large slot. It takes { id, method, args } and
// answers { id, result } or { id, error }, one message after the other, and posts { progress }
// while a run goes on (web/engine.js is the other side).
importScripts("skry.js", "cp437-table.js", "cp437.js", "fflate.js", "engine-host.js");

let host = null;
let compiled = null;

function compileEngine() {
  if (!compiled) {
    compiled = fetch("skry.wasm")
      .then((response) => {
        if (!response.ok) throw new Error("skry.wasm: " + response.status);
        return response.arrayBuffer();
      })
      .then((bytes) => WebAssembly.compile(bytes));
  }
  return compiled;
}

/** The buffers of a result that can move to the page rather than be copied. */
function buffersOf(value, into = []) {
  if (value instanceof Uint8Array) {
    if (!into.includes(value.buffer)) into.push(value.buffer);
  } else if (Array.isArray(value)) {
    for (const item of value) buffersOf(item, into);
  } else if (value && typeof value === "object") {
    for (const item of Object.values(value)) buffersOf(item, into);
  }
  return into;
}

const methods = {
  async open(name) {
    host = await EngineHost.create(await compileEngine(), name, (progress) => postMessage({ progress }));
  },
  async call(method, args) {
    if (host.broken) await host.revive();
    return host[method](...args);
  },
};

let queue = Promise.resolve();
onmessage = ({ data }) => {
  queue = queue.then(async () => {
    try {
      const result = data.method === "open" ? await methods.open(...data.args) : await methods.call(data.method, data.args);
      postMessage({ id: data.id, result }, buffersOf(result));
    } catch (error) {
      postMessage({ id: data.id, error: String((error && error.message) || error) });
    }
  });
};
