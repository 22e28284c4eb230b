// The node build's environment: the process's variables reach the program (SKRY above all),
// as they do the native one.
Module.preRun = Module.preRun || [];
Module.preRun.push(() => {
  Object.assign(ENV, process.env);
});

// The loader's file system makes a /dev/random of its own as it starts, and asks node for its
// crypto module to feed it: some milliseconds, for a device that no path reaches on node's own
// file system. This crypto, which the loader sees first, loads that module only when used.
var crypto = { getRandomValues: (bytes) => require("crypto").getRandomValues(bytes) };
