#include "core/text.hpp"

#include <gtest/gtest.h>

namespace tessaly::core {
namespace {

TEST(ValidUtf8, TakesWellFormedTextOnly) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"Ébène — “quoted” 日本 🐉", true},
      {"", true},
      {"\xff", false},
      {"\xc3", false},                 // cut short
      {"\xc0\xaf", false},             // overlong "/"
      {"\xe0\x80\xaf", false},         // overlong
      {"\xed\xa0\x80", false},         // a surrogate
      {"\xf4\x90\x80\x80", false},     // past U+10FFFF
      {"abc\x80", false},              // a stray continuation byte
      {std::string("a\0b", 3), true},  // NUL is valid UTF-8 (refused elsewhere where it matters)
  };
  for (const auto& c : cases) EXPECT_EQ(valid_utf8(c.text), c.valid) << c.text;
}

TEST(NumberOrder, ByLeadingNumberThenNameFolderByFolder) {
  const struct {
    std::string_view a, b;
    bool less;
  } cases[] = {
      {"2-b.md", "10-a.md", true},
      {"10-a.md", "100-a.md", true},
      {"100-x.md", "11-y.md", false},
      {"09-a.md", "10-a.md", true},
      {"02-a.md", "2-b.md", true},  // the same number: by name
      {"99999999999999999999-a.md", "100000000000000000000-a.md", true},
      {"1-a.md", "notes.md", true},  // names without a number come last
      {"notes.md", "outline.md", true},
      {"a.md", "a.md", false},
      {"manuscript/2-a.md", "manuscript/10-a.md", true},
      {"manuscript/100-a.md", "notes/1-a.md", true},
      {"manuscript", "manuscript/1-a.md", true},
  };
  for (const auto& c : cases) EXPECT_EQ(number_order_less(c.a, c.b), c.less) << c.a << " < " << c.b;
}

}  // namespace
}  // namespace tessaly::core
