#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace platform {

struct XmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;

struct XmlCharDeleter {
    void operator()(xmlChar* p) const { xmlFree(p); }
};
using XmlCharPtr = std::unique_ptr<xmlChar, XmlCharDeleter>;

// Options for documents from outside the program: no network, no entity substitution,
// no DTD loading or validation, default size limits.
inline constexpr int kSafeXmlParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

} // namespace platform
