// Inside the Word document and the e-book: the parts a reader needs, a title page, a table of
// contents, one chapter per page or content document, formatting and centred scene breaks.
#include "export_fixture.hpp"

#include <functional>
#include <set>
#include <utility>

namespace tessaly::testing {
namespace {

using PackageStructure = ExportTest;

// pugixml's text() gives just the first piece of text directly inside a node, so use this for
// elements that hold plain text. For a paragraph with inline formatting it would return the words
// before the first inner element.
std::vector<std::string> node_texts(const pugi::xpath_node_set& nodes) {
  std::vector<std::string> out;
  for (const auto& node : nodes) out.push_back(node.node().text().get());
  return out;
}

/// The text of every run of a Word paragraph.
std::string paragraph_text(pugi::xml_node paragraph) {
  // Runs nested in hyperlinks are included. Tabs and line breaks are elements of their own in Word
  // and add nothing here, which is why expected strings further down read "tabhere" and
  // "linebreak".
  std::string text;
  for (const auto& piece : paragraph.select_nodes(".//w:t")) text += piece.node().text().get();
  return text;
}

TEST_F(PackageStructure, WordDocument) {
  auto files = unzip(exported("docx"));
  for (const char* part : {"[Content_Types].xml", "_rels/.rels", "docProps/core.xml", "docProps/app.xml",
                           "word/document.xml", "word/_rels/document.xml.rels", "word/styles.xml",
                           "word/numbering.xml", "word/settings.xml"}) {
    // Checked before the lookup, because operator[] on the map would silently add an empty entry
    // for a missing part.
    ASSERT_TRUE(files.contains(part)) << part;
    parse_xml(files[part].data);
  }
  auto document = parse_xml(files["word/document.xml"].data);
  // Nodes are handles into the parsed document, so `document` must stay alive as long as any of
  // them is used. pugixml does not resolve namespaces; prefixes such as w: are simply part of the
  // names.
  pugi::xml_node body = document->child("w:document").child("w:body");
  auto style_of = [](pugi::xml_node paragraph) {
    return std::string(paragraph.child("w:pPr").child("w:pStyle").attribute("w:val").value());
  };

  std::vector<pugi::xml_node> paragraphs;
  for (auto paragraph : body.children("w:p")) paragraphs.push_back(paragraph);
  // Stops the test before the title is read from paragraphs[0] of an empty list.
  ASSERT_GT(paragraphs.size(), 5u);
  EXPECT_EQ(style_of(paragraphs[0]), "Title");
  EXPECT_EQ(paragraph_text(paragraphs[0]), "Book");

  // The contents: a TOC field whose three entries link to the chapters' bookmarks.
  auto entries = body.select_nodes("w:p/w:hyperlink[@w:anchor]");
  // Fatal because the entries are used by index below, here and again in the chapter loop.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(paragraph_text(entries[1].node()), "No heading");
  EXPECT_EQ(body.select_nodes("w:p/w:r/w:instrText").size(), 1u);
  // A Word field is bracketed by three markers: begin, separate and end. One of each means the
  // contents field is complete.
  EXPECT_EQ(body.select_nodes("w:p/w:r/w:fldChar").size(), 3u);

  // One chapter per page: every chapter title is a Heading1 that starts a page and is bookmarked.
  std::vector<std::string> titles;
  for (auto paragraph : paragraphs) {
    if (style_of(paragraph) != "Heading1") continue;
    // Added before the checks, so titles.size() - 1 is the index of the current chapter: the first
    // heading is compared with entries[0].
    titles.push_back(paragraph_text(paragraph));
    EXPECT_TRUE(paragraph.child("w:pPr").child("w:pageBreakBefore")) << titles.back();
    std::string anchor = paragraph.child("w:bookmarkStart").attribute("w:name").value();
    // The name of the bookmark must equal the anchor of the matching contents entry, or clicking
    // that entry would lead nowhere.
    EXPECT_EQ(anchor, entries[titles.size() - 1].node().attribute("w:anchor").value());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Arrival", "No heading", "The End"}));

  // Returns the first paragraph containing the text, or a null node when there is none. Reading
  // from a null node in pugixml gives empty results, so a missing paragraph fails the checks
  // instead of crashing.
  auto find = [&](const std::string& text) {
    for (auto paragraph : paragraphs)
      if (paragraph_text(paragraph).find(text) != std::string::npos) return paragraph;
    return pugi::xml_node();
  };
  pugi::xml_node opening = find("Rain on");
  EXPECT_EQ(style_of(opening), "FirstParagraph");
  // The single line break in the source is a soft one, so the two lines join with a blank.
  EXPECT_EQ(paragraph_text(opening), "Rain on Salt Harbour, and no ship. A second line.");
  EXPECT_TRUE(opening.select_node("w:r[w:rPr/w:i]/w:t[.='Salt Harbour']"));
  EXPECT_TRUE(opening.select_node("w:r[w:rPr/w:b]/w:t[.='no']"));
  EXPECT_EQ(style_of(find("* * *")), "SceneBreak");
  EXPECT_EQ(style_of(find("She said")), "BlockText");
  EXPECT_EQ(paragraph_text(find("She said")), "She said: \"Wait & see: 1 < 2 > 0.\"");
  EXPECT_EQ(style_of(find("code line")), "SourceCode");
  EXPECT_EQ(paragraph_text(find("raw html")), "<div>raw html</div>");  // the literal text it is
  // XML 1.0 cannot hold the \x01 character, so it has to be dropped, and the invalid \xff byte
  // becomes U+FFFD. The tab and the hard break are looked for as elements in the next two lines.
  EXPECT_EQ(paragraph_text(find("Control")), "Control char and bad \xEF\xBF\xBD byte, tabhere, linebreak.");
  EXPECT_TRUE(find("Control").select_node(".//w:tab"));
  EXPECT_TRUE(find("Control").select_node(".//w:br"));

  // Lists: bullets share a numbering, each ordered list gets its own that starts where it says.
  EXPECT_EQ(find("rope").select_node("w:pPr/w:numPr/w:numId").node().attribute("w:val").as_int(), 1);
  // Levels count from zero, so 1 is the list nested inside the bullets.
  EXPECT_EQ(find("first").select_node("w:pPr/w:numPr/w:ilvl").node().attribute("w:val").as_int(), 1);
  // The number of this list is read from the document and not assumed; it is then used to find the
  // matching w:num, whose override must carry the 3 the author typed.
  int three = find("three").select_node("w:pPr/w:numPr/w:numId").node().attribute("w:val").as_int();
  auto numbering = parse_xml(files["word/numbering.xml"].data);
  auto start = numbering->select_node(
      ("//w:num[@w:numId='" + std::to_string(three) + "']/w:lvlOverride/w:startOverride").c_str());
  EXPECT_EQ(start.node().attribute("w:val").as_int(), 3);

  // Only the web link stays a link; the relative one and the image keep their text.
  pugi::xml_node links = find("After the break");
  // Links in the contents carry w:anchor, while links to the web carry r:id, so this picks the web
  // link alone.
  auto hyperlink = links.select_node("w:hyperlink[@r:id]").node();
  EXPECT_EQ(paragraph_text(hyperlink), "the map");
  EXPECT_EQ(paragraph_text(links), "After the break. See the map or notes and a gull.");
  auto relations = parse_xml(files["word/_rels/document.xml.rels"].data);
  auto relation = relations->select_node(
      ("//Relationship[@Id='" + std::string(hyperlink.attribute("r:id").value()) + "']").c_str());
  // The blank in the author's address must be percent-encoded. The "&" shows plainly here because
  // the parser has already undone its XML escape.
  EXPECT_STREQ(relation.node().attribute("Target").value(), "https://example.com/map?a=1&b=two%20words");
  // Without the External mode, Word would take the target for a part inside the package.
  EXPECT_STREQ(relation.node().attribute("TargetMode").value(), "External");

  auto styles = parse_xml(files["word/styles.xml"].data);
  EXPECT_STREQ(styles->select_node("//w:style[@w:styleId='SceneBreak']/w:pPr/w:jc").node().attribute("w:val").value(),
               "center");
}

TEST_F(PackageStructure, Ebook) {
  auto files = unzip(exported("epub"));
  ASSERT_TRUE(files.contains("mimetype"));
  // The EPUB container format wants this entry first and uncompressed, so that a reader can
  // recognise the file type from its opening bytes without unpacking anything.
  EXPECT_EQ(files["mimetype"].index, 0u);
  EXPECT_EQ(files["mimetype"].method, ZIP_CM_STORE);
  EXPECT_EQ(files["mimetype"].data, "application/epub+zip");

  auto container = parse_xml(files["META-INF/container.xml"].data);
  // Readers start from the container to find the package file. Paths in the manifest are relative
  // to that file, hence the OEBPS/ prefix added further down.
  EXPECT_STREQ(container->select_node("//rootfile").node().attribute("full-path").value(), "OEBPS/content.opf");

  auto package = parse_xml(files["OEBPS/content.opf"].data);
  pugi::xml_node root = package->child("package");
  EXPECT_STREQ(root.attribute("version").value(), "3.0");
  pugi::xml_node metadata = root.child("metadata");
  EXPECT_STREQ(metadata.child("dc:title").text().get(), "Book");
  EXPECT_TRUE(std::string(metadata.child("dc:identifier").text().get()).starts_with("urn:uuid:"));
  EXPECT_TRUE(metadata.find_child_by_attribute("meta", "property", "dcterms:modified"));
  std::vector<std::string> spine;
  for (auto item : root.child("spine").children("itemref")) spine.push_back(item.attribute("idref").value());
  // The spine is the reading order: title page, contents, then the chapters. This project has no
  // cover set, so none comes first.
  EXPECT_EQ(spine, (std::vector<std::string>{"title-page", "nav", "chapter-001", "chapter-002", "chapter-003"}));
  for (auto item : root.child("manifest").children("item")) {
    std::string href = "OEBPS/" + std::string(item.attribute("href").value());
    // Whatever the manifest promises must really be in the archive, and each XHTML page must
    // parse, since e-readers may reject a page that is not well-formed.
    EXPECT_TRUE(files.contains(href)) << href;
    if (href.ends_with(".xhtml")) parse_xml(files[href].data);
  }

  auto nav = parse_xml(files["OEBPS/nav.xhtml"].data);
  EXPECT_EQ(node_texts(nav->select_nodes("//nav[@epub:type='toc']/ol/li/a")),
            (std::vector<std::string>{"Arrival", "No heading", "The End"}));
  auto title_page = parse_xml(files["OEBPS/title.xhtml"].data);
  EXPECT_STREQ(title_page->select_node("//h1").node().text().get(), "Book");

  auto first = parse_xml(files["OEBPS/chapter-001.xhtml"].data);
  pugi::xml_node section = first->select_node("//section[@epub:type='chapter']").node();
  EXPECT_STREQ(section.child("h1").text().get(), "Arrival");
  EXPECT_STREQ(section.select_node("p/em").node().text().get(), "Salt Harbour");
  EXPECT_STREQ(section.select_node("p/strong").node().text().get(), "no");
  EXPECT_STREQ(section.select_node("p[@class='scene-break']").node().text().get(), "* * *");
  EXPECT_EQ(node_texts(section.select_nodes("blockquote/p")), (std::vector<std::string>{"She said: \"Wait & see: 1 < 2 > 0.\""}));
  EXPECT_EQ(section.select_nodes("ul/li").size(), 2u);
  // The numbered list must sit inside a bullet item and not after the bullet list; the count of 2
  // above covers the outer items alone.
  EXPECT_EQ(section.select_nodes("ul/li/ol/li").size(), 2u);
  EXPECT_STREQ(section.select_node("p/a").node().attribute("href").value(), "https://example.com/map?a=1&b=two%20words");
  // Out of a web link, a relative link and an image, just the web link may become an anchor.
  EXPECT_EQ(section.select_nodes("p/a").size(), 1u);
  EXPECT_STREQ(section.select_node("pre/code").node().text().get(), "code line\n");
  // The author's HTML is escaped, so the parser returns it as text. Had it been passed through as
  // markup, there would be no paragraph containing the tags as words.
  EXPECT_EQ(node_texts(section.select_nodes("p[contains(., 'raw html')]")),
            (std::vector<std::string>{"<div>raw html</div>"}));
  std::string style = files["OEBPS/style.css"].data;
  EXPECT_NE(style.find("p.scene-break { text-align: center;"), std::string::npos);

  auto second = parse_xml(files["OEBPS/chapter-002.xhtml"].data);
  EXPECT_STREQ(second->select_node("//section/h1").node().text().get(), "No heading");
  // The second chapter's list begins at 3 in the source, and the start attribute carries that
  // over.
  EXPECT_STREQ(second->select_node("//ol").node().attribute("start").value(), "3");
}

/// The words of a text, lower-cased: letters only, so markup characters are no words.
std::set<std::string> word_set(std::string_view text) {
  std::set<std::string> words;
  std::string word;
  // The added blank ends the last word, which would otherwise never be stored when the text ends
  // in a letter.
  for (char c : std::string(text) + ' ') {
    // The cast is needed because isalpha is undefined for negative values, which bytes above 127
    // have wherever char is signed.
    if (std::isalpha(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      // exchange hands over the finished word and leaves an empty one for the next. "<Level Up>"
      // gives "level" and "up".
      words.insert(std::exchange(word, ""));
    }
  }
  return words;
}

/// Every character datum of an XML part, a blank between pieces.
std::string xml_words(const std::string& xml) {
  auto document = parse_xml(xml);
  std::string text;
  // The blank keeps the end of one element from running into the start of the next, as a heading
  // would into the paragraph after it. A word with markup in its middle would come apart, so the
  // test chapter formats whole words.
  for (const auto& node : document->select_nodes("//text()")) text += std::string(node.node().value()) + " ";
  return text;
}

TEST_F(PackageStructure, EveryFormatKeepsEveryWordOfEveryConstruct) {
  // Link and image targets are numbers: they are markup, not words the book shows.
  const std::string chapter =
      "# Alpha heading\n\n## Bravo\n\n### Charlie\n\n#### Delta\n\n##### Echo\n\n###### Foxtrot\n\n"
      "Golf setext\n===========\n\nHotel setext\n------------\n\n"
      "India *juliet* **kilo** ***lima*** `mike code` \\*november\\* oscar\\\npapa  \nquebec.\n\n"
      "> Romeo quote\n>\n> > sierra nested\n\n"
      "- tango\n- uniform\n  1. victor\n  2. whiskey\n\n7) xray\n8) yankee\n\n* * *\n\n"
      "```\nzulu fenced\n```\n\n    indented amber\n\n"
      "A [linked beryl](#1) and [reference coral][9] and ![imaged dune](2) and <https://example.com/ember>.\n\n"
      "[9]: #9\n\n"
      "<Level Up>\n\n"
      "She said <whisper>fable</whisper> softly.\n\n"
      "<div>garnet block</div>\n\n"
      "<!-- heron comment -->\n\n"
      "Ends with ivory.\n";
  // The usual chapters go so that the new one is the first: the EPUB check reads chapter-001.xhtml
  // and nothing else.
  for (const auto& old : {"01-arrival.md", "02-no-heading.md", "03-the-end.md"}) fs::remove(manuscript() / old);
  write_text(manuscript() / "01-every.md", chapter);
  // Taken from the raw source, so tag names, the HTML comment and the address in angle brackets
  // count as words too. Each format must therefore show raw HTML as literal text and a bare link
  // as its own address.
  std::set<std::string> wanted = word_set(chapter);
  // Makes sure the words inside tags and comments are really in the wanted set; if they were not,
  // the loop below would pass without having looked for them.
  for (const char* word : {"level", "up", "whisper", "fable", "div", "heron", "ivory"}) ASSERT_TRUE(wanted.count(word)) << word;

  // Each entry is a function so that its export runs when the loop reaches it. The two packaged
  // formats are reduced to the text of their XML first, so element names cannot stand in for lost
  // words.
  const std::map<std::string, std::function<std::string()>> formats = {
      {"markdown", [&] { return read_text(exported("markdown")); }},
      {"txt", [&] { return read_text(exported("txt")); }},
      {"docx", [&] { return xml_words(unzip(exported("docx"))["word/document.xml"].data); }},
      {"epub", [&] { return xml_words(unzip(exported("epub"))["OEBPS/chapter-001.xhtml"].data); }},
  };
  for (const auto& [format, text_of] : formats) {
    const std::set<std::string> found = word_set(text_of());
    // The comparison goes one way: a format may add words, such as the book's title, but may not
    // lose any. Every missing word is reported by itself.
    for (const auto& word : wanted) EXPECT_TRUE(found.count(word)) << format << " lost \"" << word << "\"";
  }
}

}  // namespace
}  // namespace tessaly::testing
