#pragma once
// A project with a small manuscript that uses every kind of Markdown an author writes (and some
// they should not), and helpers to export it and look inside the ZIP files.
#include <zip.h>

#include <map>
#include <string>

#include <pugixml.hpp>

#include "support/project_fixture.hpp"
#include "core/atomic_file.hpp"

namespace tessaly::testing {

struct ZipEntry {
  std::string data;
  zip_uint16_t method = 0;
  zip_uint64_t index = 0;
};

/// Every file of a ZIP archive on disk, by name.
inline std::map<std::string, ZipEntry> unzip(const fs::path& path) {
  std::map<std::string, ZipEntry> files;
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  EXPECT_NE(archive, nullptr) << "not a ZIP file: " << path;
  if (!archive) return files;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
    std::string data(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    files[stat.name] = {std::move(data), stat.comp_method, static_cast<zip_uint64_t>(i)};
  }
  zip_close(archive);
  return files;
}

/// An XML part, parsed; the test fails when it is not well-formed.
inline std::unique_ptr<pugi::xml_document> parse_xml(const std::string& text) {
  auto document = std::make_unique<pugi::xml_document>();
  auto result = document->load_string(text.c_str(), pugi::parse_default | pugi::parse_ws_pcdata);
  EXPECT_TRUE(result) << result.description() << " in " << text.substr(0, 200);
  return document;
}

/// The smallest PNG: one transparent pixel.
inline const std::string kTinyPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00"
    "\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\x60\x00\x02\x00\x00\x05\x00\x01\x7a\x5e\xab\x3f\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    68);

class ExportTest : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    write_text(manuscript() / "01-arrival.md",
               "# Arrival\n\nRain on *Salt Harbour*, and **no** ship.\nA second line.\n\n"
               "> She said: \"Wait & see: 1 < 2 > 0.\"\n\n"
               "- rope\n- tar\n  1. first\n  2. second\n\n"
               "***\n\n"
               "After the break. See [the map](<https://example.com/map?a=1&b=two words>) or "
               "[notes](notes.md) and ![a gull](gull.png).\n\n"
               "<div>raw html</div>\n\n"
               "    code line\n\n"
               "Control\x01 char and bad \xff byte, tab\there, line  \nbreak.\n");
    write_text(manuscript() / "02-no-heading.md", "Just prose, no heading. Kaël's café.\n\n3. three\n4. four\n");
    write_text(manuscript() / "03-the-end.md", "# The End\n\n## Coda\n\nDone.\n");
  }

  Reply export_as(const std::string& kind, json body) {
    body["folder_path"] = root.string();
    return service.post("/api/export/" + kind, body);
  }

  /// Exports every chapter in `format`; returns the written file.
  fs::path exported(const std::string& format) {
    auto reply = export_as("full-manuscript", {{"format", format}, {"chapter_filenames", nullptr}});
    EXPECT_EQ(reply.status, 200) << reply.detail();
    return reply.body.value("output_path", "");
  }
};

}  // namespace tessaly::testing
