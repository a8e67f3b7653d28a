// Standard input, output and error made safe before a program opens a file.
// A program started with descriptor 0, 1 or 2 closed would get that number
// for the first file it opens, and what it meant for the console would land
// in the file.
#pragma once

namespace common {

// Puts /dev/null on each of descriptors 0, 1 and 2 that is closed, opened the
// other way round (write-only for input, read-only for output and error), so
// that the stream still acts as a closed one: a read ends at once with an
// error, a write fails with EBADF. Call first in main. False, with a message
// naming the program on standard error, when /dev/null cannot be opened: the
// program must then open no file. Does nothing where there are no POSIX
// descriptors.
//
// It also ignores SIGXFSZ, so that a write past a file-size limit is an
// ordinary write error ("File too large").
bool standard_streams_open(const char* program);

}  // namespace common
