/*
 * Keeps earlier versions of chapters and notes inside the project. Each text is stored once under
 * its version in an objects folder, and each document has an index of JSON lines that name those
 * versions. A save adds the object and then the index line; deleting a document moves its index to
 * a trash folder while the objects stay. From time to time a save also starts a tidy, which thins
 * old entries, drops expired trash, enforces the size limit and removes objects that no index
 * names. The functions that record versions log their failures instead of throwing, so a save does
 * not fail because of its history.
 */
#include "documents/history.hpp"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include <fmt/chrono.h>
#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"
#include "documents/storage.hpp"
#include "documents/versions.hpp"
#include "documents/word_count.hpp"

namespace tessaly::documents {
namespace {

using core::json;
using core::TimePoint;
using namespace std::chrono_literals;

constexpr auto kTrashKeep = 24h * 30;
constexpr auto kBetweenTidies = 1h;

const char* kind_name(DocKind kind) { return kind == DocKind::kChapter ? "chapter" : "note"; }

fs::path history_folder(const fs::path& root, std::string_view sub) {
  return core::project_folder(root, fs::path(".tessaly") / "history" / sub);
}

fs::path object_path(const fs::path& root, std::string_view version) {
  return core::confine_in(root, ".tessaly/history/objects", version);
}

fs::path index_path(const fs::path& root, DocKind kind, std::string_view filename) {
  return core::confine_in(root, fs::path(".tessaly") / "history" / kind_name(kind),
                          std::string(filename) + ".jsonl");
}

long long unix_seconds(TimePoint time) {
  return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

// Joins the UTC time, to the second, with the first twelve characters of the version. Two
// different texts saved within one second therefore still get different ids, as long as those
// characters differ.
std::string entry_id(TimePoint time, std::string_view version) {
  return fmt::format("{:%Y%m%dT%H%M%S}-{}", fmt::gmtime(std::chrono::system_clock::to_time_t(time)),
                     version.substr(0, 12));
}

/// One line of an index: an entry, or (first in a trash index) when the document was deleted.
struct IndexLine {
  std::optional<HistoryEntry> entry;
  std::optional<TimePoint> deleted_at;
};

// Returns an entry, a deletion time or neither, and does not throw on malformed JSON. Callers skip
// a line that gives neither, so one damaged line does not cost the rest of the index.
IndexLine parse_line(std::string_view line) {
  IndexLine out;
  json item;
  try {
    item = core::parse_json(line);
  } catch (const std::exception&) {
    return out;  // a line a crash cut short
  }
  if (!item.is_object()) return out;
  if (auto deleted = item.find("deleted_at");
      deleted != item.end() && deleted->is_number_integer()) {
    out.deleted_at = TimePoint(std::chrono::seconds(deleted->get<long long>()));
    return out;
  }
  auto id = item.find("id");
  auto at = item.find("saved_at");
  auto version = item.find("version");
  // Without an id, a time and a version an entry cannot be listed or read back, so the line is
  // dropped. The word and byte counts are optional and keep their defaults when absent or
  // negative.
  if (id == item.end() || !id->is_string() || at == item.end() || !at->is_number_integer() ||
      version == item.end() || !version->is_string())
    return out;
  HistoryEntry entry;
  entry.id = id->get<std::string>();
  entry.saved_at = TimePoint(std::chrono::seconds(at->get<long long>()));
  entry.version = version->get<std::string>();
  if (auto words = item.find("words"); words != item.end() && words->is_number_unsigned())
    entry.words = words->get<size_t>();
  if (auto bytes = item.find("bytes"); bytes != item.end() && bytes->is_number_unsigned())
    entry.bytes = bytes->get<std::uintmax_t>();
  out.entry = std::move(entry);
  return out;
}

// dump() without an indent writes no line breaks and escapes those inside strings, so an entry
// fills exactly one line, as the line-based readers expect.
std::string entry_line(const HistoryEntry& entry) {
  return json{{"id", entry.id},
              {"saved_at", unix_seconds(entry.saved_at)},
              {"words", entry.words},
              {"version", entry.version},
              {"bytes", entry.bytes}}
             .dump() +
         "\n";
}

struct Index {
  std::vector<HistoryEntry> entries;  // newest first
  std::optional<TimePoint> deleted_at;
};

/// An index is JSON lines, oldest first, so a save only appends one line.
Index load_index(const fs::path& path) {
  Index index;
  auto text = core::read_file(path);
  // A document without an index simply has no history yet, which is not an error.
  if (!text) return index;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    IndexLine line = parse_line(rest.substr(0, end));
    if (line.entry) index.entries.push_back(std::move(*line.entry));
    if (line.deleted_at) index.deleted_at = line.deleted_at;
    // The last line may lack its line break; the rest then becomes empty and the loop ends.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  // The file runs from oldest to newest, while the rest of the code expects the newest entry in
  // front.
  std::reverse(index.entries.begin(), index.entries.end());
  return index;
}

void store_index(const fs::path& path, const Index& index) {
  // An index with no entries is removed rather than written empty. This is also how expired trash
  // disappears: tidy_history clears its entries and stores it.
  if (index.entries.empty()) {
    core::remove_file(path);
    return;
  }
  std::string text;
  if (index.deleted_at) text += json{{"deleted_at", unix_seconds(*index.deleted_at)}}.dump() + "\n";
  // Walking backwards restores the file's order of oldest first, which load_index reverses and
  // append_entry adds to.
  for (auto it = index.entries.rbegin(); it != index.entries.rend(); ++it) text += entry_line(*it);
  core::write_file_atomic(path, text);
}

/// The last entry an index file holds, read from its end (past a line a crash cut short).
std::optional<HistoryEntry> last_entry(std::string_view text) {
  while (!text.empty()) {
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    const size_t start = text.rfind('\n');
    const std::string_view line = start == std::string_view::npos ? text : text.substr(start + 1);
    if (auto entry = parse_line(line).entry) return entry;
    // The line held no entry, so it is cut off and the search goes on with the line before it. In
    // the usual case only one line is parsed, however long the index is.
    text.remove_suffix(line.size());
  }
  return std::nullopt;
}

/// Adds one line to an index. History is a convenience beside the saved file, so it is not
/// fsynced: a crash may lose the newest entry, never the document or an older entry.
void append_entry(const fs::path& path, const HistoryEntry& entry) {
  auto text = core::read_file(path);
  if (text) {
    // Saving the same text twice in a row adds nothing. Only the newest entry is compared, so
    // going from text A to B and back to A gives three entries.
    if (auto last = last_entry(*text); last && last->version == entry.version) return;
  }
  // A line that was cut short has no line break at its end. Starting with one keeps the new entry
  // from being joined to the fragment and becoming unreadable with it.
  const bool after_torn_line = text && !text->empty() && text->back() != '\n';
  const std::string line = (after_torn_line ? "\n" : "") + entry_line(entry);
  core::create_folders(path.parent_path());
  core::append_file(path, line);
}

/// Puts the text into objects/ under its version, as bytes of its own: a link to the document
/// would change with it when another program writes the file in place.
void store_object(const fs::path& root, std::string_view content, std::string_view version) {
  // The object's name is the version of its text, so equal texts share one object, even across
  // documents.
  const fs::path object = object_path(root, version);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(object, ec))) return;  // the same text is kept already
  core::create_folders(object.parent_path());
  core::write_file_atomic(object, content);
}

/// Tidying walks every index and object, so it runs at the first save of a project in a session
/// and then at most hourly.
bool tidy_due(const fs::path& root, TimePoint now) {
  static std::mutex mutex;
  static std::map<std::string, TimePoint> last_tidy;
  std::lock_guard guard(mutex);
  auto [slot, first] = last_tidy.try_emplace(root.string(), now);
  // The first call for a project inserts its slot and is due at once; later calls wait until an
  // hour has passed.
  if (!first && now - slot->second < kBetweenTidies) return false;
  // The time is set before the tidy runs, so one that fails is not tried again at the very next
  // save.
  slot->second = now;
  return true;
}

void keep_version(const fs::path& root, DocKind kind, std::string_view filename,
                  std::string_view content, std::string_view version) {
  // The object is stored before the index names it. A crash in between leaves an unused object,
  // which the next tidy removes, rather than an entry without a text.
  store_object(root, content, version);
  const TimePoint now = core::now();
  append_entry(index_path(root, kind, filename), {entry_id(now, version), now, count_words(content),
                                                  std::string(version), content.size()});
  // Tidying has to follow the append: by then an index names the new object, so it is not swept
  // away as unused.
  if (tidy_due(root, now)) tidy_history(root);
}

struct IndexFile {
  fs::path path;
  Index index;
  // Set when the index in memory differs from its file, so that tidy_history rewrites only those
  // files.
  bool changed = false;
};

std::vector<IndexFile> all_indexes(const fs::path& root) {
  std::vector<IndexFile> out;
  for (const char* sub : {"chapter", "note", "trash"}) {
    std::error_code ec;
    for (fs::directory_iterator it(history_folder(root, sub), ec), end; !ec && it != end;
         it.increment(ec)) {
      if (!it->is_regular_file(ec) || it->is_symlink(ec) || it->path().extension() != ".jsonl")
        continue;
      IndexFile file{it->path(), load_index(it->path()), false};
      // A trash index that does not say when its document was deleted counts from now on.
      if (std::string_view(sub) == "trash" && !file.index.deleted_at) {
        file.index.deleted_at = core::now();
        // Marks the index so that tidy_history writes the time down and the trash period starts to
        // run. history_usage reads the indexes too but stores nothing.
        file.changed = true;
      }
      out.push_back(std::move(file));
    }
  }
  return out;
}

std::uintmax_t object_size(const fs::path& root, std::string_view version) {
  std::error_code ec;
  auto size = fs::file_size(object_path(root, version), ec);
  // An object that is missing counts as zero bytes, so it does not stop the sums of its callers.
  return ec ? 0 : size;
}

}  // namespace

