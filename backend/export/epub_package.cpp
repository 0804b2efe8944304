/*
 * Builds an EPUB 3 file in memory as a zip archive. The container points to the package document,
 * whose manifest lists the content files and whose spine sets their reading order; epub_bytes then
 * adds the files themselves. The cover is loaded before both steps, because its presence decides
 * manifest entries, a spine entry and two files. Names in the manifest and in the archive must
 * match, which for chapters is ensured by calling chapter_file with the same index in both places.
 */
#include "export/epub_package.hpp"

#include <cctype>
#include <optional>

#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "core/ids.hpp"
#include "core/system_language.hpp"
#include "core/text.hpp"
#include "export/epub_pages.hpp"
#include "export/xml_out.hpp"
#include "export/zip_archive.hpp"

namespace tessaly::exports {
namespace {

// The path counts from the root of the archive and must equal the name under which epub_bytes adds
// the package document.
constexpr const char* kContainer = R"(<?xml version="1.0" encoding="UTF-8"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>)";

// Indented paragraphs except the first after a heading or a scene break; scene breaks centred.
constexpr const char* kStyle = R"(body { font-family: Georgia, "Times New Roman", serif; line-height: 1.5; margin: 0 5%; }
h1 { text-align: center; font-size: 1.6em; margin: 3em 0 1.5em; }
h2, h3, h4, h5, h6 { margin: 1.5em 0 0.5em; }
p { margin: 0; text-indent: 1.5em; }
h1 + p, h2 + p, h3 + p, h4 + p, h5 + p, h6 + p, p.scene-break + p, blockquote p, li p { text-indent: 0; }
p.scene-break { text-align: center; text-indent: 0; margin: 1em 0; }
blockquote { margin: 1em 2em; }
pre { white-space: pre-wrap; font-size: 0.85em; }
code { font-family: "Courier New", monospace; }
.title-page { text-align: center; margin-top: 30%; }
.title-page h1 { font-size: 2.2em; margin: 0 0 1em; }
.title-page p.description { font-style: italic; text-indent: 0; }
.title-page p.byline { font-size: 1.3em; text-indent: 0; margin: 0 0 2em; }
.cover { text-align: center; margin: 0; }
.cover img { max-width: 100%; max-height: 100vh; }
nav ol { list-style-type: none; padding: 0; }
nav li { margin: 0.4em 0; }
)";

/// A UUID stays the book's identifier across exports; anything else gets a fresh one.
bool is_uuid(const std::string& id) {
  // Checks only the written form, 8-4-4-4-12 hex digits with hyphens, in either case. The version
  // and variant digits are not examined.
  if (id.size() != 36) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // The first half fails both a missing hyphen at 8, 13, 18 or 23 and a hyphen anywhere else.
    // The cast is needed because isxdigit is undefined for negative values, which bytes above 127
    // can give where char is signed.
    if (dash != (id[i] == '-') || (!dash && !std::isxdigit(static_cast<unsigned char>(id[i])))) return false;
  }
  return true;
}

// The node is a light handle, so passing it by value still adds to the caller's manifest. Ids must
// be unique in the package document, and an href is relative to content.opf, hence without OEBPS/.
// With no properties the attribute is left out altogether.
void add_item(pugi::xml_node manifest, const std::string& id, const std::string& href, const char* type,
              const char* properties = nullptr) {
  pugi::xml_node item = manifest.append_child("item");
  item.append_attribute("id") = id.c_str();
  item.append_attribute("href") = href.c_str();
  item.append_attribute("media-type") = type;
  if (properties) item.append_attribute("properties") = properties;
}

/// The cover's file name in the book and its media type, when the project has one.
struct CoverImage {
  // Has no folder: the manifest and the cover page take it as it is, and epub_bytes puts OEBPS/ in
  // front for the archive.
  std::string name;
  const char* media_type;
  std::string bytes;
};

std::optional<CoverImage> cover_image(const Book& book) {
  if (!book.cover) return std::nullopt;
  auto bytes = core::read_file(*book.cover);
  // A cover that cannot be read counts as no cover, so the export goes on without one and does not
  // fail.
  if (!bytes) return std::nullopt;
  bool png = book.cover->extension() == ".png";
  return CoverImage{png ? "cover.png" : "cover.jpg", png ? "image/png" : "image/jpeg", std::move(*bytes)};
}

