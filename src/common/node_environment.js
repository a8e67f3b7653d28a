// Run before main under Node.js: the program sees the environment it was
// started with, as a native program does (Emscripten's own holds only a
// few defaults).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // (Emscripten leaves ENV out of a program that reads no variable.)
  if (typeof ENV != 'undefined') Object.assign(ENV, process.env);
});
