#pragma once
// XML parts built with pugixml, written out as UTF-8 text.
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "core/clock.hpp"

namespace tessaly::exports {

/// A new document with the XML declaration (standalone="yes" when asked).
void declare(pugi::xml_document& document, bool standalone = false);

/// The document as compact UTF-8 text.
std::string to_text(const pugi::xml_document& document);

/// Appends an element holding `text` (made safe for XML).
pugi::xml_node add_text_element(pugi::xml_node parent, const char* name, std::string_view text);

/// "2025-03-01T09:30:00Z": a moment in UTC as e-book and document metadata write it.
std::string w3c_timestamp(core::TimePoint at);

}  // namespace tessaly::exports
