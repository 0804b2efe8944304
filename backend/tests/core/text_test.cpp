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

}  // namespace
}  // namespace tessaly::core
