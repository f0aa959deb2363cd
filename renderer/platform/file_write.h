#pragma once
// Writing a whole file so that a failure loses nothing: the bytes go to a
// temporary file in the target's folder, which is flushed to disk and then
// renamed over the target.
//
// The target is the file the path names in the end: a symbolic link (or a
// chain of them) is followed and the file it points to is written, the link
// itself stays. An existing file keeps its permission bits (and, where the
// system allows it, its owner and group); a new file gets 0666 less the
// umask. A path that names a folder, a device, a FIFO or a socket is refused
// before anything is written.

#include <cstdint>
#include <span>
#include <string>

// Writes bytes to the file path names (see above; relative link targets are
// taken from the link's folder). On failure, also for a link loop, raises
// EFileError "Cannot create file "<path>". <reason>", removes the temporary
// file and leaves an existing file untouched.
void WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes);

// Raises EFileError "Cannot create file "<path>". <reason>".
[[noreturn]] void FailCreateFile(const std::string& path, const std::string& reason);