DocKind doc_kind_from(std::string_view text) {
  if (text == "chapter") return DocKind::kChapter;
  if (text == "note") return DocKind::kNote;
  throw core::bad_request("The kind must be 'chapter' or 'note'.");
}

// Thins by age: everything from the last day stays, then one version per hour up to a week, one
// per day up to 30 days and one per seven days beyond that. The list must come newest first,
// because the first entry met in a bucket wins.
std::vector<HistoryEntry> thinned(std::vector<HistoryEntry> newest_first, TimePoint now) {
  std::vector<HistoryEntry> kept;
  std::set<std::pair<int, long long>> buckets;
  for (auto& entry : newest_first) {
    const auto age = now - entry.saved_at;
    const long long seconds = unix_seconds(entry.saved_at);
    // The first number names the age range, so an hour and a day with the same count do not
    // collide. The second counts fixed blocks since the epoch, not distance from now: saves at
    // 7200 and 10700 seconds both fall in hour 2, and one at 10800 in hour 3. Entries of the same
    // range thus stay in the same block from one tidy to the next.
    std::pair<int, long long> bucket;
    // A time in the future, after the clock was set back, gives a negative age and is kept here as
    // well.
    if (age < 24h) {
      kept.push_back(std::move(entry));
      continue;
    } else if (age < 24h * 7) {
      bucket = {1, seconds / 3600};
    } else if (age < 24h * 30) {
      bucket = {2, seconds / 86400};
    } else {
      bucket = {3, seconds / (86400 * 7)};
    }
    // Newest first, so the first entry seen in a bucket is the one it keeps.
    if (buckets.insert(bucket).second) kept.push_back(std::move(entry));
  }
  return kept;
}

