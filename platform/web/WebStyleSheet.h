#pragma once

namespace platform::web {

// The style every page starts from, under its own styles: what browsers give HTML's
// elements by default (block and inline boxes, margins, headings, lists, tables, links).
class WebStyleSheet {
public:
    static const char* defaultStyleSheet();
};

} // namespace platform::web
