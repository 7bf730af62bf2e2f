#pragma once

#include <string>
#include <string_view>

namespace platform::web {

// The readable text of an HTML page, for a view that shows pages as plain text: the
// body's text with runs of white space collapsed, a line break after each block
// (paragraph, heading, list item, table row, line break), list items marked with a
// bullet, at most one empty line in a row; the head, scripts and styles left out.
// Broken markup is read as a browser would recover it; empty for an empty page.
std::string pageText(std::string_view html);

} // namespace platform::web