void keep_replaced_version(const fs::path& root, DocKind kind, std::string_view filename,
                           const fs::path& path, std::string_view content,
                           std::string_view version) {
  try {
    keep_version(root, kind, filename, content, version);
  } catch (const std::exception& error) {
    core::log_error("history: could not keep the version of {} replaced by a save: {}",
                    path.string(), error.what());
  }
}

void keep_deleted_document(const fs::path& root, DocKind kind, std::string_view filename,
                           const fs::path& path, std::string_view content,
                           std::string_view version) {
  try {
    // Makes sure that the final text is in the index before it moves, even if another program
    // wrote it and no save recorded it.
    keep_version(root, kind, filename, content, version);
    const fs::path live = index_path(root, kind, filename);
    Index index = load_index(live);
    if (index.entries.empty()) return;
    index.deleted_at = core::now();
    // The deletion time is part of the name, so a chapter that is created again under its old name
    // and deleted later gets a trash index of its own.
    const fs::path trash = core::confine_in(
        root, ".tessaly/history/trash",
        fmt::format("{}-{}-{}.jsonl", kind_name(kind), unix_seconds(*index.deleted_at), filename));
    store_index(trash, index);
    // The live index goes only after the trash copy is written, so a crash in between leaves two
    // copies rather than none. A new document with this name then starts with an empty history.
    core::remove_file(live);
  } catch (const std::exception& error) {
    core::log_error("history: could not keep the history of deleted {}: {}", path.string(),
                    error.what());
  }
}

void keep_saved_version(const fs::path& root, DocKind kind, std::string_view filename,
                        std::string_view content, std::string_view version) {
  try {
    keep_version(root, kind, filename, content, version);
  } catch (const std::exception& error) {
    core::log_error("history: could not keep the saved version of {}: {}", filename,
                    error.what());
  }
}

