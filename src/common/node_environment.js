// Run by each program under Node.js before main: it starts with the
// environment and the file-mode mask of its process, as a native program
// does (Emscripten's own hold a few defaults and a mask of 0777, which made
// every file a program had made look forbidden to it).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // (Emscripten leaves ENV out of a program that reads no variable.)
  if (typeof ENV != 'undefined') Object.assign(ENV, process.env);
});
Module['onRuntimeInitialized'] = function () {
  Module['_umask'](process.umask());
};
