/*
 * Parses a posted Atom entry with libxml2 into a PostedEntry. parse() requires the root to be an
 * Atom entry, then walks only its direct children, plus the children of media:group. It matches
 * each element by namespace URI and local name, and copies the wanted text or attributes into
 * fields. hasKind() then looks up the category terms collected from the kind scheme.
 */
#include "tools/kinora-sim/PostedEntry.h"

#include "tools/kinora-sim/AtomWriter.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>

namespace sim {

namespace {

// Namespaces are matched by URI, so a document may use any prefix for them.
constexpr const char* kAtom = "http://www.w3.org/2005/Atom";
constexpr const char* kMedia = "http://search.yahoo.com/mrss/";
constexpr const char* kYt = "http://gdata.youtube.com/schemas/2007";

// Frees the parsed document on every return path of parse().
struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

bool is(const xmlNode* node, const char* ns, const char* name)
{
    // An element without a namespace never matches.
    return node->type == XML_ELEMENT_NODE && node->ns && node->ns->href
        && std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0
        && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

std::string attribute(const xmlNode* node, const char* name)
{
    // A missing attribute gives an empty string, the same as an empty value.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

std::string text(const xmlNode* node)
{
    // The content is the text of all descendants joined together.
    xmlChar* value = xmlNodeGetContent(node);
    if (!value)
        return {};
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

void silence(void*, const char*, ...) { }

} // namespace

bool PostedEntry::hasKind(std::string_view fragment) const
{
    // The term must equal kSchemaRoot + "#" + fragment exactly; no partial match counts.
    const auto term = std::string(AtomWriter::kSchemaRoot) + "#" + std::string(fragment);
    for (const auto& kind : kinds)
        if (kind == term)
            return true;
    return false;
}

platform::Result<PostedEntry> PostedEntry::parse(std::string_view xml)
{
    if (xml.empty())
        return platform::Error("ParseException", 400, "The request body is empty");
    // Parse errors are answered to the client; they must not go to this process's stderr.
    xmlSetGenericErrorFunc(nullptr, silence);
    std::unique_ptr<xmlDoc, DocumentDeleter> document(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "entry.xml", nullptr,
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document)
        return platform::Error("ParseException", 400, "Content is not allowed in prolog.");
    const xmlNode* root = xmlDocGetRootElement(document.get());
    if (!root || !is(root, kAtom, "entry"))
        return platform::Error("ParseException", 400, "The root element must be an Atom entry");

    PostedEntry entry;
    for (const xmlNode* child = root->children; child; child = child->next) {
        if (is(child, kAtom, "category")) {
            if (attribute(child, "scheme") == AtomWriter::kKindScheme)
                entry.kinds.push_back(attribute(child, "term"));
        } else if (is(child, kAtom, "title")) {
            entry.title = text(child);
        } else if (is(child, kAtom, "content")) {
            entry.content = text(child);
        } else if (is(child, kAtom, "id")) {
            // yt:videoid inside media:group always overwrites, while atom:id fills only an empty
            // field, so yt:videoid wins in either order.
            if (entry.videoId.empty())
                entry.videoId = text(child);
        } else if (is(child, kAtom, "link")) {
            if (attribute(child, "rel") == std::string(AtomWriter::kSchemaRoot) + "#in-reply-to")
                entry.inReplyTo = attribute(child, "href");
        } else if (is(child, kYt, "rating")) {
            entry.rating = attribute(child, "value");
        } else if (is(child, kYt, "username")) {
            entry.username = text(child);
        } else if (is(child, kMedia, "group")) {
            for (const xmlNode* inner = child->children; inner; inner = inner->next)
                if (is(inner, kYt, "videoid"))
                    entry.videoId = text(inner);
        }
    }
    return entry;
}

} // namespace sim
