/*
 * Builds a .docx file in memory as a zip archive of XML parts. The book's text comes from
 * docx_body as ready XML, and the parts around it are either fixed strings or filled in per book:
 * the styles from a template, the core properties from an XML tree. The chosen style goes both to
 * docx_body and to styles_xml, so that text and style sheet belong to the same look. Part names
 * recur in the content types, in the relations and in the archive, and they have to agree in all
 * of these.
 */
#include "export/docx_package.hpp"

#include <fmt/format.h>

#include "core/clock.hpp"
#include "core/system_language.hpp"
#include "core/text.hpp"
#include "export/docx_body.hpp"
#include "export/xml_out.hpp"
#include "export/zip_archive.hpp"

namespace tessaly::exports {
namespace {

// The closing Types tag is left off on purpose: docx_bytes appends it after the optional header
// entry, so this string is not complete XML by itself. The default for "xml" says only
// application/xml, so each WordprocessingML or properties part needs an Override with its exact
// type. A part added to the archive in docx_bytes needs its entry here too. Part names start with
// a slash here but not in the archive.
constexpr const char* kContentTypes = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/><Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/><Override PartName="/word/numbering.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/><Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/><Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/><Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>)";
// Kept apart from kContentTypes because the header part is optional. It is joined in only when the
// archive also gets word/header1.xml, so the list does not name a part that is absent.
constexpr const char* kHeaderType = R"(<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>)";

// A reader starts from these relations and follows their types to find the main document and the
// properties. The targets are relative to the package root and must equal the names used in
// docx_bytes.
constexpr const char* kPackageRelations = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/></Relationships>)";

// The tab stop is in twentieths of a point: 720 / 20 = 36 pt, half an inch. Without
// compatibilityMode 15 Word takes the file for one from an older version and opens it in
// compatibility mode.
constexpr const char* kSettings = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:defaultTabStop w:val="720"/><w:characterSpacingControl w:val="doNotCompress"/><w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/></w:compat></w:settings>)";

constexpr const char* kApp = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"><Application>Tessaly</Application></Properties>)";

