"use strict";
// The engine's host: one instance of skry (skry.js defines its factory, createSkry) over one
// game folder in the instance's memory file system, with main called once for each command
// line, as the program runs once for each. The folder's files are handed over once, without a
// copy, and every view and edit of the opening reads and writes those same files. The host
// runs in the page's worker (engine-worker.js) or, for a page opened from file://, on the
// page's own thread (web/engine.js chooses).

/** The current directory of every run, with the game folder inside it. */
const ENGINE_HOME = "/skry";

/** How often a long run reports how far it has come. */
const PROGRESS_EVERY_MS = 100;

/** The blocks a stream of the program writes, as written. */
class BlockSink {
  constructor() {
    this.blocks = [];
    this.size = 0;
  }

  put(buffer, offset, length) {
    this.blocks.push(buffer.slice(offset, offset + length));
    this.size += length;
  }

  bytes() {
    if (this.blocks.length === 1) return this.blocks[0];
    const all = new Uint8Array(this.size);
    let at = 0;
    for (const block of this.blocks) {
      all.set(block, at);
      at += block.length;
    }
    return all;
  }
}

/**
 * The bytes of a file's node, without a copy: the memory file system keeps them in a typed
 * array that may be longer than the file, and of another type (a slice of the engine's
 * memory is an Int8Array).
 */
function nodeBytes(node) {
  const contents = node.contents || new Uint8Array(0);
  if (ArrayBuffer.isView(contents)) return new Uint8Array(contents.buffer, contents.byteOffset, node.usedBytes);
  return Uint8Array.from(contents.slice(0, node.usedBytes));
}

class EngineHost {
  /**
   * wasm: the compiled skry.wasm (WebAssembly.Module); name: the game folder's name, which
   * SKRY names as the native program is told it; progress: called with { phase, file, done,
   * total } while a run reads or writes the folder's files.
   */
  static async create(wasm, name, progress) {
    const host = new EngineHost(wasm, name, progress);
    await host.start();
    return host;
  }

  constructor(wasm, name, progress) {
    this.wasm = wasm;
    this.name = name;
    this.folder = ENGINE_HOME + "/" + name;
    this.progress = progress || (() => {});
    this.stdout = new BlockSink();
    this.stderr = new BlockSink();
    this.written = new Set();
    this.lastProgress = 0;
  }

