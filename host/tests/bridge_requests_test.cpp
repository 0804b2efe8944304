/*
 * Checks the parser that turns the page's JSON messages into typed host requests. A result carries
 * either a request or a refusal text: the acceptance test takes the expected type out of the
 * request and compares its fields, while the refusal table looks for a fragment of the reason. The
 * address rule behind openUrl is also tested directly. Messages are parsed as JSON before the
 * call, so the tests cover the shape and values of a message, not broken JSON.
 */
#include "bridge_requests.hpp"

#include <gtest/gtest.h>

namespace tessaly::host {
namespace {

using nlohmann::json;

// Covers one or more accepted forms of each call, including the optional parts that may be null or
// left out.
TEST(BridgeRequests, AcceptsTheCalls) {
  auto dialog = parse_bridge_request(
      json::parse(R"({"call":"openDialog","args":{"directory":false,"multiple":true,
      "title":"Select a character profile to import","filters":[{"name":"Markdown Profile","extensions":["md"]}]}})"));
  // ASSERT stops the test here, since the next line dereferences the optional. The streamed
  // refusal then tells why the parser said no.
  ASSERT_TRUE(dialog.request) << dialog.refusal;
  // std::get throws when the variant holds another type, so this also checks that the call name
  // chose the right request.
  const auto& open = std::get<OpenDialogRequest>(*dialog.request);
  EXPECT_FALSE(open.directory);
  EXPECT_TRUE(open.multiple);
  EXPECT_EQ(open.title, "Select a character profile to import");
  ASSERT_EQ(open.filters.size(), 1u);
  EXPECT_EQ(open.filters[0].name, "Markdown Profile");
  EXPECT_EQ(open.filters[0].extensions, std::vector<std::string>{"md"});

