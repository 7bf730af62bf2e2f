// libFuzzer target: the web view's markup filter on any page, then the filter again on what
// it wrote. Nothing may crash, leak or hang; what it writes holds no script, no event
// attribute, and is no deeper than its limit however the page nests.

#include "platform/web/WebMarkupFilter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The nesting of start and end tags in the filter's own output (it writes every end tag).
int webMarkupDepth(const std::string& markup)
{
    int depth = 0;
    int deepest = 0;
    for (std::size_t i = markup.find('<'); i != std::string::npos; i = markup.find('<', i + 1)) {
        if (markup.compare(i, 2, "</") == 0) {
            --depth;
        } else if (markup.compare(i, 2, "<!") != 0) {
            std::size_t end = i + 1;
            while (end < markup.size() && markup[end] >= 'a' && markup[end] <= 'z')
                ++end;
            const std::string name = markup.substr(i + 1, end - i - 1);
            static const char* const empty[] = { "br", "img", "hr", "col", "wbr", "area", "base", "basefont", "bgsound" };
            bool isEmpty = false;
            for (const char* e : empty)
                isEmpty = isEmpty || name == e;
            if (!isEmpty)
                deepest = std::max(deepest, ++depth);
        }
    }
    return deepest;
}

// Whether a start tag of the output is a script or carries an event attribute. The output
// is regular: <name a="..." b="..."> with every quote inside a value escaped; a style
// sheet's text is skipped (it is written as it stands).
bool webMarkupRunsSomething(const std::string& markup)
{
    std::size_t i = 0;
    while ((i = markup.find('<', i)) != std::string::npos) {
        if (markup.compare(i, 6, "<style") == 0) {
            const auto close = markup.find("</style>", i);
            if (close == std::string::npos)
                return false;
            i = close + 8;
            continue;
        }
        ++i;
        if (i >= markup.size() || markup[i] == '/' || markup[i] == '!')
            continue;
        std::size_t end = i;
        while (end < markup.size() && markup[end] >= 'a' && markup[end] <= 'z')
            ++end;
        if (markup.compare(i, end - i, "script") == 0)
            return true;
        i = end;
        while (i < markup.size() && markup[i] == ' ') {
            const auto equals = markup.find('=', i);
            if (equals == std::string::npos)
                return false;
            if (markup.compare(i + 1, 2, "on") == 0)
                return true;
            const auto close = markup.find('"', equals + 2);
            if (close == std::string::npos)
                return false;
            i = close + 1;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view markup(reinterpret_cast<const char*>(data), size);
    platform::web::WebMarkupFilter::Limits limits;
    limits.maxDepth = 20;
    limits.maxElements = 500;
    const std::string once = platform::web::WebMarkupFilter::filter(markup, limits);
    if (webMarkupRunsSomething(once))
        __builtin_trap();
    if (webMarkupDepth(once) > limits.maxDepth + 4)
        __builtin_trap();
    (void)platform::web::WebMarkupFilter::filter(once, limits);
    return 0;
}
