#include "advisor/quote_match.hpp"

#include <optional>
#include <string>
#include <vector>

#include "core/text.hpp"

namespace tessaly::advisor {
namespace {

struct Unit {
  char32_t code;
  size_t length;
};

/// The character at byte `i`; a byte that does not start a well-formed character is one unit.
Unit decode(std::string_view s, size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) return {lead, 1};
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1 || i + length > s.size()) return {0xFFFD, 1};
  char32_t code = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
    code = (code << 6) | (next & 0x3F);
  }
  return {code, length};
}

/// White space as the interface's finder counts it (a JavaScript `\s`).
bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool is_dash(char32_t c) { return c == '-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212; }

bool is_invisible(char32_t c) { return c == 0xAD || (c >= 0x200B && c <= 0x200D) || c == 0x2060; }

/// The loose form of a character that models often write differently, if it has one.
std::optional<std::string_view> loose_form(char32_t c) {
  static constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
  if (c >= 'A' && c <= 'Z') return kLower.substr(c - 'A', 1);
  switch (c) {
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032:
      return "'";
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033: case 0xAB: case 0xBB:
      return "\"";
    case 0x2026:
      return "...";
    default:
      return std::nullopt;
  }
}

enum class Level { kWhitespace, kLoose };

/// A text rewritten for comparison, remembering for each byte the source bytes it came from.
struct Folded {
  std::string text;
  std::vector<size_t> start;  // where the source unit of each byte begins
  std::vector<size_t> end;    // where it ends (a whole run, for a run read as one character)

  void put(std::string_view bytes, size_t from, size_t to) {
    text += bytes;
    start.insert(start.end(), bytes.size(), from);
    end.insert(end.end(), bytes.size(), to);
  }
};

/// The end of the run of characters from `i` that `in_run` accepts.
template <typename Pred>
size_t run_end(std::string_view s, size_t i, Pred in_run) {
  while (i < s.size()) {
    const Unit unit = decode(s, i);
    if (!in_run(unit.code)) break;
    i += unit.length;
  }
  return i;
}

Folded fold(std::string_view source, Level level) {
  Folded out;
  out.text.reserve(source.size());
  for (size_t i = 0; i < source.size();) {
    const Unit unit = decode(source, i);
    if (is_space(unit.code)) {
      const size_t end = run_end(source, i, is_space);
      out.put(" ", i, end);
      i = end;
      continue;
    }
    if (level == Level::kLoose) {
      if (is_dash(unit.code)) {
        const size_t end = run_end(source, i, is_dash);
        out.put("-", i, end);
        i = end;
        continue;
      }
      if (is_invisible(unit.code)) {
        i += unit.length;
        continue;
      }
      if (auto loose = loose_form(unit.code)) {
        out.put(*loose, i, i + unit.length);
        i += unit.length;
        continue;
      }
    }
    out.put(source.substr(i, unit.length), i, i + unit.length);
    i += unit.length;
  }
  return out;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool word_byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x80 || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
         b == '_';
}

/// A repaired passage starts and ends at word edges: "he" is never repaired into "She".
bool on_word_edges(const std::string& text, size_t from, size_t to) {
  if (from > 0 && word_byte(text[from - 1]) && word_byte(text[from])) return false;
  if (to < text.size() && word_byte(text[to - 1]) && word_byte(text[to])) return false;
  return true;
}

struct Span {
  size_t from;
  size_t to;
};

/// Up to two passages of the loose text that the loose quote may mean.
std::vector<Span> loose_candidates(const std::string& text, std::string_view quote) {
  constexpr size_t kEnough = 2;
  std::vector<Span> found;
  if (quote.empty()) return found;
  for (size_t at = text.find(quote); at != std::string::npos && found.size() < kEnough;
       at = text.find(quote, at + 1))
    if (on_word_edges(text, at, at + quote.size())) found.push_back({at, at + quote.size()});
  return found;
}

/// The same for a quote cut with "...": its pieces, in order, close together.
std::vector<Span> elided_candidates(const std::string& text, std::string_view quote) {
  constexpr size_t kEnough = 2;
  constexpr size_t kMaxStarts = 4096;
  std::vector<std::string_view> pieces;
  for (size_t pos = 0; pos <= quote.size();) {
    size_t cut = quote.find("...", pos);
    if (cut == std::string_view::npos) cut = quote.size();
    std::string_view piece = trim_blanks(quote.substr(pos, cut - pos));
    while (!piece.empty() && piece.front() == '.') piece = trim_blanks(piece.substr(1));
    if (!piece.empty()) pieces.push_back(piece);
    pos = cut + 3;
  }
  std::vector<Span> found;
  if (pieces.empty()) return found;
  const size_t longest_span = std::max<size_t>(2000, quote.size() * 4);
  size_t starts = 0;
  for (size_t at = text.find(pieces.front());
       at != std::string::npos && found.size() < kEnough && starts++ < kMaxStarts;
       at = text.find(pieces.front(), at + 1)) {
    size_t end = at + pieces.front().size();
    bool complete = true;
    for (size_t k = 1; k < pieces.size() && complete; ++k) {
      size_t next = text.find(pieces[k], end);
      complete = next != std::string::npos;
      if (complete) end = next + pieces[k].size();
    }
    if (!complete) break;  // a later start cannot find what an earlier one missed
    if (end - at <= longest_span && on_word_edges(text, at, end)) found.push_back({at, end});
  }
  return found;
}

QuoteMatch source_span(const Folded& folded, Span span, QuoteFit fit) {
  return {fit, folded.start[span.from], folded.end[span.to - 1]};
}

/// True when `needle`, found at `at`, occurs again later in `haystack`.
bool found_again(std::string_view haystack, std::string_view needle, size_t at) {
  return haystack.find(needle, at + 1) != std::string_view::npos;
}

}  // namespace

