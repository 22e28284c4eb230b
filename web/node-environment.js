// The node build's environment: the process's variables reach the program (SKRY above all),
// as they do the native one, in UTF-8. The loader copies each character of a variable into
// memory as one byte (which would cut the Omega of a folder's name, U+03A9, to 0xA9), so each is
// given as its UTF-8 bytes, one character each.
Module.preRun = Module.preRun || [];
Module.preRun.push(() => {
  const bytes = (text) => Buffer.from(text, "utf8").toString("latin1");
  for (const name of Object.keys(process.env)) ENV[bytes(name)] = bytes(process.env[name]);
});

// The loader's file system makes a /dev/random of its own as it starts, and asks node for its
// crypto module to feed it: some milliseconds, for a device that no path reaches on node's own
// file system. This crypto, which the loader sees first, loads that module only when used.
var crypto = { getRandomValues: (bytes) => require("crypto").getRandomValues(bytes) };

// This loader hands node's utimes milliseconds where node takes seconds, so that a copied
// backup's time came out as the file system's last (year 2446); and it reads "leave the access
// time" (UTIME_OMIT, as skry passes it) as a time near 1970. The times given here are corrected,
// and an access time left alone keeps the file's own.
const kOmittedAccessMilliseconds = ((1 << 30) - 2) / 1e6;
Module.preRun.push(() => {
  const utime = FS.utime;
  FS.utime = (path, atime, mtime) => {
    const access = atime === kOmittedAccessMilliseconds ? require("fs").statSync(path).atimeMs : atime;
    utime(path, access / 1000, mtime / 1000);
  };
});

// The engine's code (skry_node.wasm, beside this script) is read and compiled at once, before
// the run starts: held in the script as base64 it cost node more to compile than it does now,
// and this loader's own way to the file, a fetch, is one that node refuses for a file's path.
Module.instantiateWasm = (imports, receiveInstance) => {
  const bytes = require("fs").readFileSync(require("path").join(__dirname, "skry_node.wasm"));
  const instance = new WebAssembly.Instance(new WebAssembly.Module(bytes), imports);
  receiveInstance(instance);
  return instance.exports;
};
