/*
 * Pins how page addresses become packed file names, which missing files count as assets, which
 * addresses stay in the view and which MIME type a name gets. Each test feeds literal strings to
 * one function.
 */
#include "app_paths.hpp"

#include <gtest/gtest.h>

namespace tessaly::host {
namespace {

// The mapped name has no leading slash and its escapes are decoded. A route such as
// /project/chapters is mapped too, not refused.
TEST(AppPaths, MapsAddressesToPackedFiles) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "index.html"},
      {"/", "index.html"},
      {"/index.html", "index.html"},
      {"/assets/index-BDvMIwhO.js", "assets/index-BDvMIwhO.js"},
      {"/assets/a%20b.css", "assets/a b.css"},
      {"/project/chapters", "project/chapters"},
  };
  for (const auto& [path, file] : cases) {
    const auto mapped = app_file_for_path(path);
    ASSERT_TRUE(mapped) << path;
    EXPECT_EQ(*mapped, file) << path;
  }
}

// Escapes are judged after decoding: %2F, %00 and %2e%2e are refused although the raw text holds
// no extra slash, NUL or dots.
TEST(AppPaths, RefusesPathsThatAreNotPlainFileNames) {
  for (const char* path :
       {"/../etc/passwd", "/assets/../../x", "/./index.html", "//index.html", "/assets//x.js",
        "/assets/", "/a%2Fb.js", "/a%00.js", "/%2e%2e/x", "/a\\b.js", "relative.js"})
    EXPECT_FALSE(app_file_for_path(path)) << path;
}

TEST(AppPaths, MissingFilesWithAnExtensionAreAssets) {
  EXPECT_TRUE(names_asset("assets/missing.js"));
  EXPECT_TRUE(names_asset("favicon.ico"));
  EXPECT_FALSE(names_asset("project/chapters"));
  EXPECT_FALSE(names_asset("v1.2/settings"));  // a dot in a folder is still a route
}

TEST(AppPaths, OnlyTheAppsOwnPagesStayInTheView) {
  for (const char* uri :
       {"tessaly://app/index.html", "tessaly://app/", "about:blank", "about:srcdoc"})
    EXPECT_TRUE(stays_in_app(uri)) << uri;
  for (const char* uri : {"tessaly://other/index.html", "tessaly://app", "https://example.com",
                          "http://localhost:8000/", "file:///index.html", "javascript:alert(1)",
                          "tessaly://app.evil/x", ""})
    EXPECT_FALSE(stays_in_app(uri)) << uri;
}

TEST(AppPaths, ServesScriptsAndStylesWithTheirTypes) {
  EXPECT_EQ(mime_type_for("index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(mime_type_for("assets/index-x.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(mime_type_for("assets/index-x.css"), "text/css; charset=utf-8");
  EXPECT_EQ(mime_type_for("icon.png"), "image/png");
  EXPECT_EQ(mime_type_for("assets/index-x.dic"), "application/octet-stream");
  // Without a dot, "js" is a whole name and not an extension.
  EXPECT_EQ(mime_type_for("js"), "application/octet-stream");
}

}  // namespace
}  // namespace tessaly::host
