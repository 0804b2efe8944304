#include "help/guide_index.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <stdexcept>

#include <fmt/core.h>
#include <sqlite3.h>

#include "core/log.hpp"
#include "core/text.hpp"
#include "help/guide_texts.hpp"

namespace tessaly::help {
namespace {

// The title column's weight in BM25 (the body's is 1): a word in a title says more about a
// section than the same word in its body.
constexpr std::string_view kCreate =
    "CREATE VIRTUAL TABLE guide USING fts5(title, body, "
    "tokenize = 'porter unicode61 remove_diacritics 2')";
constexpr std::string_view kInsert = "INSERT INTO guide(rowid, title, body) VALUES (?, ?, ?)";
constexpr std::string_view kMatch =
    "SELECT rowid, bm25(guide, 3.0, 1.0) FROM guide WHERE guide MATCH ?";

/// FTS5's BM25 gives a word found in half the sections or more no weight at all (its idf is
/// clamped near zero), so the guide's own everyday words ("chapter") would count for nothing.
/// This factor turns its idf into the form that stays positive, ln(1 + (N − n + ½) / (n + ½)).
double idf_correction(size_t sections, size_t hits) {
  const double n = static_cast<double>(sections);
  const double df = static_cast<double>(hits);
  const double ratio = (n - df + 0.5) / (df + 0.5);
  const double fts5 = std::log(ratio) > 0 ? std::log(ratio) : 1e-6;
  return std::log(1.0 + ratio) / fts5;
}

/// A word as an FTS5 phrase: quoted, so that no word of a question reads as an operator.
std::string phrase(std::string_view word) {
  std::string out = "\"";
  for (char c : word) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

/// The text after a heading marker ("## Formats" → "Formats"), or nullopt when `line` is not a
/// heading of exactly that level.
std::optional<std::string_view> heading_text(std::string_view line, std::string_view marker) {
  if (!line.starts_with(marker)) return std::nullopt;
  return core::trim_view(line.substr(marker.size()));
}

}  // namespace

std::string GuideSection::title() const { return heading.empty() ? page : page + " › " + heading; }

std::vector<GuideSection> split_guide_page(std::string_view markdown,
                                           std::string_view fallback_title) {
  std::string page(fallback_title);
  std::vector<GuideSection> out;
  GuideSection current;
  bool in_fence = false;
  bool titled = false;
  auto finish = [&] {
    current.text = core::trimmed(current.text);
    if (!current.text.empty()) out.push_back(std::move(current));
    current = GuideSection{};
  };

  size_t pos = 0;
  while (pos <= markdown.size()) {
    size_t end = markdown.find('\n', pos);
    if (end == std::string_view::npos) end = markdown.size();
    std::string_view line = markdown.substr(pos, end - pos);
    if (line.ends_with('\r')) line.remove_suffix(1);
    pos = end + 1;

    if (line.starts_with("```") || line.starts_with("~~~")) in_fence = !in_fence;
    if (!in_fence) {
      if (auto title = heading_text(line, "# "); title && !titled) {
        page = std::string(*title);
        titled = true;
        continue;
      }
      if (auto heading = heading_text(line, "## ")) {
        finish();
        current.heading = std::string(*heading);
        continue;
      }
    }
    current.text.append(line).push_back('\n');
  }
  finish();
  for (auto& section : out) section.page = page;
  return out;
}

/// One in-memory database holding the guide, and the ranking query made once.
struct GuideIndex::Database {
  sqlite3* db = nullptr;
  sqlite3_stmt* match = nullptr;

  Database() {
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) fail("open");
    run(kCreate);
    run("BEGIN");
  }
  ~Database() {
    sqlite3_finalize(match);
    sqlite3_close(db);
  }

  [[noreturn]] void fail(std::string_view what) const {
    throw std::runtime_error(fmt::format("guide index: {}: {}", what, sqlite3_errmsg(db)));
  }
  void run(std::string_view sql) const {
    if (sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      fail(sql);
  }
  sqlite3_stmt* prepare(std::string_view sql) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) !=
        SQLITE_OK)
      fail(sql);
    return statement;
  }
  void insert(sqlite3_stmt* statement, size_t row, const std::string& title,
              const std::string& body) const {
    sqlite3_reset(statement);
    sqlite3_bind_int64(statement, 1, static_cast<sqlite3_int64>(row));
    sqlite3_bind_text(statement, 2, title.data(), static_cast<int>(title.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement, 3, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
    if (sqlite3_step(statement) != SQLITE_DONE) fail("insert");
  }
};

GuideIndex::GuideIndex(std::vector<GuideSection> sections)
    : sections_(std::move(sections)), db_(std::make_unique<Database>()) {
  sqlite3_stmt* insert = db_->prepare(kInsert);
  for (size_t i = 0; i < sections_.size(); ++i)
    db_->insert(insert, i + 1, sections_[i].title(), sections_[i].text);
  sqlite3_finalize(insert);
  db_->run("COMMIT");
  db_->match = db_->prepare(kMatch);
}

GuideIndex::~GuideIndex() = default;

std::vector<GuideMatch> GuideIndex::rank(const QueryTerms& query) const {
  std::vector<double> scores(sections_.size(), 0.0);
  std::vector<double> matched(sections_.size(), 0.0);  // the weight of the words each contains
  double asked = 0;  // the weight of the words the guide contains at all
  {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* match = db_->match;
    for (const auto& [word, weight] : query) {
      if (weight <= 0) continue;
      const std::string text = phrase(word);
      sqlite3_reset(match);
      sqlite3_bind_text(match, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      std::vector<std::pair<size_t, double>> hits;  // section, score (FTS5's bm25 negated)
      int step;
      while ((step = sqlite3_step(match)) == SQLITE_ROW) {
        const auto row = sqlite3_column_int64(match, 0);
        if (row >= 1 && static_cast<size_t>(row) <= scores.size())
          hits.emplace_back(static_cast<size_t>(row) - 1, -sqlite3_column_double(match, 1));
      }
      if (step != SQLITE_DONE)
        core::log_error("guide index: a word was not searched: {}", sqlite3_errmsg(db_->db));
      const double scale = idf_correction(sections_.size(), hits.size());
      for (const auto& [section, score] : hits) {
        // BM25 is additive over words.
        scores[section] += weight * score * scale;
        matched[section] += weight;
      }
      if (!hits.empty()) asked += weight;
    }
    sqlite3_reset(match);
  }
  std::vector<GuideMatch> out;
  for (size_t i = 0; i < scores.size(); ++i) {
    // A section that answers more of the question's words comes first: a short section that
    // shares one word with it says less than a longer one that shares them all. Words the guide
    // never uses take nothing from anyone.
    if (scores[i] > 0) out.push_back({i, scores[i] * matched[i] / asked});
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const GuideMatch& a, const GuideMatch& b) { return a.score > b.score; });
  return out;
}

const GuideIndex& builtin_guide() {
  static const GuideIndex index = [] {
    std::vector<GuideSection> sections;
    for (const auto& page : guide::kTexts) {
      auto parts = split_guide_page(page.text, page.name);
      std::move(parts.begin(), parts.end(), std::back_inserter(sections));
    }
    return GuideIndex(std::move(sections));
  }();
  return index;
}

}  // namespace tessaly::help
