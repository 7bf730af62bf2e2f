/*
 * Turns an HTML page into plain text by walking libxml2's recovered tree once with PageTextWriter.
 * The writer appends to a single string and decides the spacing from its last characters. Text is
 * collapsed to single spaces except under <pre>, block elements add line breaks and paragraph-like
 * ones add an empty line around them. take() strips the trailing white space.
 */
#include "platform/web/PageText.h"

#include <libxml/HTMLparser.h>

#include <climits>
#include <cstring>
#include <memory>

namespace platform::web {

namespace {

struct PageTextDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// Deeper elements are read as if they were not there; a hostile page must not exhaust
// the stack.
constexpr int kPageTextMaximumDepth = 400;

bool isNamed(const xmlNode* node, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0)
            return true;
    return false;
}

class PageTextWriter {
public:
    void walk(const xmlNode* node, int depth, bool preformatted)
    {
        for (; node; node = node->next) {
            if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
                if (node->content)
                    text(reinterpret_cast<const char*>(node->content), preformatted);
                continue;
            }
            // Elements at depth 400 or more are skipped along with their whole subtree, but text
            // directly inside the deepest allowed element is still kept.
            if (node->type != XML_ELEMENT_NODE || depth >= kPageTextMaximumDepth)
                continue;
            if (isNamed(node, { "head", "script", "style", "noscript", "template" }))
                continue;
            if (isNamed(node, { "br" })) {
                lineBreak();
                continue;
            }
            const bool block = isNamed(node, { "p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "tr", "dt", "dd", "ul", "ol", "dl", "table",
                "blockquote", "pre", "section", "article", "header", "footer", "nav", "hr", "address", "figure", "main" });
            // Every paragraph element is also a block, so it gets an empty line before and after
            // it, while other blocks get a single line break.
            const bool paragraph = isNamed(node, { "p", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "dl", "table", "blockquote", "pre" });
            if (block)
                paragraph ? emptyLine() : lineBreak();
            if (isNamed(node, { "li" }))
                m_out += "• ";
            // Adjacent cells are separated by one space unless a line break or a space already
            // ends the text.
            if (isNamed(node, { "td", "th" }) && !m_out.empty() && m_out.back() != '\n' && m_out.back() != ' ')
                m_out += ' ';
            walk(node->children, depth + 1, preformatted || isNamed(node, { "pre" }));
            if (block)
                paragraph ? emptyLine() : lineBreak();
        }
    }

    std::string take()
    {
        while (!m_out.empty() && (m_out.back() == '\n' || m_out.back() == ' '))
            m_out.pop_back();
        return std::move(m_out);
    }

private:
    void text(const char* content, bool preformatted)
    {
        for (const char* c = content; *c; ++c) {
            const bool space = *c == ' ' || *c == '\t' || *c == '\n' || *c == '\r' || *c == '\f';
            if (preformatted) {
                // Under <pre> every character is kept, and a carriage return becomes a newline.
                m_out += *c == '\r' ? '\n' : *c;
                continue;
            }
            if (!space) {
                m_out += *c;
                continue;
            }
            // A run of white space becomes one space, and none at all at the start or after a line
            // break.
            if (!m_out.empty() && m_out.back() != ' ' && m_out.back() != '\n')
                m_out += ' ';
        }
    }

    void trimSpace()
    {
        while (!m_out.empty() && m_out.back() == ' ')
            m_out.pop_back();
    }

    void lineBreak()
    {
        trimSpace();
        if (!m_out.empty() && m_out.back() != '\n')
            m_out += '\n';
    }

    void emptyLine()
    {
        lineBreak();
        if (m_out.empty())
            return;
        // The text then ends in exactly two newlines: "Hi\n" becomes "Hi\n\n", while "Hi\n\n" is
        // left as it is.
        if (m_out.size() < 2 || m_out[m_out.size() - 2] != '\n')
            m_out += '\n';
    }

    std::string m_out;
};

} // namespace

std::string pageText(std::string_view html)
{
    if (html.empty() || html.size() > INT_MAX)
        return {};
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    // No base URL is given, and the encoding is fixed to UTF-8.
    std::unique_ptr<xmlDoc, PageTextDocDeleter> document(htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", options));
    if (!document)
        return {};
    PageTextWriter writer;
    writer.walk(document->children, 0, false);
    return writer.take();
}

} // namespace platform::web
