// The provider client against the fake provider: replies, streams, and every kind of failure.
#include <gtest/gtest.h>

#include <atomic>

#include "ai/provider_client.hpp"
#include "core/error.hpp"
#include "fake_provider/fake_provider.hpp"

namespace tessaly::ai {
namespace {

using testing::FakeProvider;
using testing::FakeStep;
using namespace std::chrono_literals;

// Most tests script one or more FakeStep replies into a FakeProvider, aim an Endpoint at its
// address, call chat or chat_stream, then check what came back and what the fake received. A step
// must be scripted before the call it should answer. Expected failures go through failure_of,
// which hands back the ApiError so its status and detail can be checked. The key is a long,
// distinctive string, so searching an error text for it shows at once whether it leaked.
const std::string kKey = "sk-test-SECRET-0123456789abcdef";

// Leaving the key out gives kKey; passing std::nullopt describes a provider that has no key. The
// address works only while the fake is alive.
Endpoint endpoint_of(const FakeProvider& fake, std::optional<std::string> key = kKey) {
  return {"fakeco", "FakeCo", fake.base_url(), std::move(key)};
}

// Two time limits, then the callback polled for cancellation, which is empty here.
CallOptions quick() { return {2s, 5s, {}}; }

// The system message comes first, so the user's text is at index 1 of the messages sent.
ChatRequest hello() {
  return {"writer", {{"system", "Be brief."}, {"user", "Hello"}}, 0.3, std::nullopt};
}

// Returns a copy of the error so the caller can check it after the catch block. Any other
// exception type passes through and fails the test by itself.
core::ApiError failure_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const core::ApiError& e) {
    return e;
  }
  // ADD_FAILURE rather than a fatal assertion, which would need a function returning void. The
  // status 0 returned next matches no expected status.
  ADD_FAILURE() << "the call did not fail";
  return core::ApiError(0, "");
}

TEST(ProviderClient, SendsAChatCompletionAndReadsReplyAndUsage) {
  FakeProvider fake;
  FakeStep step;
  step.content = "Hi there.";
  step.prompt_tokens = 12;
  step.completion_tokens = 3;
  fake.script(step);

  ChatResult result = chat(endpoint_of(fake), hello(), quick());
  EXPECT_EQ(result.content, "Hi there.");
  EXPECT_EQ(result.usage.prompt_tokens, 12);
  EXPECT_EQ(result.usage.completion_tokens, 3);
  EXPECT_EQ(result.finish_reason, "stop");

  auto got = fake.received("chat");
  // Fatal, because the lines below index got[0].
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].path, "/v1/chat/completions");
  EXPECT_EQ(got[0].authorization, "Bearer " + kKey);
  EXPECT_EQ(got[0].body["model"], "writer");
  EXPECT_EQ(got[0].body["messages"].size(), 2u);
  EXPECT_EQ(got[0].body["messages"][1]["content"], "Hello");
  EXPECT_DOUBLE_EQ(got[0].body["temperature"].get<double>(), 0.3);
  // A plain call leaves the field out altogether rather than sending false.
  EXPECT_FALSE(got[0].body.contains("stream"));
}

TEST(ProviderClient, ALocalServerIsCalledWithoutAKey) {
  FakeProvider fake;
  // No step is scripted, so the fake's default reply serves; what matters here is the request.
  chat(endpoint_of(fake, std::nullopt), hello(), quick());
  ASSERT_EQ(fake.received("chat").size(), 1u);
  EXPECT_EQ(fake.received("chat")[0].authorization, "");
}

TEST(ProviderClient, StreamsThePiecesInOrderWithUsage) {
  FakeProvider fake;
  FakeStep step;
  step.stream = {"Once ", "upon ", "a time", "."};
  step.completion_tokens = 5;
  step.piece_delay_ms = 5;
  fake.script(step);

  // Owned strings, because the callback receives views that need not outlive it.
  std::vector<std::string> deltas;
  ChatResult result = chat_stream(endpoint_of(fake), hello(), quick(),
                                  [&](std::string_view d) { deltas.emplace_back(d); });
  // Comparing whole vectors proves that pieces were neither merged, split nor reordered; the
  // joined content alone would not show that.
  EXPECT_EQ(deltas, step.stream);
  EXPECT_EQ(result.content, "Once upon a time.");
  EXPECT_EQ(result.usage.completion_tokens, 5);
  EXPECT_EQ(result.finish_reason, "stop");
  EXPECT_EQ(fake.received("chat")[0].body["stream"], true);
}

// One row of the table below. expected_status is what our caller sees, not what the provider sent,
// and every string in detail_has must occur in the detail.
struct FailureCase {
  std::string name;
  int provider_status;
  std::string body;
  std::map<std::string, std::string> headers;
  bool with_key;
  int expected_status;
  std::vector<std::string> detail_has;
};