  async start() {
    const name = this.name;
    const wasm = this.wasm;
    this.module = await createSkry({
      thisProgram: "skry",
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm));
        return {};
      },
      preRun: [
        (m) => {
          m.ENV.SKRY = name;
        },
      ],
      print: () => {},
      printErr: () => {},
    });
    const FS = this.module.FS;
    // Standard output and error are devices that take each write whole (the default ones
    // take a byte at a time, and are terminals); neither is a terminal.
    const sinkDevice = (sink) => ({
      open: () => {},
      close: () => {},
      read: () => 0,
      write: (stream, buffer, offset, length) => {
        sink().put(buffer, offset, length);
        return length;
      },
    });
    const outputs = [
      [1, "/dev/skry-stdout", () => this.stdout],
      [2, "/dev/skry-stderr", () => this.stderr],
    ];
    outputs.forEach(([descriptor, path, sink], index) => {
      const device = FS.makedev(64, index);
      FS.registerDevice(device, sinkDevice(sink));
      FS.mkdev(path, device);
      FS.close(FS.streams[descriptor]);
      const stream = FS.open(path, "w");
      if (stream.fd !== descriptor) throw new Error(path + " took descriptor " + stream.fd);
    });
    // What a run writes into the folder, and how far it has read or written.
    const read = FS.read;
    FS.read = (stream, ...rest) => {
      const count = read(stream, ...rest);
      this.noteProgress("Reading", stream, stream.node.usedBytes);
      return count;
    };
    const write = FS.write;
    FS.write = (stream, ...rest) => {
      const count = write(stream, ...rest);
      this.written.add(stream.node);
      this.noteProgress("Writing", stream, 0);
      return count;
    };
    FS.mkdirTree(this.folder);
    FS.chdir(ENGINE_HOME);
  }

  noteProgress(phase, stream, total) {
    const now = Date.now();
    if (now - this.lastProgress < PROGRESS_EVERY_MS || !stream.path || !stream.path.startsWith(this.folder + "/")) {
      return;
    }
    this.lastProgress = now;
    this.progress({ phase, file: stream.path.slice(this.folder.length + 1), done: stream.position, total });
  }

  /** Puts files into the folder: [path inside it, ArrayBuffer or bytes]; they become its own. */
  addFiles(files) {
    const FS = this.module.FS;
    for (const [path, buffer] of files) {
      const full = this.folder + "/" + path;
      FS.mkdirTree(full.slice(0, full.lastIndexOf("/")));
      FS.writeFile(full, buffer instanceof Uint8Array ? buffer : new Uint8Array(buffer), { canOwn: true });
    }
  }

  /**
   * A new instance over the same files, after a run that stopped the old one (an engine
   * fault: the program itself never aborts on its input).
   */
  async revive() {
    const files = [...this.nodes()].map(([path, node]) => [path, nodeBytes(node)]);
    await this.start();
    this.addFiles(files);
    this.broken = false;
  }

  /** Every file below directory: path relative to the folder -> its node. */
  nodes(directory = this.folder, into = new Map()) {
    const FS = this.module.FS;
    for (const name of FS.readdir(directory)) {
      if (name === "." || name === "..") continue;
      const path = directory + "/" + name;
      const node = FS.lookupPath(path).node;
      if (FS.isDir(node.mode)) this.nodes(path, into);
      else if (FS.isFile(node.mode)) into.set(path.slice(this.folder.length + 1), node);
    }
    return into;
  }

  /**
   * Runs skry with args (without the program's name). Resolves to { status, stdout, stderr
   * (bytes), text and errors (both read as code page 437), changed (paths inside the folder that the run wrote or made), removed (those it
   * removed), outputs ([name, bytes] of the files it made in the current directory, -t's and
   * -Q's) }.
   */
  run(args) {
    const FS = this.module.FS;
    this.stdout = new BlockSink();
    this.stderr = new BlockSink();
    this.written = new Set();
    this.lastProgress = Date.now();
    const before = this.nodes();
    const sizes = new Map([...before].map(([path, node]) => [path, node.usedBytes]));
    const stack = this.module.stackSave();
    let status;
    try {
      status = this.module.callMain(args.map(String));
      this.module.stackRestore(stack);
    } catch (error) {
      this.broken = true;
      throw error;
    }
    const after = this.nodes();
    const changed = [];
    for (const [path, node] of after) {
      if (before.get(path) !== node || this.written.has(node) || sizes.get(path) !== node.usedBytes) changed.push(path);
    }
    const removed = [...before.keys()].filter((path) => !after.has(path));
    const outputs = [];
    for (const name of FS.readdir(ENGINE_HOME)) {
      const path = ENGINE_HOME + "/" + name;
      if (name === "." || name === ".." || path === this.folder || !FS.isFile(FS.stat(path).mode)) continue;
      outputs.push([name, FS.readFile(path)]);
      FS.unlink(path);
    }
    const stdout = this.stdout.bytes();
    const stderr = this.stderr.bytes();
    // The texts as the page shows them, made here so that a long listing costs the page nothing.
    return { status, stdout, stderr, text: cp437Text(stdout), errors: cp437Text(stderr), changed, removed, outputs };
  }

  /** The bytes of files of the folder, by their paths inside it (copies: they may be handed on). */
  read(paths) {
    const nodes = this.nodes();
    return paths.filter((path) => nodes.has(path)).map((path) => {
      const node = nodes.get(path);
      return [path, nodeBytes(node).slice()];
    });
  }

  /** A zip of files of the folder (fflate), each under its path inside the folder. */
  zip(paths) {
    const nodes = this.nodes();
    const files = {};
    for (const path of paths) {
      const node = nodes.get(path);
      if (node) files[path] = nodeBytes(node);
    }
    return fflate.zipSync(files, { level: 1 });
  }

  /** Lets go of files of the folder, by their paths inside it. */
  remove(paths) {
    const nodes = this.nodes();
    for (const path of paths) if (nodes.has(path)) this.module.FS.unlink(this.folder + "/" + path);
  }

  /** The paths of the folder's files. */
  list() {
    return [...this.nodes().keys()];
  }

  /** The form's tables in the sheet's words (web/PageExports.cpp). */
  tables() {
    return JSON.parse(this.module.UTF8ToString(this.module._skryPageTables()));
  }

  /** The fields of a player record's bytes, as the "player" object of --json holds them. */
  playerFields(bytes) {
    const at = this.module._malloc(bytes.length || 1);
    try {
      this.module.HEAPU8.set(bytes, at);
      return JSON.parse(this.module.UTF8ToString(this.module._skryPlayerFields(at, bytes.length)));
    } finally {
      this.module._free(at);
    }
  }
}
