#include "platform/files/FileSaveStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/files/RegularFile.h"

namespace m3 {

namespace {

std::string Problem(const std::string& what) { return what + " (" + std::strerror(errno) + ")"; }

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

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file that only this writer uses: the process and a count within it tell
// writers apart, and O_EXCL makes sure of it.
int CreateTemporary(const std::string& target, std::string& name) {
  static std::atomic<unsigned> count{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Temporary files of writers that died mid-save. Called under the lock,
// while no other writer of ours has one open.
void RemoveStaleTemporaries(const std::string& target) {
  const std::string folder = FolderOf(target), prefix = NameOf(target) + ".tmp-";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir))
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
      ::unlink((folder + "/" + entry->d_name).c_str());
  ::closedir(dir);
}

// The advisory lock that copies of the game saving to one file take in turn.
class SaveLock {
 public:
  // Waits up to `patience` seconds for the lock. A file system that has no
  // locks at all is not waited on: the save goes ahead without one.
  Result<> Take(const std::string& target, double patience) {
    const std::string name = target + ".lock";
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd_ < 0) return Error{Problem("cannot open " + name)};
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return Error{name + " is not a regular file"};
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno == ENOLCK || errno == EINVAL || errno == ENOSYS) return {};
      if (errno != EWOULDBLOCK) return Error{Problem("cannot lock " + name)};
      if (std::chrono::steady_clock::now() >= until)
        return Error{"another copy of the game has held " + name + " for " + std::to_string(static_cast<int>(patience)) +
                     " s"};
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    held_ = true;
    return {};
  }
  bool held() const { return held_; }
  ~SaveLock() {
    if (fd_ >= 0) ::close(fd_);  // Lets the lock go.
  }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace

Result<std::string> FileSaveStore::Target() const {
  struct stat info {};
  if (::lstat(path_.c_str(), &info) != 0) {
    if (errno == ENOENT) return path_;
    return Error{Problem("it cannot be looked at")};
  }
  if (S_ISLNK(info.st_mode)) {
    char real[PATH_MAX];
    if (::realpath(path_.c_str(), real)) {
      if (auto problem = NotARegularFile(real)) return Error{*problem};
      return std::string(real);
    }
    // A link to a file not there yet (or set aside): the save is made where
    // the link leads.
    char link[PATH_MAX];
    const ssize_t n = ::readlink(path_.c_str(), link, sizeof link - 1);
    if (n <= 0) return Error{Problem("it is a symbolic link that cannot be read")};
    std::string to(link, static_cast<size_t>(n));
    if (to.front() != '/') to = FolderOf(path_) + "/" + to;
    if (::lstat(to.c_str(), &info) == 0 || errno != ENOENT) return Error{"it is a symbolic link that leads nowhere"};
    return to;
  }
  if (auto problem = NotARegularFile(path_)) return Error{*problem};
  return path_;
}

Result<> FileSaveStore::Check() const {
  const Result<std::string> target = Target();
  if (!target) return Error{target.error()};
  return {};
}

Result<std::optional<std::string>> FileSaveStore::Read() {
  const Result<std::string> target = Target();
  if (!target) return Error{target.error()};
  if (::access(target->c_str(), F_OK) != 0 && errno == ENOENT) return std::optional<std::string>();
  Result<std::string> text = ReadRegularFile(*target, FileKind::Save);
  if (!text) return Error{text.error()};
  return std::optional<std::string>(*std::move(text));
}

Result<> FileSaveStore::Write(const std::string& text) {
  const Result<std::string> target = Target();
  if (!target) return Error{target.error()};
  return WriteTo(*target, text);
}

Result<> FileSaveStore::WriteTo(const std::string& target, const std::string& text) {
  std::string temporary;
  const int fd = CreateTemporary(target, temporary);
  if (fd < 0) return Error{Problem("cannot create " + temporary)};
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  const int savedErrno = errno;
  if (::close(fd) != 0 || !written) {
    errno = written ? errno : savedErrno;
    Error error{Problem("cannot write " + temporary)};
    ::unlink(temporary.c_str());
    return error;
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    Error error{Problem("cannot rename " + temporary + " to " + target)};
    ::unlink(temporary.c_str());
    return error;
  }
  // The rename itself lasts only once the folder is on the disk too.
  if (const int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

Result<> FileSaveStore::Update(const std::function<std::optional<std::string>(const Kept& kept)>& change) {
  const Result<std::string> target = Target();
  if (!target) return Error{target.error()};
  SaveLock lock;
  if (const Result<> taken = lock.Take(*target, kLockPatience); !taken) return taken;
  if (lock.held()) RemoveStaleTemporaries(*target);
  const std::optional<std::string> text = change(Read());
  if (!text) return {};
  return WriteTo(*target, *text);
}

Result<std::string> FileSaveStore::SetAside() {
  const Result<std::string> target = Target();
  if (!target) return Error{target.error()};
  const std::string& file = *target;
  for (int n = 1; n < 1000; ++n) {
    const std::string candidate = file + ".bad" + (n == 1 ? "" : std::to_string(n));
    if (::link(file.c_str(), candidate.c_str()) == 0) {
      ::unlink(file.c_str());
      return candidate;
    }
    if (errno == EEXIST) continue;
    // Some file systems have no hard links: fall back to a rename onto a
    // name that is free now.
    struct stat info {};
    if (::lstat(candidate.c_str(), &info) == 0) continue;
    if (::rename(file.c_str(), candidate.c_str()) == 0) return candidate;
    return Error{Problem("cannot rename it to " + candidate)};
  }
  return Error{"every name for a set-aside save is taken"};
}

}  // namespace m3
