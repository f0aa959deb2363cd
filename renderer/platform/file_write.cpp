// The atomic whole-file write that every save and export goes through.

#include "file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "types.h"

namespace {

// Links followed before the path counts as a loop (as the system's limit).
constexpr int kMaxLinks = 40;

[[noreturn]] void FailCreate(const std::string& path, int error) { FailCreateFile(path, std::strerror(error)); }

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Why a file of this kind cannot be written as a picture or document.
std::string NotRegularReason(mode_t mode) {
  if (S_ISDIR(mode)) return "It is a folder, not a file.";
  if (S_ISFIFO(mode)) return "It is a FIFO, not a regular file.";
  if (S_ISSOCK(mode)) return "It is a socket, not a regular file.";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "It is a device, not a regular file.";
  return "It is not a regular file.";
}

// The final target and, when it exists, its status.
struct Target {
  std::string path;
  bool exists = false;
  struct stat status {};
};

Target Resolve(const std::string& path) {
  Target t;
  t.path = path;
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(t.path.c_str(), &st) != 0) {
      if (errno == ENOENT) return t;  // a new file (also at the end of a dangling link)
      FailCreate(path, errno);
    }
    if (!S_ISLNK(st.st_mode)) {
      if (!S_ISREG(st.st_mode)) FailCreateFile(path, NotRegularReason(st.st_mode));
      t.exists = true;
      t.status = st;
      return t;
    }
    if (links == kMaxLinks) FailCreate(path, ELOOP);
    std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(t.path.c_str(), buffer.data(), buffer.size());
    if (n < 0) FailCreate(path, errno);
    if (static_cast<std::size_t>(n) >= buffer.size()) FailCreate(path, ENAMETOOLONG);  // changed meanwhile
    const std::string link(buffer.data(), static_cast<std::size_t>(n));
    t.path = link.front() == '/' ? link : FolderOf(t.path) + "/" + link;
  }
}

}  // namespace

void WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) FailCreate(path, ENOENT);
  const Target target = Resolve(path);
  std::string temp = target.path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) FailCreate(path, errno);
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    FailCreate(path, error);
  };
  // mkstemp makes the file private: give it the existing file's permissions
  // (and owner, where allowed) or the usual ones for a new file.
  mode_t mode = 0;
  if (target.exists) {
    mode = target.status.st_mode & 0777;
    if ((target.status.st_uid != ::geteuid() || target.status.st_gid != ::getegid()) &&
        ::fchown(fd, target.status.st_uid, target.status.st_gid) != 0) {
      // Not permitted: the new file belongs to the writer, as any new file would.
    }
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) fail(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    FailCreate(path, error);
  }
  if (::rename(temp.c_str(), target.path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    FailCreate(path, error);
  }
  // The rename itself reaches the disk with the folder; best effort.
  const int folder = ::open(FolderOf(target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

void FailCreateFile(const std::string& path, const std::string& reason) {
  throw EFileError("Cannot create file \"" + path + "\". " + reason);
}
