#pragma once
// The one way the programs read a file from a path on disk: a level, a
// campaign list, a script, a board, a bot run, a save. Only a regular file is
// read. A folder, a device, a FIFO or a socket is refused without waiting on
// it (opening a FIFO for reading would block until some writer came), and a
// file larger than its kind's cap (FileKind) is refused before it is read.
#include <filesystem>
#include <optional>

#include "platform/core/FileSource.h"

namespace m3 {

// The whole file, or its first `prefix` bytes. A failure answers the reason
// in a few words ("it is a folder, not a file"), for the caller to put after
// the file's name.
Result<std::string> ReadRegularFile(const std::filesystem::path& path, FileKind kind, size_t prefix = SIZE_MAX);

// Why what stands at a path (through symbolic links) is not a regular file,
// in the same words; nothing when it is one or when nothing is there.
std::optional<std::string> NotARegularFile(const std::filesystem::path& path);

}  // namespace m3
