// The rules every request meets before any domain sees it.
#include <gtest/gtest.h>

#include "support/test_service.hpp"

namespace tessaly::testing {
namespace {

// The request carries no auth headers, so the 200 shows that no token is needed here. The whole
// body is compared rather than one key, so a reply that gained another field would fail.
TEST(ServiceContract, HealthIsOpenAndSaysNothingElse) {
  TestService service;
  auto client = service.raw_client();
  auto res = client.Get("/health");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(json::parse(res->body), json({{"status", "ok"}}));
}

TEST(ServiceContract, RefusesRequestsThatBreakTheAccessRules) {
  TestService service;
  const std::string token = std::string("Bearer ") + TestService::kToken;
  // The port is part of the accepted Host and browser Origin values, so the table has to be built
  // after the service has started.
  const std::string port = std::to_string(service.port());
  // A missing or wrong token gives 401, while a right token with a foreign Origin or Host gives
  // 403. The "rebound host" row keeps the name localhost and changes only the port to 1, so
  // matching the name alone would not be enough.
  struct Case {
    const char* name;
    httplib::Headers headers;
    int status;
  } cases[] = {
      {"no token", {}, 401},
      {"wrong token", {{"Authorization", "Bearer nope"}}, 401},
      {"foreign origin", {{"Authorization", token}, {"Origin", "http://evil.example"}}, 403},
      {"foreign host", {{"Authorization", token}, {"Host", "evil.example:" + port}}, 403},
      {"rebound host", {{"Authorization", token}, {"Host", "localhost:1"}}, 403},
      {"app origin", {{"Authorization", token}, {"Origin", "tessaly://app"}}, 200},
      {"browser origin", {{"Authorization", token}, {"Origin", "http://localhost:" + port}}, 200},
  };
  for (const auto& c : cases) {
    auto client = service.raw_client();
    auto res = client.Get("/api/settings", c.headers);
    ASSERT_TRUE(res) << c.name;
    EXPECT_EQ(res->status, c.status) << c.name;
    if (c.status != 200) {
      EXPECT_FALSE(json::parse(res->body).value("detail", "").empty()) << c.name;
    }
  }
}

// Browsers send a preflight without the Authorization header, so neither request carries a token
// and the answer depends on the origin.
TEST(ServiceContract, AnswersPreflightOnlyForTheAppsOrigins) {
  TestService service;
  auto client = service.raw_client();
  auto ok = client.Options("/api/settings", {{"Origin", "tessaly://app"},
                                             {"Access-Control-Request-Method", "PUT"}});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 204);
  EXPECT_EQ(ok->get_header_value("Access-Control-Allow-Origin"), "tessaly://app");
  EXPECT_NE(ok->get_header_value("Access-Control-Allow-Headers").find("Content-Type"), std::string::npos);

  auto refused = client.Options("/api/settings", {{"Origin", "https://example.com"}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
}

TEST(ServiceContract, FailuresAreJsonWithADetail) {
  TestService service;
  auto client = service.raw_client();
  auto headers = service.auth_headers();

  // The token is valid here, so the 404 is about the path and not about access.
  auto unknown = client.Get("/api/no/such/thing", headers);
  EXPECT_EQ(unknown->status, 404);
  EXPECT_FALSE(json::parse(unknown->body)["detail"].get<std::string>().empty());

  auto not_json = client.Put("/api/settings", headers, "{oops", "application/json");
  EXPECT_EQ(not_json->status, 400);
  EXPECT_EQ(json::parse(not_json->body)["detail"], "The request body is not valid JSON.");

  // This body parses but is an array, which is still a 400; the 422 further down is for an object
  // whose field has the wrong type.
  auto not_object = client.Put("/api/settings", headers, "[1,2]", "application/json");
  EXPECT_EQ(not_object->status, 400);

  auto wrong_type = client.Put("/api/settings", headers, R"({"theme": 3})", "application/json");
  EXPECT_EQ(wrong_type->status, 422);
  EXPECT_NE(json::parse(wrong_type->body)["detail"].get<std::string>().find("theme"), std::string::npos);

  // An operation without inputs may be posted bare; a body of another type is refused.
  auto bare = client.Post("/api/no/such/thing", headers, "", "");
  // Reaching the 404 shows that an empty body with no content type was not turned away with the
  // 415 that the form body gets.
  EXPECT_EQ(bare->status, 404);
  auto form = client.Put("/api/settings", headers, "theme=light", "application/x-www-form-urlencoded");
  EXPECT_EQ(form->status, 415);

  // This is 65 MiB of spaces, which is not valid JSON either, so a 413 instead of a 400 means the
  // size is judged before the body is parsed.
  std::string huge(65u << 20, ' ');
  auto too_big = client.Put("/api/settings", headers, huge, "application/json");
  ASSERT_TRUE(too_big);
  EXPECT_EQ(too_big->status, 413);
}

}  // namespace
}  // namespace tessaly::testing