  // The query must come through unchanged, as the whole address is compared.
  auto url = parse_bridge_request(
      json::parse(R"({"call":"openUrl","args":{"url":"https://example.com/a?b=c"}})"));
  ASSERT_TRUE(url.request) << url.refusal;
  EXPECT_EQ(std::get<OpenUrlRequest>(*url.request).url, "https://example.com/a?b=c");

  auto save = parse_bridge_request(json::parse(R"({"call":"saveDialog","args":{"title":"Export",
      "name":"Salt Harbour.pdf","folder":"/home/ada/Book/exports","filters":[{"name":"PDF","extensions":["pdf"]}]}})"));
  ASSERT_TRUE(save.request) << save.refusal;
  const auto& where = std::get<SaveDialogRequest>(*save.request);
  EXPECT_EQ(where.name, "Salt Harbour.pdf");
  EXPECT_EQ(where.folder, "/home/ada/Book/exports");
  // at(0) throws on an empty list, where [0] would be undefined behaviour.
  EXPECT_EQ(where.filters.at(0).extensions, std::vector<std::string>{"pdf"});
  auto show = parse_bridge_request(json::parse(R"({"call":"showInFolder","args":{"path":"/home/ada/a b.pdf"}})"));
  ASSERT_TRUE(show.request) << show.refusal;
  EXPECT_EQ(std::get<ShowInFolderRequest>(*show.request).path, "/home/ada/a b.pdf");

  // A call without arguments may send an empty args object or, as the next two do, no args at all.
  EXPECT_TRUE(parse_bridge_request(json::parse(R"({"call":"appVersion","args":{}})")).request);
  EXPECT_TRUE(parse_bridge_request(json::parse(R"({"call":"sessionToken"})")).request);
  EXPECT_TRUE(parse_bridge_request(json::parse(R"({"call":"closeWindow"})")).request);
  auto guard = parse_bridge_request(json::parse(R"({"call":"setCloseGuard","args":{"on":true}})"));
  ASSERT_TRUE(guard.request);
  EXPECT_TRUE(std::get<SetCloseGuardRequest>(*guard.request).on);
  // A null filters value is accepted, whereas the refusal table shows that an empty object in its
  // place is not.
  EXPECT_TRUE(parse_bridge_request(
                  json::parse(R"({"call":"openDialog","args":{"directory":true,"multiple":false,
      "title":"Choose a project or series folder","filters":null}})"))
                  .request);
}

// Each row pairs a message with a fragment of the expected reason, so the wording around the
// fragment may change without breaking the test.
TEST(BridgeRequests, RefusesWithAReason) {
  const std::pair<const char*, const char*> cases[] = {
      {R"("appVersion")", "A host call is an object"},
      {R"({"args":{}})", "A host call is an object"},
      {R"({"call":42})", "A host call is an object"},
      {R"({"call":"appVersion","extra":1})", "only call and args"},
      {R"({"call":"runCommand","args":{"cmd":"rm"}})", "Unknown host call: runCommand"},
      {R"({"call":"appVersion","args":[1]})", "args must be an object"},
      {R"({"call":"appVersion","args":{"x":1}})", "takes no arguments"},
      {R"({"call":"sessionToken","args":{"x":1}})", "takes no arguments"},
      {R"({"call":"closeWindow","args":{"x":1}})", "takes no arguments"},
      {R"({"call":"setCloseGuard","args":{}})", "on must be true or false"},
      {R"({"call":"setCloseGuard","args":{"on":"yes"}})", "on must be true or false"},
      {R"({"call":"setCloseGuard","args":{"on":true,"x":1}})", "unknown argument"},
      {R"({"call":"openDialog","args":{"directory":"yes","multiple":false,"title":"t"}})",
       "directory must be"},
      {R"({"call":"openDialog","args":{"directory":true,"title":"t"}})", "multiple must be"},
      {R"({"call":"openDialog","args":{"directory":true,"multiple":false}})", "title must be"},
      {R"({"call":"openDialog","args":{"directory":true,"multiple":false,"title":"t","path":"/"}})",
       "unknown argument path"},
      {R"({"call":"openDialog","args":{"directory":true,"multiple":false,"title":"t","filters":{}}})",
       "filters must be a list"},
      {R"({"call":"openDialog","args":{"directory":true,"multiple":false,"title":"t","filters":[{"name":"x"}]}})",
       "each filter"},
      {R"({"call":"openDialog","args":{"directory":true,"multiple":false,"title":"t","filters":[{"name":"x","extensions":[]}]}})",
       "each filter"},
      {R"({"call":"openDialog","args":{"directory":true,"multiple":false,"title":"t","filters":[{"name":"x","extensions":[".md"]}]}})",
       "without a dot"},
      {R"({"call":"openDialog","args":{"directory":true,"multiple":false,"title":"t","filters":[{"name":"x","extensions":["*"]}]}})",
       "without a dot"},
      {R"({"call":"saveDialog","args":{"name":"a.pdf"}})", "title must be a text"},
      {R"({"call":"saveDialog","args":{"title":"t","name":"../../.bashrc"}})", "name must be a file name"},
      {R"({"call":"saveDialog","args":{"title":"t","name":"a.pdf","folder":"exports"}})", "folder must be a full path"},
      {R"({"call":"saveDialog","args":{"title":"t","name":"a.pdf","folder":7}})", "folder must be a text"},
      {R"({"call":"saveDialog","args":{"title":"t","name":"a.pdf","filters":[{"name":"x","extensions":["*"]}]}})",
       "saveDialog: an extension must be"},
      {R"({"call":"saveDialog","args":{"title":"t","name":"a.pdf","overwrite":true}})", "unknown argument overwrite"},
      {R"({"call":"showInFolder","args":{"path":"relative/a.pdf"}})", "path must be a full path"},
      {R"({"call":"showInFolder","args":{}})", "path must be a text"},
      {R"({"call":"showInFolder","args":{"path":"/a\u0000b"}})", "may not contain NUL"},
      {R"({"call":"openUrl","args":{}})", "url must be a text"},
      {R"j({"call":"openUrl","args":{"url":"javascript:alert(1)"}})j",
       "only http, https and mailto"},
      {R"({"call":"openUrl","args":{"url":"https://x.org","target":"_self"}})",
       "unknown argument target"},
  };
  for (const auto& [message, expected] : cases) {
    // A typing error in a row makes json::parse throw, so it cannot pass as a refusal. The first
    // row is valid JSON, but a string and not an object.
    const auto parsed = parse_bridge_request(json::parse(message));
    EXPECT_FALSE(parsed.request) << message;
    EXPECT_NE(parsed.refusal.find(expected), std::string::npos)
        << message << " → " << parsed.refusal;
  }
}

// The scheme is compared without regard to case, in both directions: HTTPS: is accepted and
// JavaScript: is still refused. Being local is no obstacle, as the localhost address shows.
TEST(BridgeRequests, OnlyWebAndMailAddressesOpen) {
  for (const char* url :
       {"http://example.com", "https://example.com/path?q=1#f", "HTTPS://EXAMPLE.COM",
        "mailto:author@example.com", "https://localhost:8000/x"})
    EXPECT_TRUE(is_openable_url(url)) << url;
  for (const char* url :
       {"", "javascript:alert(1)", "JavaScript:alert(1)", "file:///etc/passwd", "data:text/html,x",
        "tessaly://app/index.html", "ftp://example.com", "http://", "https:///path", "example.com",
        "/relative", "https://exa mple.com", "https://example.com/\n", "vbscript:x", "about:blank",
        "smb://server/share"})
    EXPECT_FALSE(is_openable_url(url)) << url;
  // The prefix has 20 characters, so this address has 9020 and must exceed the length limit. The
  // test does not pin where the limit lies.
  EXPECT_FALSE(is_openable_url("https://example.com/" + std::string(9000, 'a')));
}

}  // namespace
}  // namespace tessaly::host
