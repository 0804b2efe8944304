#include "core/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <utility>

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/log.hpp"

namespace tessaly::core {
namespace {

std::function<void()>& before_rename_hook() {
  static std::function<void()> hook;
  return hook;
}

[[noreturn]] void fail(const fs::path& path, std::string_view step) {
  log_error("{} {} failed: {}", step, path.string(), std::strerror(errno));
  throw ApiError(500, "Could not write a file to disk.");
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

void fsync_folder(const fs::path& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

std::string temp_suffix() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  return fmt::format("{:016x}", rng());
}

}  // namespace

void write_file_atomic(const fs::path& target, std::string_view data, fs::perms mode) {
  const fs::path folder = target.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    errno = ec.value();
    fail(folder, "creating folder");
  }
  const fs::path temp = folder / fmt::format(".{}.tmp-{}", target.filename().string(), temp_suffix());
  FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           static_cast<mode_t>(mode)));
  if (fd.get() < 0) fail(temp, "creating");
  ::fchmod(fd.get(), static_cast<mode_t>(mode));  // open() honours the umask; the mode must hold

  const char* cursor = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t written = ::write(fd.get(), cursor, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      ::unlink(temp.c_str());
      errno = saved;
      fail(temp, "writing");
    }
    cursor += written;
    left -= static_cast<size_t>(written);
  }
  if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0) {
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    fail(temp, "flushing");
  }
  if (before_rename_hook()) before_rename_hook()();
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    fail(target, "replacing");
  }
  fsync_folder(folder);
}

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;
    log_error("reading {} failed: {}", path.string(), std::strerror(errno));
    throw ApiError(500, "Could not read a file from disk.");
  }
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

bool remove_file(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) {
    if (errno == ENOENT) return false;
    fail(path, "removing");
  }
  fsync_folder(path.parent_path());
  return true;
}

std::unique_lock<std::recursive_mutex> lock_folder(const fs::path& folder) {
  static std::mutex registry_mutex;
  static std::map<std::string, std::unique_ptr<std::recursive_mutex>> registry;
  std::error_code ec;
  fs::path key = fs::weakly_canonical(folder, ec);
  if (ec) key = folder.lexically_normal();
  std::recursive_mutex* mutex;
  {
    std::lock_guard guard(registry_mutex);
    auto& slot = registry[key.string()];
    if (!slot) slot = std::make_unique<std::recursive_mutex>();
    mutex = slot.get();
  }
  return std::unique_lock(*mutex);
}

namespace testing {
void set_before_rename_hook(std::function<void()> hook) { before_rename_hook() = std::move(hook); }
}  // namespace testing

}  // namespace tessaly::core
