#pragma once
#include <string>

namespace tessaly::core {

/// A random version-4 UUID in its canonical text form.
std::string uuid_v4();

/// 32 random bytes as 64 hex digits, from the system's secure source.
std::string random_token();

/// Compares two texts in time that does not depend on where they differ.
bool constant_time_equal(const std::string& a, const std::string& b);

}  // namespace tessaly::core