QuoteMatch match_quote(std::string_view text, std::string_view quote) {
  quote = core::trim_view(quote);
  if (quote.empty()) return {};
  if (size_t at = text.find(quote); at != std::string_view::npos)
    return found_again(text, quote, at) ? QuoteMatch{QuoteFit::kAmbiguous}
                                        : QuoteMatch{QuoteFit::kExact, at, at + quote.size()};

  const Folded spaced = fold(text, Level::kWhitespace);
  const std::string spaced_quote(trim_blanks(fold(quote, Level::kWhitespace).text));
  if (spaced_quote.empty()) return {};
  if (size_t at = spaced.text.find(spaced_quote); at != std::string::npos)
    return found_again(spaced.text, spaced_quote, at)
               ? QuoteMatch{QuoteFit::kAmbiguous}
               : source_span(spaced, {at, at + spaced_quote.size()}, QuoteFit::kWhitespace);

  const Folded loose = fold(text, Level::kLoose);
  const std::string loose_quote(trim_blanks(fold(quote, Level::kLoose).text));
  std::vector<Span> found = loose_candidates(loose.text, loose_quote);
  // A quote the model wrapped in quotation marks of its own.
  if (found.empty() && loose_quote.size() > 2 && loose_quote.front() == loose_quote.back() &&
      (loose_quote.front() == '"' || loose_quote.front() == '\''))
    found = loose_candidates(loose.text,
                             trim_blanks(std::string_view(loose_quote).substr(1, loose_quote.size() - 2)));
  QuoteFit fit = QuoteFit::kRepaired;
  if (found.empty() && loose_quote.find("...") != std::string::npos) {
    found = elided_candidates(loose.text, loose_quote);
    fit = QuoteFit::kElided;
  }
  if (found.size() == 1) return source_span(loose, found.front(), fit);
  return {found.empty() ? QuoteFit::kMissing : QuoteFit::kAmbiguous, 0, 0};
}

}  // namespace tessaly::advisor