TEST(ProviderClient, ProviderFailuresBecomeActionableErrorsWithoutTheKey) {
  // Some providers repeat the key in their error message. The detail must keep that message but
  // show [key] in its place.
  const std::string echoes_key =
      R"({"error":{"message":"Incorrect API key provided: )" + kKey + R"("}})";
  // A provider's 429 or 503 becomes 503, while the other failures become 502. The last three rows
  // answer 200 and must still fail, because the body is not JSON, has no choices or carries an
  // error object.
  const std::vector<FailureCase> cases = {
      {"bad key",
       401,
       echoes_key,
       {},
       true,
       502,
       {"FakeCo rejected the API key (HTTP 401)", "Settings", "[key]"}},
      {"no key",
       401,
       R"({"error":{"message":"No auth credentials found"}})",
       {},
       false,
       502,
       {"FakeCo needs an API key (HTTP 401)", "No auth credentials found"}},
      {"forbidden", 403, "{}", {}, true, 502, {"rejected the API key (HTTP 403)"}},
      {"unknown model",
       404,
       R"({"error":{"message":"model not found"}})",
       {},
       true,
       502,
       {"does not know the model 'writer'"}},
      {"rate limit",
       429,
       "{}",
       {{"Retry-After", "7"}},
       true,
       503,
       {"FakeCo is limiting requests (HTTP 429)", "Try again in 7 seconds."}},
      {"rate limit, no hint", 429, "{}", {}, true, 503, {"Wait a minute and try again."}},
      {"server error",
       500,
       R"({"error":{"message":"boom"}})",
       {},
       true,
       502,
       {"FakeCo had a server error (HTTP 500)", "FakeCo said: boom"}},
      {"overloaded", 503, "{}", {}, true, 503, {"server error (HTTP 503)"}},
      {"html", 200, "<html>hello</html>", {}, true, 502, {"FakeCo sent a reply that is not JSON"}},
      {"no choices", 200, R"({"id":"x"})", {}, true, 502, {"not a chat completion"}},
      {"error in a 200",
       200,
       echoes_key,
       {},
       true,
       502,
       {"FakeCo said: Incorrect API key provided: [key]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fake for each row, so no step or recorded request carries over from the row before.
    FakeProvider fake;
    FakeStep step;
    step.status = c.provider_status;
    step.body = c.body;
    step.headers = c.headers;
    fake.script(step);
    auto error = failure_of([&] {
      // The explicit std::optional is needed: a string and std::nullopt have no common type for
      // the conditional.
      chat(endpoint_of(fake, c.with_key ? std::optional(kKey) : std::nullopt), hello(), quick());
    });
    EXPECT_EQ(error.status(), c.expected_status);
    for (const auto& part : c.detail_has)
      EXPECT_NE(std::string(error.detail()).find(part), std::string::npos) << error.detail();
    // Checked for every row, not just those whose body repeats the key.
    EXPECT_EQ(std::string(error.detail()).find(kKey), std::string::npos);
  }
}

TEST(ProviderClient, AStreamThatFailsUpFrontIsMappedTheSameWay) {
  FakeProvider fake;
  FakeStep step;
  step.status = 429;
  step.body = "{}";
  step.headers = {{"Retry-After", "30"}};
  fake.script(step);
  // The callback can be empty because the 429 arrives before there is any piece to deliver.
  auto error = failure_of([&] { chat_stream(endpoint_of(fake), hello(), quick(), {}); });
  EXPECT_EQ(error.status(), 503);
  EXPECT_NE(std::string(error.detail()).find("Try again in 30 seconds."), std::string::npos);
}

TEST(ProviderClient, ASlowProviderTimesOut) {
  FakeProvider fake;
  FakeStep step;
  step.content = "late";
  step.delay_ms = 3000;
  fake.script(step);
  // Both limits are well below the 3000 ms delay, so the reply cannot win the race.
  auto error = failure_of([&] { chat(endpoint_of(fake), hello(), {1s, 300ms, {}}); });
  EXPECT_EQ(error.status(), 503);
  EXPECT_STREQ(error.detail(),
               "FakeCo did not answer within 1 second. Try again, or choose a faster model.");
}

TEST(ProviderClient, ACallerThatGoesAwayCancelsTheCall) {
  FakeProvider fake;
  FakeStep step;
  step.content = "late";
  step.delay_ms = 3000;
  fake.script(step);
  // Atomic, so the count stays correct if the callback is polled from another thread.
  std::atomic<int> polls = 0;
  // The first poll returns false and the second true, so the call gets past one poll before it is
  // cancelled. The 60 s limit far exceeds the 3 s delay, which rules out a timeout as the cause.
  CallOptions options{1s, 60s, [&] { return ++polls > 1; }};
  auto error = failure_of([&] { chat(endpoint_of(fake), hello(), options); });
  EXPECT_EQ(error.status(), 503);
  // A timeout also gives 503, so the text is what tells the two apart.
  EXPECT_STREQ(error.detail(), "The request to FakeCo was cancelled.");
}

TEST(ProviderClient, AnUnreachableServerNamesItsAddress) {
  std::string base;
  {
    // The inner scope destroys the fake, leaving an address that was just valid but has no server
    // behind it.
    FakeProvider gone;
    base = gone.base_url();
  }
  Endpoint ep{"ollama", "Ollama", base, std::nullopt};
  auto error = failure_of([&] { chat(ep, hello(), quick()); });
  EXPECT_EQ(error.status(), 503);
  EXPECT_NE(std::string(error.detail()).find("Could not reach Ollama at " + base),
            std::string::npos);
  EXPECT_NE(std::string(error.detail()).find("Is the local server running?"), std::string::npos);
}

TEST(ProviderClient, ListsModelsAsJson) {
  FakeProvider fake;
  json reply = get_json(endpoint_of(fake), "/models", quick());
  EXPECT_EQ(reply["data"].size(), FakeProvider::default_models().size());
  EXPECT_EQ(fake.received("models").size(), 1u);
}

TEST(ProviderClient, DisplayedAddressesCarryNoCredentials) {
  // The user, password and query are dropped, while the scheme, host and path stay.
  EXPECT_EQ(display_url("https://user:pw@example.com/v1?key=abc"), "https://example.com/v1");
  // An address with nothing to hide comes back unchanged, port included.
  EXPECT_EQ(display_url("http://127.0.0.1:11434/v1"), "http://127.0.0.1:11434/v1");
}

}  // namespace
}  // namespace tessaly::ai
