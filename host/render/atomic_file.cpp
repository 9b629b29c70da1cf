#include "host/render/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

namespace render {

namespace {

// Where the bytes for a name go.
struct Target {
  bool inPlace = true;  // written as fopen(name, "wb") would
  std::string path;     // the file that the temporary one replaces: a link's target
  bool existed = false;
  mode_t mode = 0;  // of the file that existed, for its replacement
};

Target targetOf(const std::string& name) {
  Target t;
  if (name.empty() || name.back() == '/') return t;
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0) {
    // A new file; any other failure is fopen's to report.
    if (errno == ENOENT) {
      t.inPlace = false;
      t.path = name;
    }
    return t;
  }
  std::string path = name;
  if (S_ISLNK(st.st_mode)) {
    char* resolved = ::realpath(name.c_str(), nullptr);
    if (resolved == nullptr) return t;  // a link to nothing, or a loop
    path = resolved;
    std::free(resolved);
    if (::stat(path.c_str(), &st) != 0) return t;
  }
  if (!S_ISREG(st.st_mode)) return t;
  t.inPlace = false;
  t.path = path;
  t.existed = true;
  t.mode = st.st_mode & 07777;
  return t;
}

std::atomic<unsigned> gTemporaries{0};

// Creates a new file beside `t.path`, with the mode of the file it will
// replace. Returns its descriptor and sets `temp` to its name; -1 when the
// folder takes no new file.
int createTemporary(const Target& t, std::string& temp) {
  const std::size_t slash = t.path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : t.path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? t.path : t.path.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string tag =
        std::to_string(::getpid()) + "-" + std::to_string(++gTemporaries) + ".tmp";
    // A name that the tag would make too long gets the tag alone.
    temp = folder + "." + (base.size() + tag.size() + 2 <= NAME_MAX ? base + "." : "") + tag;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (t.existed) (void)::fchmod(fd, t.mode);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// A file of openAtomic still being written.
struct Pending {
  std::string temp;
  Target target;
};

struct Registry {
  std::mutex mutex;
  std::map<std::FILE*, Pending> files;
};

Registry& registry();

// At exit: the temporary files that were neither kept nor dropped (a
// writer closed without closeAtomic, or never closed).
void removeLeftovers() {
  Registry& r = registry();
  std::unique_lock lock(r.mutex, std::try_to_lock);
  if (!lock.owns_lock()) return;
  for (const auto& [file, pending] : r.files) ::unlink(pending.temp.c_str());
  r.files.clear();
}

Registry& registry() {
  // Made before the exit handler is registered, and never destroyed, so
  // that the handler finds it whole.
  static Registry* const r = [] {
    auto* made = new Registry;
    std::atexit(removeLeftovers);
    return made;
  }();
  return *r;
}

// Removes a failed write's file and the file it was to replace.
void removeFailed(const std::string& temp, const Target& t) {
  ::unlink(temp.c_str());
  if (t.existed) ::unlink(t.path.c_str());
}

}  // namespace

std::FILE* openAtomic(const std::string& path) {
  const Target t = targetOf(path);
  std::string temp;
  const int fd = t.inPlace ? -1 : createTemporary(t, temp);
  if (fd < 0) return std::fopen(path.c_str(), "wb");
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int e = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    errno = e;
    return nullptr;
  }
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  // An entry for the same stream is of one closed without closeAtomic: its
  // file is left over.
  const auto [it, added] = r.files.try_emplace(file, Pending{temp, t});
  if (!added) {
    ::unlink(it->second.temp.c_str());
    it->second = Pending{temp, t};
  }
  return file;
}

namespace {

// The file's pending rename, taken out of the registry; nullopt for a file
// written in place.
std::optional<Pending> takePending(std::FILE* file) {
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  const auto it = r.files.find(file);
  if (it == r.files.end()) return std::nullopt;
  Pending pending = std::move(it->second);
  r.files.erase(it);
  return pending;
}

}  // namespace

int closeAtomic(std::FILE* file, Written written) {
  const std::optional<Pending> pending = takePending(file);
  int failed = written == Written::Whole ? 0 : EIO;
  if (std::fflush(file) != 0 && failed == 0) failed = errno;
  if (std::ferror(file) && failed == 0) failed = EIO;
  if (std::fclose(file) != 0 && failed == 0) failed = errno;
  if (!pending) return failed;
  if (failed == 0 && ::rename(pending->temp.c_str(), pending->target.path.c_str()) != 0)
    failed = errno;
  if (failed != 0) removeFailed(pending->temp, pending->target);
  return failed;
}

void dropAtomic(std::FILE* file) {
  const std::optional<Pending> pending = takePending(file);
  std::fclose(file);
  if (pending) ::unlink(pending->temp.c_str());
}

bool writeAtomically(const std::string& path,
                     const std::function<bool(const std::string& name, std::string& error)>& write,
                     std::string& error) {
  const Target t = targetOf(path);
  std::string temp;
  const int fd = t.inPlace ? -1 : createTemporary(t, temp);
  if (fd < 0) return write(path, error);
  ::close(fd);
  if (write(temp, error)) {
    if (::rename(temp.c_str(), t.path.c_str()) == 0) return true;
    error = "cannot write " + path + ": " + std::strerror(errno);
  } else {
    for (std::size_t at = 0; (at = error.find(temp, at)) != std::string::npos; at += path.size())
      error.replace(at, temp.size(), path);
  }
  removeFailed(temp, t);
  return false;
}

}  // namespace render