std::string package_document(const Book& book, const std::optional<CoverImage>& cover) {
  std::string tag = core::language_tag(book.language);
  pugi::xml_document document;
  declare(document);
  pugi::xml_node package = document.append_child("package");
  package.append_attribute("xmlns") = "http://www.idpf.org/2007/opf";
  package.append_attribute("version") = "3.0";
  package.append_attribute("unique-identifier") = "book-id";
  package.append_attribute("xml:lang") = tag.c_str();

  pugi::xml_node metadata = package.append_child("metadata");
  metadata.append_attribute("xmlns:dc") = "http://purl.org/dc/elements/1.1/";
  std::string id = is_uuid(book.id) ? book.id : core::uuid_v4();
  // The id attribute must equal the package's unique-identifier attribute, which is how a reader
  // tells which identifier is the book's own.
  add_text_element(metadata, "dc:identifier", "urn:uuid:" + id).append_attribute("id") = "book-id";
  add_text_element(metadata, "dc:title", book.title.empty() ? "Untitled" : book.title);
  if (!core::trim_view(book.author.byline()).empty())
    add_text_element(metadata, "dc:creator", core::trim_view(book.author.byline()));
  add_text_element(metadata, "dc:language", tag);
  if (!core::trim_view(book.description).empty())
    add_text_element(metadata, "dc:description", core::trim_view(book.description));
  add_text_element(metadata, "meta", w3c_timestamp(core::now())).append_attribute("property") =
      "dcterms:modified";
  if (cover) {  // older readers find the cover through this meta
    pugi::xml_node legacy = metadata.append_child("meta");
    legacy.append_attribute("name") = "cover";
    // This is the manifest id of the image item, not its file name, so it has to change together
    // with the id given to add_item below.
    legacy.append_attribute("content") = "cover-image";
  }

  // Both elements are appended before either is filled. That fixes the order manifest, then spine,
  // while the code below adds to the two side by side.
  pugi::xml_node manifest = package.append_child("manifest");
  pugi::xml_node spine = package.append_child("spine");
  const char* xhtml = "application/xhtml+xml";
  add_item(manifest, "nav", "nav.xhtml", xhtml, "nav");
  add_item(manifest, "style", "style.css", "text/css");
  if (cover) {
    add_item(manifest, "cover-image", cover->name, cover->media_type, "cover-image");
    add_item(manifest, "cover", "cover.xhtml", xhtml);
    spine.append_child("itemref").append_attribute("idref") = "cover";
  }
  add_item(manifest, "title-page", "title.xhtml", xhtml);
  // The reading order is cover, title page, contents, chapters. The style sheet and the cover
  // image stand in the manifest only, since they are not pages to turn to.
  spine.append_child("itemref").append_attribute("idref") = "title-page";
  spine.append_child("itemref").append_attribute("idref") = "nav";
  for (size_t i = 0; i < book.chapters.size(); ++i) {
    std::string file = chapter_file(i);
    // Six is the length of ".xhtml", so chapter_file must return a name with that ending:
    // "chapter-001.xhtml" has 17 characters and leaves the first 11.
    std::string item_id = file.substr(0, file.size() - 6);  // "chapter-001"
    add_item(manifest, item_id, file, xhtml);
    spine.append_child("itemref").append_attribute("idref") = item_id.c_str();
  }
  return to_text(document);
}

}  // namespace

std::string epub_bytes(const Book& book) {
  ZipArchive archive;
  // The EPUB container format wants this entry first and uncompressed, so that the file type can
  // be recognised at a fixed place near the start. Nothing may be added before it.
  archive.add("mimetype", "application/epub+zip", /*stored=*/true);
  archive.add("META-INF/container.xml", kContainer);
  std::optional<CoverImage> cover = cover_image(book);
  archive.add("OEBPS/content.opf", package_document(book, cover));
  if (cover) {
    archive.add("OEBPS/cover.xhtml", cover_xhtml(book, cover->name));
    // The image data is moved out here, so later code must not read it. The package document and
    // the cover page need only the name and the media type.
    archive.add("OEBPS/" + cover->name, std::move(cover->bytes));
  }
  archive.add("OEBPS/nav.xhtml", nav_xhtml(book));
  archive.add("OEBPS/style.css", kStyle);
  archive.add("OEBPS/title.xhtml", title_page_xhtml(book));
  for (size_t i = 0; i < book.chapters.size(); ++i)
    archive.add("OEBPS/" + chapter_file(i), chapter_xhtml(book.chapters[i], book.language));
  return archive.bytes();
}

}  // namespace tessaly::exports
