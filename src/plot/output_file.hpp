// Writing the picture so that it appears whole or not at all: the text goes
// to a temporary file in the same folder, which is then renamed over the
// destination. On any failure the temporary file is removed and an older
// file of that name is left as it was.
#pragma once

#include <string>
#include <string_view>

namespace plot {

// Writes `content` to `path`. Returns an empty string on success, otherwise
// the reason, as strerror gives it.
std::string write_whole(const std::string& path, std::string_view content);

}  // namespace plot