std::vector<HistoryEntry> list_history(const fs::path& root, DocKind kind,
                                       std::string_view filename) {
  std::vector<HistoryEntry> entries = load_index(index_path(root, kind, filename)).entries;
  // The newest saved version while the file still holds it is the text in the editor, not an
  // earlier version; once another program changes the file it is offered like any other.
  if (!entries.empty()) {
    const fs::path file =
        kind == DocKind::kChapter ? chapter_path(root, filename) : note_path(root, filename);
    auto current = core::read_file(file);
    // Only the newest entry is compared. An older entry that happens to hold the same text stays
    // in the list.
    if (current && content_version(*current) == entries.front().version)
      entries.erase(entries.begin());
  }
  return entries;
}

std::string read_history_version(const fs::path& root, DocKind kind, std::string_view filename,
                                 std::string_view id) {
  for (const auto& entry : load_index(index_path(root, kind, filename)).entries) {
    if (entry.id != id) continue;
    // A text changed in place since it was kept (by another program) is no longer that version.
    auto text = core::read_file(object_path(root, entry.version));
    if (text && content_version(*text) == entry.version) return *text;
    // Ends the search, so an object that is missing or altered gives the same error as an unknown
    // id.
    break;
  }
  throw core::not_found("That version is no longer kept.");
}

HistoryUsage history_usage(const fs::path& root) {
  HistoryUsage usage{0, kHistoryLimitBytes, 0};
  // A set, because entries can share an object: three entries with two different texts count as
  // three versions but take the space of two.
  std::set<std::string> versions;
  for (const auto& file : all_indexes(root)) {
    usage.versions += file.index.entries.size();
    for (const auto& entry : file.index.entries) versions.insert(entry.version);
  }
  for (const auto& version : versions) usage.bytes += object_size(root, version);
  return usage;
}

void tidy_history(const fs::path& root, std::uintmax_t limit_bytes) {
  // Covers everything from loading the indexes to rewriting them; an entry appended in between
  // would be lost. A save or deletion that starts the tidy already holds this lock, so it has to
  // allow nesting.
  auto lock = core::lock_folder(root);
  const TimePoint now = core::now();
  auto indexes = all_indexes(root);
  for (auto& file : indexes) {
    auto& entries = file.index.entries;
    const size_t before = entries.size();
    // Emptying the list is enough to expire a deleted document: its index file goes when it is
    // stored, and its objects go in the sweep at the end unless another entry uses them.
    if (file.index.deleted_at && now - *file.index.deleted_at > kTrashKeep) entries.clear();
    entries = thinned(std::move(entries), now);
    // Comparing sizes is enough because thinning only removes entries. A mark already set by
    // all_indexes is kept.
    file.changed = file.changed || entries.size() != before;
  }

  // Beyond the size bound the oldest versions go first, whichever document they belong to.
  std::map<std::string, size_t> uses;
  // The space the remaining entries take, with each object counted at its first use. Two entries
  // that share a 10 KB text add 10 KB once and leave its use count at 2.
  std::uintmax_t total = 0;
  for (const auto& file : indexes)
    for (const auto& entry : file.index.entries)
      if (uses[entry.version]++ == 0) total += object_size(root, entry.version);
  // Each round drops the single oldest entry of the project. The last entry of an index sits at
  // its back, so comparing those is enough to find it. A document can lose its only version this
  // way.
  while (total > limit_bytes) {
    IndexFile* oldest_in = nullptr;
    for (auto& file : indexes)
      if (!file.index.entries.empty() &&
          (!oldest_in ||
           file.index.entries.back().saved_at < oldest_in->index.entries.back().saved_at))
        oldest_in = &file;
    if (!oldest_in) break;
    // Copied, because pop_back destroys the entry it comes from.
    const std::string version = oldest_in->index.entries.back().version;
    oldest_in->index.entries.pop_back();
    oldest_in->changed = true;
    // Space is freed only when the last entry that uses a text is gone, so several rounds may pass
    // before the total shrinks.
    if (--uses[version] == 0) {
      total -= object_size(root, version);
      uses.erase(version);
    }
  }

  // Indexes are written before objects are removed. A crash in between leaves unused objects for
  // the next tidy, not entries whose text is gone.
  for (auto& file : indexes)
    if (file.changed) store_index(file.path, file.index);
  std::error_code ec;
  for (fs::directory_iterator it(history_folder(root, "objects"), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Versions with no uses left were erased from the map, so whatever it does not contain is
    // unused. Temporary files are spared because an atomic write may still be about to rename one
    // into place.
    if (!uses.contains(name) && !core::is_temp_file_name(name)) core::remove_file(it->path());
  }
}

}  // namespace tessaly::documents