// Both looks share these styles; the values in braces differ (see kBookLook, kManuscriptLook).
constexpr const char* kStyles = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">
<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="{font}" w:hAnsi="{font}" w:eastAsia="{font}" w:cs="{font}"/><w:sz w:val="24"/><w:szCs w:val="24"/><w:lang w:val="{language}"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after="0" w:line="{line}" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>
<w:style w:type="paragraph" w:styleId="BodyText"><w:name w:val="Body Text"/><w:basedOn w:val="Normal"/><w:qFormat/><w:pPr><w:ind w:firstLine="{indent}"/></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="FirstParagraph"><w:name w:val="First Paragraph"/><w:basedOn w:val="BodyText"/><w:next w:val="BodyText"/><w:qFormat/><w:pPr><w:ind w:firstLine="{first_indent}"/></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="Title"><w:name w:val="Title"/><w:basedOn w:val="Normal"/><w:next w:val="Subtitle"/><w:qFormat/><w:pPr><w:spacing w:before="{title_before}" w:after="480"/><w:jc w:val="center"/></w:pPr><w:rPr>{title_run}</w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Subtitle"><w:name w:val="Subtitle"/><w:basedOn w:val="Normal"/><w:qFormat/><w:pPr><w:jc w:val="center"/></w:pPr><w:rPr>{subtitle_run}</w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/><w:next w:val="FirstParagraph"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before="{chapter_before}" w:after="480"/><w:jc w:val="center"/><w:outlineLvl w:val="0"/></w:pPr><w:rPr>{chapter_run}</w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/><w:basedOn w:val="Normal"/><w:next w:val="FirstParagraph"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before="480" w:after="240"/><w:outlineLvl w:val="1"/></w:pPr><w:rPr><w:b/><w:sz w:val="30"/><w:szCs w:val="30"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Heading3"><w:name w:val="heading 3"/><w:basedOn w:val="Normal"/><w:next w:val="FirstParagraph"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before="360" w:after="120"/><w:outlineLvl w:val="2"/></w:pPr><w:rPr><w:b/><w:sz w:val="26"/><w:szCs w:val="26"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Heading4"><w:name w:val="heading 4"/><w:basedOn w:val="Normal"/><w:next w:val="FirstParagraph"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before="240" w:after="120"/><w:outlineLvl w:val="3"/></w:pPr><w:rPr><w:b/><w:i/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Heading5"><w:name w:val="heading 5"/><w:basedOn w:val="Normal"/><w:next w:val="FirstParagraph"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before="240"/><w:outlineLvl w:val="4"/></w:pPr><w:rPr><w:i/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Heading6"><w:name w:val="heading 6"/><w:basedOn w:val="Normal"/><w:next w:val="FirstParagraph"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before="240"/><w:outlineLvl w:val="5"/></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="BlockText"><w:name w:val="Block Text"/><w:basedOn w:val="Normal"/><w:qFormat/><w:pPr><w:spacing w:before="120" w:after="120"/><w:ind w:left="720" w:right="720"/></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/><w:basedOn w:val="Normal"/><w:qFormat/><w:pPr><w:ind w:left="720"/></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="SourceCode"><w:name w:val="Source Code"/><w:basedOn w:val="Normal"/><w:pPr><w:spacing w:before="120" w:after="120" w:line="240" w:lineRule="auto"/><w:ind w:left="360"/></w:pPr><w:rPr><w:rFonts w:ascii="Courier New" w:hAnsi="Courier New" w:cs="Courier New"/><w:sz w:val="20"/><w:szCs w:val="20"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="SceneBreak"><w:name w:val="Scene Break"/><w:basedOn w:val="Normal"/><w:next w:val="FirstParagraph"/><w:qFormat/><w:pPr><w:spacing w:before="240" w:after="240"/><w:jc w:val="center"/></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="TOCHeading"><w:name w:val="TOC Heading"/><w:basedOn w:val="Normal"/><w:next w:val="TOC1"/><w:pPr><w:spacing w:before="1440" w:after="480"/><w:jc w:val="center"/></w:pPr><w:rPr><w:b/><w:sz w:val="36"/><w:szCs w:val="36"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="TOC1"><w:name w:val="toc 1"/><w:basedOn w:val="Normal"/><w:pPr><w:spacing w:after="120"/></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="Contact"><w:name w:val="Contact"/><w:basedOn w:val="Normal"/><w:pPr><w:tabs><w:tab w:val="right" w:pos="9360"/></w:tabs><w:spacing w:line="240" w:lineRule="auto"/></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="Header"><w:name w:val="header"/><w:basedOn w:val="Normal"/><w:pPr><w:spacing w:line="240" w:lineRule="auto"/><w:jc w:val="right"/></w:pPr></w:style>
<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/><w:uiPriority w:val="1"/><w:semiHidden/></w:style>
<w:style w:type="character" w:styleId="Hyperlink"><w:name w:val="Hyperlink"/><w:basedOn w:val="DefaultParagraphFont"/><w:rPr><w:color w:val="1F5C99"/><w:u w:val="single"/></w:rPr></w:style>
<w:style w:type="character" w:styleId="VerbatimChar"><w:name w:val="Verbatim Char"/><w:basedOn w:val="DefaultParagraphFont"/><w:rPr><w:rFonts w:ascii="Courier New" w:hAnsi="Courier New" w:cs="Courier New"/><w:sz w:val="20"/><w:szCs w:val="20"/></w:rPr></w:style>
</w:styles>)";

// The strings that fill the placeholders of kStyles. Both looks are initialised by position, so a
// new field must go in the same place in each. With the auto line rule, line counts 240ths of a
// line: 360 gives 1.5 lines, 480 double spacing. Indents and the before values are twentieths of a
// point, so 4320 is 216 pt or three inches. The run fields are raw XML with sizes in half points
// (56 is 28 pt); an empty one leaves the text at the default 24, which is 12 pt.
struct Look {
  const char *font, *line, *indent, *first_indent, *title_before, *title_run, *subtitle_run, *chapter_before,
      *chapter_run;
};

// The book: Georgia 12 pt at 1.5 lines, indented paragraphs (not the first after a heading or a
// scene break), large bold titles.
constexpr Look kBookLook{"Georgia", "360", "432", "0", "3600", R"(<w:b/><w:sz w:val="56"/><w:szCs w:val="56"/>)",
                         R"(<w:i/><w:sz w:val="28"/><w:szCs w:val="28"/>)", "1440",
                         R"(<w:b/><w:sz w:val="36"/><w:szCs w:val="36"/>)"};
// A submission: a 12 pt serif double spaced, every paragraph indented half an inch, chapter
// titles a third of the way down the page in the text's own size.
constexpr Look kManuscriptLook{"Times New Roman", "480", "720", "720", "4320", "", "", "3600", ""};

