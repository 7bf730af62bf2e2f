/*
 * Supplies the base CSS that every page is styled from before its own rules apply, as one raw
 * string literal giving HTML elements the usual browser defaults for box type, margins, fonts,
 * lists, tables and links.
 */
#include "platform/web/WebStyleSheet.h"

namespace platform::web {

// The returned pointer is to a string literal, which has static storage duration, so callers may
// keep it for the life of the program and must not free it.
const char* WebStyleSheet::defaultStyleSheet()
{
    // The raw-string delimiter lets the sheet hold quotes and backslashes unescaped. Rules are
    // ordered with the cascade in mind: thead and tfoot are first given table-row-group and then,
    // later and with equal specificity, their own header and footer groups, which win. Nested
    // lists change marker by depth (disc, then circle, then square under three levels) and lose
    // their vertical margins, and elements such as head, script and style are hidden so their text
    // never lays out.
    return R"CSS(
html { display: block; height: 100%; width: 100%; position: relative; }
head, style, script, title, meta, link, base, template, noscript { display: none; }
body { display: block; margin: 8px; height: 100%; width: 100%; }
p { display: block; margin-top: 1em; margin-bottom: 1em; }
b, strong { display: inline; font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
address { display: block; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: smaller; }
big { font-size: larger; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
center { text-align: center; display: block; }
a:link { text-decoration: underline; color: #0645ad; cursor: pointer; }
a:visited { text-decoration: underline; color: #0645ad; }
h1, h2, h3, h4, h5, h6, div { display: block; }
h1 { font-weight: bold; margin-top: 0.67em; margin-bottom: 0.67em; font-size: 2em; }
h2 { font-weight: bold; margin-top: 0.83em; margin-bottom: 0.83em; font-size: 1.5em; }
h3 { font-weight: bold; margin-top: 1em; margin-bottom: 1em; font-size: 1.17em; }
h4 { font-weight: bold; margin-top: 1.33em; margin-bottom: 1.33em; }
h5 { font-weight: bold; margin-top: 1.67em; margin-bottom: 1.67em; font-size: 0.83em; }
h6 { font-weight: bold; margin-top: 2.33em; margin-bottom: 2.33em; font-size: 0.67em; }
section, article, aside, nav, header, footer, main, figure, figcaption, details, summary, hgroup, fieldset, form, legend { display: block; }
figure { margin: 1em 40px; }
br { display: block; }
hr { display: block; margin-top: 0.5em; margin-bottom: 0.5em; margin-left: auto; margin-right: auto;
     border-style: inset; border-width: 1px; color: gray; }
pre, xmp, plaintext, listing { display: block; white-space: pre; margin-top: 1em; margin-bottom: 1em; font-family: monospace; }
code, kbd, samp, tt { font-family: monospace; }
blockquote { display: block; margin: 1em 40px; }
ul, menu, dir { display: block; list-style-type: disc; margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ol { display: block; list-style-type: decimal; margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
li { display: list-item; }
ul ul, ol ul { list-style-type: circle; }
ol ol ul, ol ul ul, ul ol ul, ul ul ul { list-style-type: square; }
ul ul, ul ol, ol ol, ol ul { margin-top: 0; margin-bottom: 0; }
dl { display: block; margin-top: 1em; margin-bottom: 1em; }
dt { display: block; }
dd { display: block; margin-left: 40px; }
img { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 2px; border-top-color: gray;
        border-left-color: gray; border-bottom-color: black; border-right-color: black; }
thead, tbody, tfoot { display: table-row-group; vertical-align: middle; }
thead { display: table-header-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { font-weight: bold; text-align: center; }
caption { display: table-caption; text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
)CSS";
}

} // namespace platform::web
