// The node build's environment: the process's variables reach the program (SKRY above all),
// as they do the native one.
Module.preRun = Module.preRun || [];
Module.preRun.push(() => {
  Object.assign(ENV, process.env);
});
