#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::web {

// Turns a page's markup into markup that is safe and cheap to lay out: the page is parsed
// (gumbo) and written out again with only what the web view shows. Scripts, frames,
// plug-ins, forms' controls, SVG and MathML are dropped with their content, event
// attributes and comments are dropped, and the work is bounded whatever the page holds:
//  - only the first maxBytes of the markup are read;
//  - elements nested deeper than maxDepth are left out but their text is kept, so a page
//    of ten thousand nested boxes shows its text in the outermost ones (the nesting is
//    bounded before the parser sees it too: its scope checks cost the depth per tag);
//  - after maxElements elements the rest of the page is left out;
//  - column and row spans are clamped to maxSpan;
//  - style sheets (litehtml's style work grows with the square of a selector's length and
//    with the nesting of rules) keep maxStyleBytes in all, rules nested at most
//    maxRuleNesting deep, and no rule whose selector is longer than maxSelectorBytes; a
//    style attribute longer than maxStyleAttributeBytes is dropped.
class WebMarkupFilter {
public:
    struct Limits {
        std::size_t maxBytes { 2u * 1024 * 1024 };
        int maxDepth { 200 };
        int maxElements { 5000 };
        int maxSpan { 100 };
        std::size_t maxStyleBytes { 64u * 1024 };
        int maxRuleNesting { 3 };
        std::size_t maxSelectorBytes { 256 };
        std::size_t maxStyleAttributeBytes { 4096 };
    };

    static std::string filter(std::string_view markup, const Limits& limits);
    static std::string filter(std::string_view markup) { return filter(markup, Limits {}); }

    // The markup with start tags past the given nesting left out, judged by a single
    // linear pass over the text (closing tags pop to their match; elements whose end tag
    // is optional or that have none do not nest).
    static std::string limitNesting(std::string_view markup, int ceiling);

    // A style sheet within the limits above, comments dropped; budget is what is left of
    // maxStyleBytes for the page and is reduced by what is kept.
    static std::string limitStyleSheet(std::string_view css, const Limits&, std::size_t& budget);

    // Text and attribute values with &, <, > and " escaped.
    static std::string escape(std::string_view);
};

} // namespace platform::web
