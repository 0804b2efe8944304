/*
 * Collects named entries and builds a ZIP from them in memory. add() only stores an entry; bytes()
 * creates a fresh archive over a libzip buffer, adds the entries, closes the archive, which is
 * when the content is compressed and written, and reads the buffer back. The steps it checks throw
 * std::runtime_error on failure.
 */
#include "export/zip_archive.hpp"

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace tessaly::exports {
namespace {

[[noreturn]] void fail(const char* step, zip_error_t* error) {
  std::string message = std::string("building the archive failed at ") + step + ": " +
                        (error ? zip_error_strerror(error) : "unknown error");
  throw std::runtime_error(message);
}

struct SourceDeleter {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};

}  // namespace

void ZipArchive::add(std::string_view name, std::string data, bool stored) {
  entries_.push_back({std::string(name), std::move(data), stored});
}

std::string ZipArchive::bytes() const {
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, SourceDeleter> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) fail("the buffer", &error);
  zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
  if (!archive) fail("opening", &error);
  zip_source_keep(buffer.get());  // the archive lets go of it on close; the bytes are read after

  for (const auto& entry : entries_) {
    // The final 0 leaves the data owned by the entry: libzip reads it in zip_close(), so entries_
    // must not change before then.
    zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
    zip_int64_t index = source ? zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // A source belongs to the archive only once it has been added, so on failure, such as a
      // duplicate name, it is freed here.
      if (source) zip_source_free(source);
      zip_discard(archive);
      fail(entry.name.c_str(), nullptr);
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                             entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  if (zip_close(archive) != 0) {
    // Copied first because the text belongs to the archive, which zip_discard() frees.
    std::string message = zip_strerror(archive);
    zip_discard(archive);
    throw std::runtime_error("building the archive failed on close: " + message);
  }

  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_source_stat(buffer.get(), &stat) != 0 || zip_source_open(buffer.get()) != 0)
    fail("reading back", zip_source_error(buffer.get()));
  std::string out(static_cast<size_t>(stat.size), '\0');
  zip_int64_t read = zip_source_read(buffer.get(), out.data(), stat.size);
  zip_source_close(buffer.get());
  if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) fail("reading back", nullptr);
  return out;
}

}  // namespace tessaly::exports
