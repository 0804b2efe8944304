// Reading JSON members: the one checked reader per kind, and the nesting limit on any JSON text.
#include "core/json_fields.hpp"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "core/error.hpp"

namespace tessaly::core {
namespace {

/// The status and detail of what `call` throws; {0, ""} when it throws nothing.
std::pair<int, std::string> refusal(const std::function<void()>& call) {
  // Only ApiError is turned into a result. Another exception type passes through and fails the
  // test, so a crash inside the parser can't be mistaken for a refusal.
  try {
    call();
  } catch (const ApiError& e) {
    return {e.status(), e.detail()};
  }
  return {0, ""};
}

// Builds `depth` openings followed by as many closings, so nested(3) is "[[[]]]". The text is
// balanced, which leaves its depth as the only ground for refusing it.
std::string nested(size_t depth, std::string_view open = "[", std::string_view close = "]") {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += open;
  for (size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(JsonNesting, IsBoundedOutsideStrings) {
  // The limit is inclusive: 64 levels parse, 65 give a discarded value.
  EXPECT_EQ(parse_json(nested(64)), json::parse(nested(64)));
  EXPECT_TRUE(parse_json(nested(65)).is_discarded());
  EXPECT_EQ(parse_json(R"({"a": "[[[[[[[[[[[[[[", "b": "\"[[[["})")["b"], "\"[[[[");
  EXPECT_TRUE(parse_json(std::string(1'000'000, '{')).is_discarded());  // no recursion, no crash
  // The object around the list counts as a level too: 1 + 63 = 64 passes, while 1 + 64 = 65 is
  // refused.
  EXPECT_EQ(parse_object_body("{\"a\": " + nested(63) + "}")["a"], json::parse(nested(63)));
  EXPECT_EQ(refusal([] { parse_object_body("{\"a\": " + nested(64) + "}"); }).first, 400);
  EXPECT_EQ(parse_json(nested(3)), json::parse("[[[]]]"));
  // parse_json reports broken text by a discarded value, where parse_object_body throws a 400.
  EXPECT_TRUE(parse_json("{oops").is_discarded());

  auto [status, detail] = refusal([] { parse_object_body("{\"a\": " + nested(200'000) + "}"); });
  EXPECT_EQ(status, 400);
  // A body that isn't an object gets 400 as well, so the wording is what shows that the depth
  // caused this refusal.
  EXPECT_NE(detail.find("nested too deeply"), std::string::npos) << detail;
  EXPECT_EQ(refusal([] { parse_object_body("[]"); }).first, 400);
  EXPECT_EQ(parse_object_body(R"({"a": [[1]]})")["a"][0][0], 1);
}

TEST(JsonFields, NullAndWrongTypesAre422NamingTheField) {
  // The JSON library turns a braced list into an object only if each element is a pair starting
  // with a text. So {{"k", "v"}} is a map and {"a", "b"} a list, and the extra braces at "objects"
  // make a list holding one object. "huge" is 2^64 - 1, which a plain cast to a signed 64-bit
  // integer would turn into -1.
  const json body = {{"text", "x"},
                     {"number", 7},
                     {"flag", true},
                     {"null", nullptr},
                     {"list", {"a", "b"}},
                     {"map", {{"k", "v"}}},
                     {"lists", {{"k", {"v"}}}},
                     {"objects", {{{"id", 1}}}},
                     {"huge", 18446744073709551615ull}};
  // `field` is the name the error must show between single quotes. For a nested member that is the
  // caller's prefix, a dot and the key: "objects[0]" and "id" give 'objects[0].id'.
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string field;
  } cases[] = {
      {"missing string", [&] { require_string(body, "absent"); }, "absent"},
      {"null string", [&] { require_string(body, "null"); }, "null"},
      {"null optional string", [&] { optional_string(body, "null"); }, "null"},
      {"number for a string", [&] { optional_string(body, "number"); }, "number"},
      {"null integer", [&] { require_integer(body, "null"); }, "null"},
      {"text for an integer", [&] { optional_integer(body, "text"); }, "text"},
      {"an integer past the signed range", [&] { optional_integer(body, "huge"); }, "huge"},
      {"null flag", [&] { optional_bool(body, "null"); }, "null"},
      {"null list", [&] { optional_string_list(body, "null"); }, "null"},
      {"a map for a list", [&] { optional_string_list(body, "map"); }, "map"},
      {"null map", [&] { optional_string_map(body, "null"); }, "null"},
      {"a map of lists for a map of texts", [&] { optional_string_map(body, "lists"); }, "lists"},
      {"null map of lists", [&] { optional_string_list_map(body, "null"); }, "null"},
      {"a map of texts for a map of lists", [&] { optional_string_list_map(body, "map"); }, "map"},
      {"null list of objects", [&] { optional_object_list(body, "null"); }, "null"},
      {"texts for objects", [&] { optional_object_list(body, "list"); }, "list"},
      {"a nested member", [&] { require_string(body["objects"][0], "id", "objects[0]"); },
       "objects[0].id"},
      {"a list for a nullable text", [&] { nullable_string(body, "list"); }, "list"},
  };
  for (const auto& c : cases) {
    auto [status, detail] = refusal(c.call);
    EXPECT_EQ(status, 422) << c.name;
    EXPECT_NE(detail.find("'" + c.field + "'"), std::string::npos) << c.name << ": " << detail;
  }

  EXPECT_EQ(require_string(body, "text"), "x");
  // Absent and null are different things: the optional readers answer nullopt for an absent member
  // but refuse null with 422. Only nullable_string, on the next line, takes null as no value.
  EXPECT_EQ(optional_string(body, "absent"), std::nullopt);
  EXPECT_EQ(nullable_string(body, "null"), std::nullopt);
  EXPECT_EQ(require_integer(body, "number"), 7);
  EXPECT_EQ(optional_bool(body, "flag"), true);
  EXPECT_EQ(optional_string_list(body, "list"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(optional_string_map(body, "map")->at("k"), "v");
  EXPECT_EQ(optional_string_list_map(body, "lists")->at("k"), std::vector<std::string>{"v"});
  EXPECT_EQ(optional_object_list(body, "objects")->size(), 1u);
}

TEST(JsonFields, TheObserverLearnsWhichMembersAreRead) {
  std::vector<std::string> seen;
  testing::set_field_observer([&](std::string_view key, std::string_view kind) {
    seen.push_back(fmt::format("{}:{}", key, kind));
  });
  const json body = {{"a", "x"}, {"items", {{{"id", "1"}}}}};
  require_string(body, "a");
  // "b" isn't in the body, yet it must be reported: the observer learns what the code asks for,
  // not what a request happens to hold.
  optional_bool(body, "b");
  const auto items = optional_object_list(body, "items");
  require_string(items->at(0), "id", "items[0]");
  // The observer refers to the local `seen`, so it has to be taken out before this test returns; a
  // later read would otherwise write to a vector that is gone.
  testing::set_field_observer({});
  // The "id" read with the prefix "items[0]" is not in the list: the observer hears of the
  // top-level members only.
  EXPECT_EQ(seen, (std::vector<std::string>{"a:string", "b:boolean", "items:object_list"}));
}

}  // namespace
}  // namespace tessaly::core
