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
#include <memory>
#include <string>
#include <string_view>

namespace common {

// A file written in pieces under the rules above, as a program that streams
// its output needs: where it leads is found first (so that two names of one
// file can be told apart from two files before anything is opened), then it
// is opened emptying nothing, then written through fd(), then made the file.
// Until finish(), an older file of that name is as it was; a WholeFile given
// up (abandon(), or destroyed unfinished) leaves no temporary file.
class WholeFile {
 public:
  WholeFile();
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Where `path` leads, links followed; nothing is opened. An empty string,
  // or the refusal (as write_whole gives it).
  std::string resolve(const std::string& path);
  // This program's open descriptor `fd` itself (standard output's "-").
  void resolve_descriptor(int fd);
  // Whether this and `other`, both resolved, lead to one file that the two
  // would overwrite in turn: one descriptor, one regular file or pipe
  // however named, or one new file's name. A device (/dev/null) takes both.
  bool same_file(const WholeFile& other) const;

  // Opens where the text will go (a temporary file beside a regular one),
  // emptying nothing. An empty string, or the reason.
  std::string open();
  // Empties a regular file written in place: call once every file of the
  // run has opened. An empty string, or the reason.
  std::string start();
  // The descriptor to write, once open.
  int fd() const;
  // Makes what was written the file: the temporary file flushed to the disc
  // and renamed over the destination (`on_temporary` called just before). An
  // empty string, or the reason (the older file is then as it was).
  std::string finish(const std::function<void(const std::string&)>& on_temporary = {});
  // Gives up: a temporary file is removed, an older file left as it was.
  void abandon();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Renames every temporary file of an unfinished WholeFile over its
// destination as it stands, for an arithmetic fault that ends the program:
// the files then hold what the run had written out, as streams written in
// place would. Async-signal-safe.
void keep_unfinished_files();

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