// Fills the template by name, so one argument can serve several places: font is used four times in
// the defaults alone. fmt inserts the values as they are, without XML escaping, so the language
// must be a plain tag with no quotes, ampersands or angle brackets.
std::string styles_xml(DocxStyle style, const std::string& language) {
  // Any style other than manuscript falls to the book look, so a new DocxStyle value would get
  // that look without a compile error.
  const Look& look = style == DocxStyle::manuscript ? kManuscriptLook : kBookLook;
  // With fmt::runtime the template is not checked at compile time: a placeholder in kStyles with
  // no matching argument throws fmt::format_error during the export. A new placeholder therefore
  // needs a field in Look, a value in both looks and an argument here. A literal brace in the
  // template would have to be doubled.
  return fmt::format(fmt::runtime(kStyles), fmt::arg("font", look.font), fmt::arg("line", look.line),
                     fmt::arg("indent", look.indent), fmt::arg("first_indent", look.first_indent),
                     fmt::arg("title_before", look.title_before), fmt::arg("title_run", look.title_run),
                     fmt::arg("subtitle_run", look.subtitle_run), fmt::arg("chapter_before", look.chapter_before),
                     fmt::arg("chapter_run", look.chapter_run), fmt::arg("language", language));
}

// Built as a pugixml tree and not from a text template, because title, byline and description are
// free text whose special characters need escaping when the tree is written out.
std::string core_properties(const Book& book) {
  pugi::xml_document document;
  declare(document, true);
  pugi::xml_node root = document.append_child("cp:coreProperties");
  // To pugixml a prefix is just part of a name, so nothing there would complain about a missing
  // declaration. The four namespaces have to be declared by hand for the prefixes used below; xsi
  // is needed only for the type attribute on the dates.
  root.append_attribute("xmlns:cp") = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
  root.append_attribute("xmlns:dc") = "http://purl.org/dc/elements/1.1/";
  root.append_attribute("xmlns:dcterms") = "http://purl.org/dc/terms/";
  root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  add_text_element(root, "dc:title", book.title);
  // Creator and description are left out when nothing remains after trimming, so a byline of three
  // spaces gives no dc:creator. Title and language are passed on whatever they hold.
  if (!core::trim_view(book.author.byline()).empty())
    add_text_element(root, "dc:creator", core::trim_view(book.author.byline()));
  add_text_element(root, "dc:language", core::language_tag(book.language));
  if (!core::trim_view(book.description).empty())
    add_text_element(root, "dc:description", core::trim_view(book.description));
  // The clock is read once, so both dates are identical. They give the time of this export, and a
  // later export of the same book gets a new creation date as well.
  std::string now = w3c_timestamp(core::now());
  // The package format requires the W3CDTF type on both dates. The attribute goes on the node that
  // add_text_element returns.
  for (const char* name : {"dcterms:created", "dcterms:modified"})
    add_text_element(root, name, now).append_attribute("xsi:type") = "dcterms:W3CDTF";
  return to_text(document);
}

}  // namespace

// The body is made first because its header text decides what the content types and the archive
// contain. Nine parts are always added, and the header makes a tenth.
std::string docx_bytes(const Book& book, DocxStyle style) {
  DocxBody body = docx_body(book, style);
  ZipArchive archive;
  // The test looks at the header text and not at the style, so docx_body alone decides whether
  // there is a header. The flag is taken once and governs both the content type entry and the part
  // itself, which must appear together.
  bool header = !body.header_xml.empty();
  // The first operand must be a std::string, since two character pointers cannot be joined with a
  // plus. Without a header the result is kContentTypes followed directly by the closing tag.
  archive.add("[Content_Types].xml", std::string(kContentTypes) + (header ? kHeaderType : "") + "</Types>");
  archive.add("_rels/.rels", kPackageRelations);
  archive.add("docProps/core.xml", core_properties(book));
  archive.add("docProps/app.xml", kApp);
  // The body's strings can be large, so they are moved into the calls, each one once. Their
  // contents must not be relied on after that.
  archive.add("word/document.xml", std::move(body.document_xml));
  // The relations of a part live in a _rels folder beside it, under the part's own name plus
  // .rels. Their targets are resolved from word/, so renaming the styles, numbering, settings or
  // header part here also means changing the relations that docx_body writes.
  archive.add("word/_rels/document.xml.rels", std::move(body.relations_xml));
  // Uses the same language tag as the core properties, so the proofing language of the text and
  // the document's metadata agree.
  archive.add("word/styles.xml", styles_xml(style, core::language_tag(book.language)));
  if (header) archive.add("word/header1.xml", std::move(body.header_xml));
  archive.add("word/numbering.xml", std::move(body.numbering_xml));
  archive.add("word/settings.xml", kSettings);
  return archive.bytes();
}

}  // namespace tessaly::exports
