"use strict";
// The engine: skry compiled to WebAssembly (skry.js defines the factory createSkry). Every run
// gets a fresh module, as every run of the program gets a fresh process: the game's files are
// written into its memory file system, main runs once, and what it printed and the files as
// it left them come back.

/** Where a run's files live: the current directory, with the game folder inside it. */
const ENGINE_HOME = "/skry";

let compiledEngine = null;

/**
 * The bytes of skry.wasm. A page opened from file:// may not fetch files beside it, but it
 * may load a script from there: skry-wasm.js holds the same bytes in base64.
 */
function engineBytes() {
  if (location.protocol !== "file:") {
    return fetch("skry.wasm").then((response) => {
      if (!response.ok) throw new Error("skry.wasm: " + response.status);
      return response.arrayBuffer();
    });
  }
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = "skry-wasm.js";
    script.onload = () => {
      const text = atob(window.SKRY_WASM_BASE64);
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      resolve(bytes);
    };
    script.onerror = () => reject(new Error("skry-wasm.js could not be loaded"));
    document.head.append(script);
  });
}

/** Compiles skry.wasm once; each run instantiates it anew. */
function loadEngine() {
  if (!compiledEngine) compiledEngine = engineBytes().then((bytes) => WebAssembly.compile(bytes));
  return compiledEngine;
}

/** Collects the bytes a stream writes one at a time, in blocks (an -I listing runs to megabytes). */
class ByteSink {
  constructor() {
    this.blocks = [];
    this.block = new Uint8Array(1 << 16);
    this.fill = 0;
  }

  put(byte) {
    if (this.fill === this.block.length) {
      this.blocks.push(this.block);
      this.block = new Uint8Array(this.block.length);
      this.fill = 0;
    }
    this.block[this.fill++] = byte;
  }

  bytes() {
    const all = new Uint8Array(this.blocks.length * this.block.length + this.fill);
    let at = 0;
    for (const block of this.blocks) {
      all.set(block, at);
      at += block.length;
    }
    all.set(this.block.subarray(0, this.fill), at);
    return all;
  }
}

function readTree(FS, directory, into) {
  for (const name of FS.readdir(directory)) {
    if (name === "." || name === "..") continue;
    const path = directory + "/" + name;
    if (FS.isDir(FS.stat(path).mode)) {
      readTree(FS, path, into);
    } else {
      into.set(path.slice(ENGINE_HOME.length + 1), FS.readFile(path));
    }
  }
}

/**
 * Runs skry with the arguments (without the program's name).
 *   game: { name: the game folder's name, files: Map of path inside it -> Uint8Array }
 * The game folder is ENGINE_HOME/name and SKRY is its name, so that the program names its
 * files as the native one does when run beside the folder with SKRY set to the folder's name.
 * Resolves to { status, stdout, stderr (Uint8Array each), files: Map of every file under
 * ENGINE_HOME afterwards, by its path relative to it ("demo/SAVE0/SAVETREE.BAK", "player.qbn") }.
 */
async function runEngine(args, game) {
  const wasm = await loadEngine();
  const stdout = new ByteSink();
  const stderr = new ByteSink();
  const module = await createSkry({
    thisProgram: "skry",
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm));
      return {};
    },
    // Bytes as written: the default printers would decode them as UTF-8 line by line.
    stdout: (byte) => {
      if (byte !== null) stdout.put(byte & 0xff);
    },
    stderr: (byte) => {
      if (byte !== null) stderr.put(byte & 0xff);
    },
    preRun: [
      (m) => {
        m.ENV.SKRY = game.name;
      },
    ],
    print: () => {},
    printErr: () => {},
  });
  const FS = module.FS;
  FS.mkdirTree(ENGINE_HOME + "/" + game.name);
  for (const [path, bytes] of game.files) {
    const full = ENGINE_HOME + "/" + game.name + "/" + path;
    FS.mkdirTree(full.slice(0, full.lastIndexOf("/")));
    FS.writeFile(full, bytes);
  }
  FS.chdir(ENGINE_HOME);
  const status = module.callMain(args);
  const files = new Map();
  readTree(FS, ENGINE_HOME, files);
  return { status, stdout: stdout.bytes(), stderr: stderr.bytes(), files };
}
