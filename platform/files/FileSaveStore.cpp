#include "platform/files/FileSaveStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace m3 {

namespace {

std::string Problem(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

// Writes all of it, through interrupted and partial writes.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Result<std::optional<std::string>> FileSaveStore::Read() {
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return Error{Problem("it cannot be opened")};
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Error{"it is not a file"};
  }
  std::string text;
  char buffer[8192];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Error error{Problem("it cannot be read")};  // Before close() changes errno.
      ::close(fd);
      return error;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // A save is a few kilobytes; anything this large is not one of ours.
    if (text.size() > (1u << 24)) {
      ::close(fd);
      return Error{"it is far too large to be a save"};
    }
  }
  ::close(fd);
  return std::optional<std::string>(std::move(text));
}

Result<> FileSaveStore::Write(const std::string& text) {
  const std::string temporary = path_ + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Error{Problem(("cannot create " + temporary).c_str())};
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  const int savedErrno = errno;
  if (::close(fd) != 0 || !written) {
    errno = written ? errno : savedErrno;
    Error error{Problem(("cannot write " + temporary).c_str())};
    ::unlink(temporary.c_str());
    return error;
  }
  if (::rename(temporary.c_str(), path_.c_str()) != 0) {
    Error error{Problem(("cannot rename " + temporary + " to " + path_).c_str())};
    ::unlink(temporary.c_str());
    return error;
  }
  // The rename itself lasts only once the folder is on the disk too.
  if (const int dir = ::open(FolderOf(path_).c_str(), O_RDONLY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

Result<std::string> FileSaveStore::SetAside() {
  for (int n = 1; n < 1000; ++n) {
    const std::string candidate = path_ + ".bad" + (n == 1 ? "" : std::to_string(n));
    if (::link(path_.c_str(), candidate.c_str()) == 0) {
      ::unlink(path_.c_str());
      return candidate;
    }
    if (errno == EEXIST) continue;
    // Some file systems have no hard links: fall back to a rename onto a
    // name that is free now.
    struct stat info {};
    if (::lstat(candidate.c_str(), &info) == 0) continue;
    if (::rename(path_.c_str(), candidate.c_str()) == 0) return candidate;
    return Error{Problem(("cannot rename it to " + candidate).c_str())};
  }
  return Error{"every name for a set-aside save is taken"};
}

}  // namespace m3
