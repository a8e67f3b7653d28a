// Run by each program in the page's worker before main. Its standard output
// and standard error reach the page byte by byte, as written (Emscripten's
// own hand them over a line at a time, which loses a progress line's
// carriage returns and a last line without its newline). Both stay
// terminals to the program, as a console would be: selvorin-orbit shows
// its progress there.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var to = function (name) {
    return function (tty, value) {
      if (value !== null && Module[name]) Module[name](value);
    };
  };
  var ignore = function () {};
  TTY.default_tty_ops.put_char = to('onStandardOutput');
  TTY.default_tty_ops.flush = ignore;
  TTY.default_tty1_ops.put_char = to('onStandardError');
  TTY.default_tty1_ops.flush = ignore;
});
