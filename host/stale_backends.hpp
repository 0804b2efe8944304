// Ending backend processes left over from earlier runs (this user's only).
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace tessaly::host {

inline constexpr std::string_view backend_name = "tessaly-backend";

/// Processes under `proc_root` (normally /proc) whose real user is `uid` and whose executable's
/// file name is `exe_name` (also when that file was replaced or deleted since it started).
/// `self` is never listed.
std::vector<pid_t> find_processes(const std::filesystem::path& proc_root, uid_t uid, pid_t self,
                                  std::string_view exe_name);

/// `killStaleBackends`: sends SIGKILL to every tessaly-backend of this user and waits until they
/// are gone; returns how many there were. Reads /proc directly; runs no command. Failures are
/// ignored: there is nothing to do.
size_t kill_stale_backends();

}  // namespace tessaly::host
