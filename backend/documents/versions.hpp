#pragma once
// A document's version: a hash of its bytes on disk, so an interface that read a file can say
// which text its save is based on, and the service can tell whether someone else wrote it since.
#include <string>
#include <string_view>

namespace tessaly::documents {

/// The version of a text: 32 hexadecimal digits of its 128-bit XXH3 hash.
std::string content_version(std::string_view bytes);

}  // namespace tessaly::documents
