// Writing a picture so that a file appears whole or not at all.
//
// - A new file, or an existing regular file: the text goes to a temporary
//   file in the same folder, which is then renamed over the destination; a
//   file that existed keeps its permission bits, and its owner and group
//   where this user may set them (root always; otherwise a group the user
//   belongs to). On any failure, or when SIGINT, SIGTERM, SIGHUP or SIGQUIT
//   ends the program meanwhile, the temporary file is removed and an older
//   file of that name is left as it was. A file whose mode forbids this user
//   to write it is refused; one the user may write in a folder they may not
//   is written in place.
// - A symbolic link: the file it names (through any further links) is the
//   one written, in that file's folder; the link stays. In a sticky folder
//   others may write (as /tmp), a link is followed only when it belongs to
//   this user or to the folder's owner, as the kernel follows links there;
//   another user's file there (a named pipe too) is refused, by root too,
//   as the kernel would not open it (its owner would own the picture).
// - A name of one of the program's own descriptors (/dev/stdout, /dev/fd/1):
//   that descriptor is written, as it stands (an appended file stays
//   appended to).
// - Anything else (a device, a named pipe) is written in place: it cannot be
//   replaced whole.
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
