// Every file the program writes is written whole or not at all: the new
// content goes into a file of its own beside the target, is flushed and
// synced to the disk, and only then renamed over the target. A full disk, a
// crash or a pulled USB stick half-way leaves the file that was there as it
// was, and no partial or temporary file behind.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace rt {

// What writing a file whole came to.
struct FileWrite {
    int error = 0;        // the C library's error number; 0 when the file is in place
    bool created = false; // the new file could be made: a failure came while writing or replacing
    bool ok() const { return error == 0; }
};

// Writes `path` through `fill`, which gets the open file and returns false
// when a write failed. A new file gets the permissions any file the user
// creates gets (the umask); a file that is replaced keeps its own. A link is
// followed and the file it names replaced. A target that is no regular file
// (a terminal, a pipe, /dev/stdout) has no content to keep and is written
// in place.
FileWrite writeFileWhole(const std::string& path, const std::function<bool(std::FILE*)>& fill);

// The same for a text that is ready in memory.
FileWrite writeTextWhole(const std::string& path, const std::string& text);

// The system's words for an error number ("No space left on device").
std::string fileErrorText(int error);

} // namespace rt
