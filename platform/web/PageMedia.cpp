/*
 * Parses an HTML page with libxml2's recovering parser and gathers the http and https addresses
 * each <video> element offers, in document order. findPageMedia() takes the base address from the
 * first <base> with a non-empty href. Collector then walks the tree, resolving each src against
 * that base and keeping only web addresses. Elements that end up with none are left out.
 */
#include "platform/web/PageMedia.h"

#include "platform/foundation/XmlDocument.h"
#include "platform/web/WebView.h"

#include <libxml/HTMLparser.h>

#include <climits>
#include <cstring>
#include <strings.h>

namespace platform::web {

namespace {

bool isElement(const xmlNode* node, const char* name)
{
    // Names compare case-insensitively, so <VIDEO> matches <video>.
    return node->type == XML_ELEMENT_NODE && node->name && xmlStrcasecmp(node->name, BAD_CAST name) == 0;
}

std::string attribute(const xmlNode* node, const char* name)
{
    XmlCharPtr value(xmlGetProp(node, BAD_CAST name));
    if (!value)
        return {};
    std::string text(reinterpret_cast<const char*>(value.get()));
    // Browsers strip leading and trailing ASCII white space from addresses.
    const auto first = text.find_first_not_of(" \t\n\f\r");
    // An attribute made only of white space reads as empty, just like a missing one.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\n\f\r") - first + 1);
}

bool isWebAddress(const std::string& url)
{
    auto startsWith = [&](const char* prefix) { return url.size() > std::strlen(prefix) && strncasecmp(url.c_str(), prefix, std::strlen(prefix)) == 0; };
    return startsWith("http://") || startsWith("https://");
}

const xmlNode* findBase(const xmlNode* node)
{
    // The search goes depth-first through each sibling and its descendants, so the first <base>
    // with a non-empty href in document order wins.
    for (; node; node = node->next) {
        if (isElement(node, "base") && !attribute(node, "href").empty())
            return node;
        if (const auto* found = findBase(node->children))
            return found;
    }
    return nullptr;
}

class Collector {
public:
    explicit Collector(std::string base)
        : m_base(std::move(base))
    {
    }

    void walk(const xmlNode* node)
    {
        for (; node; node = node->next) {
            if (isElement(node, "video")) {
                collect(node);
                continue; // a <video> inside a <video> is its fallback content, never played
            }
            // Content meant for browsers without scripts or templates is never shown.
            if (isElement(node, "template") || isElement(node, "noscript"))
                continue;
            walk(node->children);
        }
    }

    std::vector<PageMediaElement> take() { return std::move(m_elements); }

private:
    void collect(const xmlNode* video)
    {
        PageMediaElement element;
        if (const auto src = attribute(video, "src"); !src.empty()) {
            // With a src attribute the element's <source> children are ignored.
            add(element, src);
        } else {
            addSources(element, video->children);
        }
        // A <video> none of whose addresses resolves to a web address is dropped.
        if (!element.candidates.empty())
            m_elements.push_back(std::move(element));
    }

    // The HTML parser knows no empty <source> element, so a second <source> ends up inside
    // the first: every <source> below the <video> counts, in document order.
    void addSources(PageMediaElement& element, const xmlNode* node)
    {
        for (; node; node = node->next) {
            // A nested <video> and its sources are fallback content and do not belong to this
            // element.
            if (isElement(node, "video"))
                continue;
            if (isElement(node, "source"))
                add(element, attribute(node, "src"));
            addSources(element, node->children);
        }
    }

    void add(PageMediaElement& element, const std::string& location)
    {
        if (location.empty())
            return;
        // The check runs on the resolved address, so a relative path under an http page counts
        // while one under a file page does not.
        auto url = WebView::resolveURL(m_base, location);
        if (isWebAddress(url))
            element.candidates.push_back(std::move(url));
    }

    std::string m_base;
    std::vector<PageMediaElement> m_elements;
};

struct HtmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

} // namespace

std::vector<PageMediaElement> findPageMedia(std::string_view html, const std::string& pageURL)
{
    // htmlReadMemory takes an int length, so larger inputs are refused rather than truncated.
    if (html.empty() || html.size() > INT_MAX)
        return {};
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    // HTML_PARSE_NONET keeps the parser from fetching anything over the network, and pageURL is
    // given as the document's URL.
    std::unique_ptr<xmlDoc, HtmlDocDeleter> document(htmlReadMemory(html.data(), static_cast<int>(html.size()), pageURL.c_str(), nullptr, options));
    if (!document)
        return {};
    const xmlNode* root = document->children;
    std::string base = pageURL;
    if (const auto* baseElement = findBase(root)) {
        // A base that fails to resolve leaves the page's own address as the base.
        if (auto resolved = WebView::resolveURL(pageURL, attribute(baseElement, "href")); !resolved.empty())
            base = std::move(resolved);
    }
    Collector collector(base);
    collector.walk(root);
    return collector.take();
}

} // namespace platform::web
