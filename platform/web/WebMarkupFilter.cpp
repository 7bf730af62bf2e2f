#include "platform/web/WebMarkupFilter.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <vector>

namespace platform::web {

namespace {

bool markupNameIn(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements without content.
bool markupIsVoid(std::string_view name)
{
    return markupNameIn(name, { "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr",
                                  "keygen", "basefont", "bgsound", "frame" });
}

// Elements a parser closes by itself when a sibling starts: they do not nest.
bool markupClosesItself(std::string_view name)
{
    return markupNameIn(name, { "p", "li", "dt", "dd", "tr", "td", "th", "option", "optgroup", "rb", "rt", "rtc", "rp", "thead", "tbody",
                                  "tfoot", "colgroup", "caption", "html", "head", "body" });
}

// Elements whose content is text up to their own end tag.
bool markupIsRawText(std::string_view name)
{
    return markupNameIn(name, { "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "plaintext" });
}

// Elements left out with everything inside them.
bool markupIsDropped(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_FRAMESET:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_APPLET:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_CANVAS:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_MAP:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_KEYGEN:
        return true;
    default:
        return false;
    }
}

std::string markupLowercased(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// Where a tag that starts at `start` (its "<") ends: one past its ">", or the end of the
// text. Quoted attribute values may hold ">".
std::size_t markupTagEnd(std::string_view text, std::size_t start)
{
    std::size_t i = start + 1;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '>')
            return i + 1;
        if (c == '=') {
            ++i;
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
                ++i;
            if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
                const auto close = text.find(text[i], i + 1);
                if (close == std::string_view::npos)
                    return text.size();
                i = close + 1;
            }
            continue;
        }
        ++i;
    }
    return text.size();
}

std::string markupTagName(std::string_view text, std::size_t from)
{
    std::size_t end = from;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-' || text[end] == ':'))
        ++end;
    return markupLowercased(text.substr(from, end - from));
}

// Finds "</name" (any case) from `from`; npos when absent.
std::size_t markupFindEndTag(std::string_view text, std::size_t from, std::string_view name)
{
    for (std::size_t i = text.find("</", from); i != std::string_view::npos; i = text.find("</", i + 2)) {
        if (i + 2 + name.size() > text.size())
            return std::string_view::npos;
        bool same = true;
        for (std::size_t k = 0; k < name.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(text[i + 2 + k])) == name[k];
        if (same)
            return i;
    }
    return std::string_view::npos;
}

// Writes a parsed tree out again, bounded (see the header).
class MarkupWriter {
public:
    MarkupWriter(const WebMarkupFilter::Limits& limits, std::size_t reserve)
        : m_limits(limits)
    {
        m_out.reserve(reserve);
    }

    std::string write(const GumboNode* root)
    {
        // An explicit stack: the depth of a tree must not become the depth of the C stack.
        struct Step {
            const GumboNode* node;
            std::size_t next; // the next child to visit
            bool wrote;       // whether the element's tags are written
            int depth;        // elements written around it
        };
        std::vector<Step> stack;
        stack.push_back({ root, 0, false, 0 });
        while (!stack.empty()) {
            Step& step = stack.back();
            const GumboVector* children = childrenOf(step.node);
            if (!children || step.next >= children->length) {
                if (step.wrote)
                    closeTag(step.node);
                stack.pop_back();
                continue;
            }
            const auto* child = static_cast<const GumboNode*>(children->data[step.next++]);
            const int depth = step.depth;
            const GumboNode* parent = step.node;
            switch (child->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA:
                writeText(parent, child->v.text.text);
                break;
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                const GumboElement& element = child->v.element;
                if (element.tag_namespace != GUMBO_NAMESPACE_HTML || markupIsDropped(element.tag))
                    break;
                if (m_elements >= m_limits.maxElements) {
                    stack.clear();
                    return std::move(m_out);
                }
                ++m_elements;
                const bool wrote = depth < m_limits.maxDepth;
                if (wrote)
                    openTag(child);
                stack.push_back({ child, 0, wrote, wrote ? depth + 1 : depth });
                break;
            }
            default:
                break;
            }
        }
        return std::move(m_out);
    }

private:
    static const GumboVector* childrenOf(const GumboNode* node)
    {
        if (node->type == GUMBO_NODE_DOCUMENT)
            return &node->v.document.children;
        if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE)
            return &node->v.element.children;
        return nullptr;
    }

