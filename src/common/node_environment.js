// Run by each program under Node.js before main: it starts with the
// environment and the file-mode mask of its process, as a native program
// does (Emscripten's own hold a few defaults and a mask of 0777, which made
// every file a program had made look forbidden to it), and isatty() says
// yes for a standard stream only where it is a terminal (Emscripten takes
// all three for terminals: a progress line meant for one would land in a
// file, and the console's buffering, chosen from it, would be wrong).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // (Emscripten leaves ENV out of a program that reads no variable.)
  if (typeof ENV != 'undefined') Object.assign(ENV, process.env);
});
Module['onRuntimeInitialized'] = function () {
  Module['_umask'](process.umask());
  // isatty() and the terminal's ioctl calls ask this flag.
  for (var fd = 0; fd < 3; fd++) {
    if (FS.streams[fd]) FS.streams[fd].tty = require('tty').isatty(fd);
  }
};
