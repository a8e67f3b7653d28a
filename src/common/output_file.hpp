// Writing the picture so that a file appears whole or not at all.
//
// - A new file, or an existing regular file: the text goes to a temporary
//   file in the same folder, which is then renamed over the destination; a
//   file that existed keeps its permission bits. On any failure, or when
//   SIGINT, SIGTERM or SIGHUP ends the program meanwhile, the temporary file
//   is removed and an older file of that name is left as it was.
// - A symbolic link: the file it names (through any further links) is the
//   one written, in that file's folder; the link stays.
// - Anything else (a device, a named pipe, a name of an open descriptor as
//   /dev/stdout is) is written in place: it cannot be replaced whole.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace common {

// Writes `content` to `path`. Returns an empty string on success, otherwise
// the reason, as strerror gives it.
std::string write_whole(const std::string& path, std::string_view content);

// As above; `on_temporary` is called with the temporary file's name once it
// holds the content, before it is renamed (the tests interrupt it there).
std::string write_whole(const std::string& path, std::string_view content,
                        const std::function<void(const std::string&)>& on_temporary);

// Writes all of `content` to the descriptor `fd`. Returns an empty string on
// success, otherwise the reason.
std::string write_to_descriptor(int fd, std::string_view content);

}  // namespace common
