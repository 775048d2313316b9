/*
 * Opens the file first and judges the open descriptor, so the file checked is the file read,
 * whatever happens to the path meanwhile. Its size is tested twice: as reported before reading,
 * and by the bytes that came. NotARegularFile asks by path without opening, and shares the wording
 * of the refusals.
 */
#include "platform/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace m3 {

namespace {

std::string NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

std::string Reason(int error) {
  if (error == ENOENT || error == ENOTDIR) return "no such file";
  return std::string("it cannot be read (") + std::strerror(error) + ")";
}

}  // namespace

Result<std::string> ReadRegularFile(const std::filesystem::path& path, FileKind kind, size_t prefix) {
  // O_NONBLOCK so that a FIFO opens at once, to be refused; it changes
  // nothing for a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Error{Reason(errno)};
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // Kept before close, which may change errno.
    const int error = errno;
    ::close(fd);
    return Error{Reason(error)};
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return Error{NotRegular(info.st_mode)};
  }
  const size_t cap = MaxBytes(kind);
  // The cap holds for the whole file, even when only a short prefix is wanted.
  if (static_cast<uintmax_t>(info.st_size) > cap) {
    ::close(fd);
    return Error{TooLarge(kind)};
  }
  // One byte past the cap tells a file that grew while it was read.
  const size_t wanted = std::min(prefix, cap + 1);
  std::string bytes;
  bytes.reserve(std::min(wanted, static_cast<size_t>(info.st_size)));
  char buffer[16384];
  // With a cap of 100 and no prefix, a file grown to 150 stops at 101 bytes and is refused below.
  while (bytes.size() < wanted) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, wanted - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return Error{Reason(error)};
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (bytes.size() > cap) return Error{TooLarge(kind)};
  return bytes;
}

std::optional<std::string> NotARegularFile(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // A link that leads nowhere also counts as nothing there, since stat follows links; a parent
    // that is not a folder is still reported.
    if (errno == ENOENT) return std::nullopt;
    return Reason(errno);
  }
  if (S_ISREG(info.st_mode)) return std::nullopt;
  return NotRegular(info.st_mode);
}

}  // namespace m3
