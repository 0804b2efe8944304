// JSON text in and out at memory speed must read and write exactly what the JSON library does.
#include <gtest/gtest.h>

#include <random>

#include "core/json_text.hpp"

namespace tessaly::core {
namespace {

using nlohmann::json;

std::string library_dump(const json& value) {
  // -1 means no indentation and false leaves non-ASCII characters as UTF-8. The replace handler
  // writes U+FFFD for invalid bytes where the default would throw, so broken texts can be compared
  // as well.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

TEST(JsonText, WritesWhatTheLibraryWrites) {
  // Compared byte for byte, which covers details such as member order: the library sorts keys, so
  // the last case must begin with "a" although "z" was given first. The NUL is added as a
  // std::string because a literal would end there, and of the two bytes after it \x1f is escaped
  // while \x7f stays as it is.
  const json cases[] = {
      json::object(),
      json::array(),
      nullptr,
      true,
      -12,
      18446744073709551615ull,
      0.1,
      "plain",
      "quote \" backslash \\ slash / tab \t newline \n nul " + std::string(1, '\0') + " \x1f \x7f",
      "Mara’s café — 東京 😀",
      json{{"content", "# Chapter\n\n\"Hi\""}, {"version", "abc"}, {"list", {1, "two", nullptr}}},
      json{{"z", 1}, {"a", json{{"nested", json::array({json::object()})}}}},
  };
  for (const auto& value : cases)
    EXPECT_EQ(dump_json(value), library_dump(value)) << library_dump(value);
}

TEST(JsonText, InvalidUtf8BecomesReplacementCharacters) {
  // Bytes that begin no character, cut-short sequences, overlong forms and surrogates.
  const std::string cases[] = {"\xff",
                               "a\x80z",
                               "\xc3",
                               "\xe2\x82",
                               "\xc0\xaf",
                               "\xed\xa0\x80",
                               "\xf4\x90\x80\x80",
                               "ok \xe2\x82\xac then \xfe"};
  for (const auto& text : cases) {
    const std::string written = dump_json(text);
    // accept() also checks the UTF-8 inside strings, so a bad byte that slipped through would fail
    // here and not only in the search below.
    EXPECT_TRUE(json::accept(written)) << written;
    EXPECT_NE(written.find("\xEF\xBF\xBD"), std::string::npos) << written;
  }
  // The loop asks for at least one replacement; this pins the exact result: the valid three-byte
  // character is untouched and the single bad byte becomes one U+FFFD.
  EXPECT_EQ(dump_json("ok \xe2\x82\xac then \xfe"), "\"ok \xe2\x82\xac then \xEF\xBF\xBD\"");
}

TEST(JsonText, RandomTextsAreWrittenAsTheLibraryWritesThem) {
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(7);
  // Mixes characters that need escaping with bytes of multi-byte UTF-8 characters, so random draws
  // give whole, cut-short and disordered sequences.
  const char alphabet[] = {'a',    ' ',    '"',    '\\',   '\n',   '\x01', '\xc3', '\xa9',
                           '\xe2', '\x82', '\xac', '\xf0', '\x9f', '\x98', '\x80', '\xff'};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (size_t n = random() % 24; n > 0; --n) text += alphabet[random() % sizeof alphabet];
    // ASSERT stops at the first difference. The text is printed as binary because it may not be
    // valid UTF-8.
    ASSERT_EQ(dump_json(text), library_dump(text))
        << json::binary(std::vector<uint8_t>(text.begin(), text.end())).dump();
  }
}

TEST(JsonText, TheWriterWritesWhatTheLibraryWrites) {
  JsonWriter empty;
  EXPECT_EQ(empty.begin_object().end_object().take().text, "{}");

  const std::string odd = "quote \" line\n nul " + std::string(1, '\0') + " bad \xff end";
  JsonWriter out;
  out.begin_object().key("a").begin_array();
  // Three rounds make the writer put commas between objects and members, and start afresh inside
  // each new object.
  for (size_t n : {0u, 1u, 2u}) {
    out.begin_object().key("n").number(n).key("odd").string(odd).key("seen").boolean(n == 1);
    out.key("empty").begin_array().end_array().end_object();
  }
  out.end_array().key("b").boolean(false).key("c").string("").end_object();

  json expected = {{"a", json::array()}, {"b", false}, {"c", ""}};
  for (size_t n : {0u, 1u, 2u})
    expected["a"].push_back({{"n", n}, {"odd", odd}, {"seen", n == 1}, {"empty", json::array()}});
  // The members of each object were named in writing order, not sorted: compare as values too.
  const std::string written = out.take().text;
  // `expected` still holds the raw \xff, while the written text holds U+FFFD. Sending it through
  // library_dump and back makes the same replacement, so the two can be equal.
  EXPECT_EQ(json::parse(written), json::parse(library_dump(expected)));
  EXPECT_NE(written.find(R"("n":0,"odd":"quote \" line\n nul \u0000 bad )"
                         "\xEF\xBF\xBD"
                         R"( end","seen":false)"),
            std::string::npos)
      << written;
}

TEST(JsonText, ReadsWhatTheLibraryReads) {
  const char* cases[] = {
      R"({"folder_path": "/x", "content": "a\nb\u00e9\ud83d\ude00", "n": -3, "f": 1.5, "ok": true, "none": null})",
      R"([1, [2, [3, {}]], "x"])",
      R"({"dup": 1, "dup": 2})",
      R"(  "just a string"  )",
  };
  // A repeated key must end as it does in the library, where the last one wins: {"dup": 1, "dup":
  // 2} gives 2.
  for (const char* text : cases) EXPECT_EQ(parse_json_text(text, 64).value, json::parse(text)) << text;
  // Equal is not enough: readers ask for the kind of number the library gives.
  for (const char* text : {"0", "7", "-7", "1.5", "18446744073709551615"})
    EXPECT_EQ(parse_json_text(text, 64).value.type(), json::parse(text).type()) << text;

  // Errors come back as a discarded value, not an exception. Among them are a trailing comma, a
  // byte that isn't UTF-8 and a second document after a complete first one.
  const char* broken[] = {"", "{", R"({"a": })", "[1,]", "{'a': 1}", "\"\xff\"", "nul", "{} {}"};
  for (const char* text : broken) EXPECT_TRUE(parse_json_text(text, 64).value.is_discarded()) << text;

  // Read where it lies when the caller vouches for spare bytes after the end.
  std::string roomy = R"({"content": "a chapter"})";
  // reserve() may give more than it was asked for, so the next line works out the spare bytes from
  // the real capacity and doesn't assume 64.
  roomy.reserve(roomy.size() + 64);
  EXPECT_EQ(parse_json_text(roomy, 64, roomy.capacity() - roomy.size()).value["content"], "a chapter");
}

}  // namespace
}  // namespace tessaly::core
