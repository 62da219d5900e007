// Saving a file without ever losing the old one: the new content goes to a
// temporary file in the same folder, is flushed and synced to the disk, and
// only then renamed over the old name. On any failure the old file stays as it
// was, the temporary file is removed, and the system's reason is returned.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace pex {

struct SaveResult {
    bool ok = true;
    std::string reason;  // the system's words ("No space left on device") when not ok
    explicit operator bool() const { return ok; }
};

// `write` fills the stream; the file is replaced only when all of it reached the disk.
SaveResult saveFile(const std::string& path, const std::function<void(std::ostream&)>& write);
SaveResult saveFile(const std::string& path, std::string_view content);

}  // namespace pex
