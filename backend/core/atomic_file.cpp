/*
 * Writes, reads, removes and sweeps files with POSIX calls, turning failures into errors that name
 * the file. A save fills a temp file beside its target and renames it into place, so a failure
 * before the rename leaves the old content untouched. The temp names follow a fixed pattern, which
 * lets sweep_temp_files recognise leftovers later. lock_folder is separate: the writing functions
 * do not take it, so callers hold it around a read-modify-write sequence.
 */
#include "core/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <random>
#include <utility>

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/file_errors.hpp"

namespace tessaly::core {
namespace {

// ".tessaly-" + 12 hex digits + ".tmp": short, so any name the file system takes can be saved.
constexpr std::string_view kTempPrefix = ".tessaly-";
constexpr std::string_view kTempSuffix = ".tmp";
// is_temp_file_name checks this length, so it has to agree with the width in temp_name's format
// string.
constexpr size_t kTempDigits = 12;

// A function-local static, so the hook exists before its first use whatever the initialisation
// order.
std::function<void()>& before_rename_hook() {
  static std::function<void()> hook;
  return hook;
}

// Owns one descriptor and closes it on every way out, exceptions included; a negative value means
// there is nothing to close.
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

std::string temp_name() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  // The mask keeps 48 bits, which is at most twelve hex digits; smaller numbers are padded with
  // zeros.
  return fmt::format("{}{:012x}{}", kTempPrefix, rng() & 0xffff'ffff'ffffULL, kTempSuffix);
}

bool all_hex(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

/// The permission bits the new file gets: the requested ones, else those of the file it replaces.
mode_t mode_for(const fs::path& target, std::optional<fs::perms> mode) {
  if (mode) return static_cast<mode_t>(*mode);
  struct stat info {};
  // The mask keeps the setuid, setgid and sticky bits along with the ordinary ones. A missing
  // target falls through to 0644.
  if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
  return 0644;
}

/// Fails with the current errno, naming the target, after removing the temp file.
[[noreturn]] void fail_after_temp(const fs::path& temp, const fs::path& target) {
  // Saved first because unlink may overwrite errno.
  const int saved = errno;
  ::unlink(temp.c_str());
  throw file_error(saved, target, FileAction::kSave);
}

}  // namespace

void write_file_atomic(const fs::path& target, std::string_view data,
                       std::optional<fs::perms> mode) {
  const fs::path folder = target.parent_path();
  create_folders(folder);
  const mode_t bits = mode_for(target, mode);
  const fs::path temp = folder / temp_name();
  // O_EXCL makes a name collision fail instead of writing into a file that already exists.
  FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, bits));
  if (fd.get() < 0) throw file_error(errno, target, FileAction::kSave);
  if (::fchmod(fd.get(), bits) != 0) fail_after_temp(temp, target);  // open() honours the umask

  const char* cursor = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t written = ::write(fd.get(), cursor, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail_after_temp(temp, target);
    }
    // A write may take only part of the data, so the loop goes on from where it stopped.
    cursor += written;
    left -= static_cast<size_t>(written);
  }
  // The data has to be on disk before the rename, or a crash could leave the new name pointing at
  // incomplete content.
  if (::fsync(fd.get()) != 0) fail_after_temp(temp, target);
  // Released before closing, so the destructor cannot close the same number again after another
  // thread has been given it. Closing by hand also lets a late write error stop the save.
  if (::close(fd.release()) != 0) fail_after_temp(temp, target);
  if (before_rename_hook()) before_rename_hook()();
  if (::rename(temp.c_str(), target.c_str()) != 0) fail_after_temp(temp, target);
  sync_folder(folder);
}

void append_file(const fs::path& path, std::string_view data) {
  FileDescriptor fd(
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (fd.get() < 0) throw file_error(errno, path, FileAction::kSave);
  while (!data.empty()) {
    ssize_t written = ::write(fd.get(), data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw file_error(errno, path, FileAction::kSave);
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
}

std::optional<std::string> read_file(const fs::path& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer that never comes.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw file_error(errno, path, FileAction::kRead);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throw file_error(errno, path, FileAction::kRead);
  // Checked on the open descriptor, so the answer concerns the very file that will be read.
  if (!S_ISREG(info.st_mode))
    throw bad_request(fmt::format("{} is not a plain file, so it is not read.", path.string()));
  std::string out;
  // The size is only a hint; reading goes on until end of file, so a file that grows meanwhile is
  // still taken in.
  out.reserve(static_cast<size_t>(info.st_size));
  char buffer[1 << 16];
  while (true) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      throw file_error(errno, path, FileAction::kRead);
    }
    if (got == 0) break;
    out.append(buffer, static_cast<size_t>(got));
  }
  return out;
}

bool remove_file(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) {
    if (errno == ENOENT) return false;
    throw file_error(errno, path, FileAction::kRemove);
  }
  sync_folder(path.parent_path());
  return true;
}

void create_folders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw file_error(ec.value(), folder, FileAction::kCreateFolder);
}

void sync_folder(const fs::path& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Best effort: neither a failed open nor a failed fsync is reported.
  if (dir.get() >= 0) ::fsync(dir.get());
}

bool is_temp_file_name(std::string_view name) {
  if (name.starts_with(kTempPrefix) && name.ends_with(kTempSuffix) &&
      name.size() == kTempPrefix.size() + kTempDigits + kTempSuffix.size())
    return all_hex(name.substr(kTempPrefix.size(), kTempDigits));
  // Earlier versions wrote ".<name>.tmp-<16 hex digits>".
  constexpr std::string_view kOldMark = ".tmp-";
  size_t mark = name.rfind(kOldMark);
  // The mark must leave at least one character after the leading dot: ".a.tmp-" and 16 digits has
  // its mark at 2 and a length of 2 + 5 + 16 = 23.
  return name.starts_with('.') && mark != std::string_view::npos && mark > 1 &&
         name.size() == mark + kOldMark.size() + 16 && all_hex(name.substr(mark + kOldMark.size()));
}

void sweep_temp_files(const fs::path& folder, int depth) {
  std::error_code ec;
  bool removed = false;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Tested before is_directory, which would follow the link.
    if (it->is_symlink(ec)) continue;
    if (it->is_directory(ec)) {
      if (depth > 0) sweep_temp_files(it->path(), depth - 1);
    } else if (it->is_regular_file(ec) && is_temp_file_name(it->path().filename().string())) {
      removed |= ::unlink(it->path().c_str()) == 0;
    }
  }
  if (removed) sync_folder(folder);
}

std::unique_lock<std::recursive_mutex> lock_folder(const fs::path& folder) {
  static std::mutex registry_mutex;
  static std::map<std::string, std::unique_ptr<std::recursive_mutex>> registry;
  std::error_code ec;
  // Different spellings of one folder give the same key, and so the same mutex; the path need not
  // exist in full.
  fs::path key = fs::weakly_canonical(folder, ec);
  if (ec) key = folder.lexically_normal();
  std::recursive_mutex* mutex;
  {
    std::lock_guard guard(registry_mutex);
    auto& slot = registry[key.string()];
    if (!slot) slot = std::make_unique<std::recursive_mutex>();
    // Entries are never erased, so the pointer stays valid after the registry is unlocked. Waiting
    // happens outside that lock, so a busy folder does not hold up callers of another.
    mutex = slot.get();
  }
  return std::unique_lock(*mutex);
}

namespace testing {
void set_before_rename_hook(std::function<void()> hook) { before_rename_hook() = std::move(hook); }
}  // namespace testing

}  // namespace tessaly::core
