/*
 * Small helpers that build XML with pugixml, save it as a string and format UTC timestamps;
 * add_text_element() cleans its text before it enters the tree.
 */
#include "export/xml_out.hpp"

#include <ctime>

#include "export/markdown_tree.hpp"

namespace tessaly::exports {
namespace {

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

void declare(pugi::xml_document& document, bool standalone) {
  // Prepended because an XML declaration has to come before everything else, even if the document
  // already has content.
  pugi::xml_node declaration = document.prepend_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  if (standalone) declaration.append_attribute("standalone") = "yes";
}

std::string to_text(const pugi::xml_document& document) {
  StringWriter writer;
  // The raw format adds no indentation or line breaks between elements.
  document.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
  return std::move(writer.out);
}

pugi::xml_node add_text_element(pugi::xml_node parent, const char* name, std::string_view text) {
  pugi::xml_node element = parent.append_child(name);
  element.text().set(xml_text(text).c_str());
  return element;
}

std::string w3c_timestamp(core::TimePoint at) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  // With a four-digit year the result is 20 characters and a terminator, which fits the buffer.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace tessaly::exports