    static std::string nameOf(const GumboElement& element)
    {
        if (element.tag != GUMBO_TAG_UNKNOWN)
            return gumbo_normalized_tagname(element.tag);
        // An element the parser does not know lays out as text does.
        return "span";
    }

    void openTag(const GumboNode* node)
    {
        const GumboElement& element = node->v.element;
        const std::string name = nameOf(element);
        m_out += '<';
        m_out += name;
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            const std::string_view attributeName = attribute->name;
            // Event handlers never run; names of other characters cannot be written back.
            if (attributeName.size() >= 2 && attributeName.substr(0, 2) == "on")
                continue;
            if (attributeName.empty()
                || !std::all_of(attributeName.begin(), attributeName.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':'; }))
                continue;
            std::string value = attribute->value;
            if (attributeName == "style" && value.size() > m_limits.maxStyleAttributeBytes)
                continue;
            if (attributeName == "colspan" || attributeName == "rowspan")
                value = clampedSpan(value);
            m_out += ' ';
            m_out += attributeName;
            m_out += "=\"";
            m_out += WebMarkupFilter::escape(value);
            m_out += '"';
        }
        m_out += '>';
        // A parser drops the first line break after these; the page's own must survive.
        if (element.tag == GUMBO_TAG_PRE || element.tag == GUMBO_TAG_LISTING)
            m_out += '\n';
    }

    void closeTag(const GumboNode* node)
    {
        const std::string name = nameOf(node->v.element);
        if (markupIsVoid(name))
            return;
        m_out += "</";
        m_out += name;
        m_out += '>';
    }

    void writeText(const GumboNode* parent, const char* text)
    {
        // A style sheet's text is not markup: written as it stands (its end tag cannot be
        // in it, the parser ended the element there).
        if (parent->type == GUMBO_NODE_ELEMENT && parent->v.element.tag == GUMBO_TAG_STYLE) {
            m_out += WebMarkupFilter::limitStyleSheet(text, m_limits, m_styleBudget);
            return;
        }
        m_out += WebMarkupFilter::escape(text);
    }

    std::string clampedSpan(const std::string& value) const
    {
        int span = 1;
        const auto* first = value.data();
        const auto [end, error] = std::from_chars(first, value.data() + value.size(), span);
        (void)end;
        if (error != std::errc())
            return "1";
        return std::to_string(std::clamp(span, 0, m_limits.maxSpan));
    }

    const WebMarkupFilter::Limits& m_limits;
    std::string m_out;
    int m_elements { 0 };
    std::size_t m_styleBudget { m_limits.maxStyleBytes };
};

} // namespace

std::string WebMarkupFilter::escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string WebMarkupFilter::limitStyleSheet(std::string_view css, const Limits& limits, std::size_t& budget)
{
    constexpr std::size_t kLongestStylePiece = 4096;
    std::string out;
    int depth = 0;
    std::size_t preludeStart = 0; // where the text before the next "{" began, in out
    std::size_t i = 0;
    // Skips a block from its "{" to past its matching "}" (strings and comments inside it
    // included), or to the end.
    auto skipBlock = [&](std::size_t open) {
        int nesting = 0;
        for (std::size_t k = open; k < css.size(); ++k) {
            const char c = css[k];
            if (c == '"' || c == '\'') {
                for (++k; k < css.size() && css[k] != c; ++k)
                    if (css[k] == '\\')
                        ++k;
            } else if (c == '/' && k + 1 < css.size() && css[k + 1] == '*') {
                const auto close = css.find("*/", k + 2);
                k = close == std::string_view::npos ? css.size() : close + 1;
            } else if (c == '{') {
                ++nesting;
            } else if (c == '}' && --nesting == 0) {
                return k + 1;
            }
        }
        return css.size();
    };
    while (i < css.size() && out.size() < budget) {
        const char c = css[i];
        if (c == '/' && i + 1 < css.size() && css[i + 1] == '*') {
            const auto close = css.find("*/", i + 2);
            i = close == std::string_view::npos ? css.size() : close + 2;
            out += ' ';
            continue;
        }
        if (c == '"' || c == '\'') {
            std::size_t k = i + 1;
            while (k < css.size() && css[k] != c && css[k] != '\n') {
                if (css[k] == '\\')
                    ++k;
                ++k;
            }
            k = std::min(k + 1, css.size());
            out.append(css.substr(i, k - i));
            i = k;
            continue;
        }
        if (c == '{') {
            const std::size_t selector = out.size() - preludeStart;
            if (depth + 1 > limits.maxRuleNesting || selector > limits.maxSelectorBytes) {
                // The rule goes, selector and all.
                out.resize(preludeStart);
                i = skipBlock(i);
                continue;
            }
            ++depth;
            out += c;
            preludeStart = out.size();
            ++i;
            continue;
        }
        if (c == '}') {
            if (depth > 0) {
                --depth;
                out += c;
            }
            preludeStart = out.size();
            ++i;
            continue;
        }
        if (c == ';') {
            out += c;
            preludeStart = out.size();
            ++i;
            continue;
        }
        out += c;
        ++i;
        // A declaration or selector this long is no page's own: it goes, up to the next
        // ";", "}" or the end of the rule it starts.
        if (out.size() - preludeStart > kLongestStylePiece) {
            out.resize(preludeStart);
            while (i < css.size() && css[i] != ';' && css[i] != '}' && css[i] != '{')
                ++i;
            if (i < css.size() && css[i] == '{')
                i = skipBlock(i);
            else if (i < css.size() && css[i] == ';')
                ++i;
        }
    }
    if (out.size() > budget)
        out.resize(budget);
    budget -= std::min(budget, out.size());
    // Rules cut off by the budget are closed, so the page's markup after them is not
    // read as style.
    for (; depth > 0; --depth)
        out += '}';
    return out;
}

std::string WebMarkupFilter::limitNesting(std::string_view text, int ceiling)
{
    std::string out;
    out.reserve(text.size());
    std::vector<std::string> open;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lt = text.find('<', i);
        if (lt == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, lt - i));
        const std::string_view rest = text.substr(lt);
        std::size_t end;
        if (rest.starts_with("<!--")) {
            const auto close = text.find("-->", lt + 4);
            end = close == std::string_view::npos ? text.size() : close + 3;
        } else if (rest.starts_with("<!") || rest.starts_with("<?")) {
            const auto close = text.find('>', lt);
            end = close == std::string_view::npos ? text.size() : close + 1;
        } else if (rest.starts_with("</")) {
            end = markupTagEnd(text, lt);
            const std::string name = markupTagName(text, lt + 2);
            // An end tag closes its element and everything opened inside it; one that
            // matches nothing open changes nothing.
            if (auto match = std::find(open.rbegin(), open.rend(), name); match != open.rend())
                open.erase(std::next(match).base(), open.end());
        } else if (rest.size() > 1 && std::isalpha(static_cast<unsigned char>(rest[1]))) {
            end = markupTagEnd(text, lt);
            const std::string name = markupTagName(text, lt + 1);
            const bool selfClosing = end >= 2 && text[end - 1] == '>' && text[end - 2] == '/';
            if (markupIsRawText(name)) {
                // Its content is text until its end tag, whatever it looks like.
                if (name == "plaintext") {
                    end = text.size();
                } else {
                    const auto close = markupFindEndTag(text, end, name);
                    end = close == std::string_view::npos ? text.size() : markupTagEnd(text, close);
                }
            } else if (!markupIsVoid(name) && !markupClosesItself(name) && !selfClosing) {
                if (static_cast<int>(open.size()) >= ceiling) {
                    i = end;
                    continue;
                }
                open.push_back(name);
            }
        } else {
            end = lt + 1;
        }
        out.append(text.substr(lt, end - lt));
        i = end;
    }
    return out;
}

std::string WebMarkupFilter::filter(std::string_view markup, const Limits& limits)
{
    if (markup.size() > limits.maxBytes)
        markup = markup.substr(0, limits.maxBytes);
    // The parser's own nesting is kept a little above the written depth, so that what
    // it closes by itself still lands inside the bound.
    const std::string bounded = limitNesting(markup, limits.maxDepth * 2);
    // Parse errors are not kept: each would copy the stack of open elements.
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, bounded.data(), bounded.size());
    if (!output)
        return {};
    MarkupWriter writer(limits, bounded.size() + 256);
    std::string result = "<!DOCTYPE html>" + writer.write(output->document);
    gumbo_destroy_output(&options, output);
    return result;
}

} // namespace platform::web
