/*
 * Lays out rows of text as aligned terminal columns. addRow normalizes each cell immediately: it
 * pads or trims the row to the header count, makes the text terminal-safe and cuts it to the
 * width. print then measures every column and pads all but the last.
 */
#include "service/commands/TextTable.h"

#include "platform/cli/TerminalText.h"

#include <algorithm>
#include <ostream>

namespace kinora {

namespace {

std::size_t characterCount(const std::string& text)
{
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). "é" (0xC3 0xA9) counts
    // as 1.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// One line, at most maxWidth characters, cut on a character boundary.
std::string cell(std::string text, std::size_t maxWidth)
{
    // Cleans the text before counting, so the width limit applies to what is actually shown.
    text = platform::cli::terminalSafe(text, platform::cli::LineBreaks::AsSpaces);
    if (characterCount(text) <= maxWidth)
        return text;
    std::size_t kept = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Stops at the lead byte of the next character, so the previous character keeps all
            // its continuation bytes. With maxWidth 4, "abcdef" becomes "abc…", four characters.
            if (kept == maxWidth - 1)
                break;
            ++kept;
        }
    }
    return text.substr(0, i) + "…";
}

} // namespace

TextTable::TextTable(std::vector<std::string> headers, std::size_t maxWidth)
    : m_headers(std::move(headers))
    , m_maxWidth(std::max<std::size_t>(maxWidth, 2))
{
}

void TextTable::addRow(std::vector<std::string> cells)
{
    // Pads short rows with empty cells and drops extra ones, so print() can index every row by
    // header column.
    cells.resize(m_headers.size());
    for (auto& text : cells)
        text = cell(std::move(text), m_maxWidth);
    m_rows.push_back(std::move(cells));
}

void TextTable::print(std::ostream& out) const
{
    std::vector<std::size_t> widths(m_headers.size());
    for (std::size_t column = 0; column < m_headers.size(); ++column) {
        widths[column] = characterCount(m_headers[column]);
        for (const auto& row : m_rows)
            widths[column] = std::max(widths[column], characterCount(row[column]));
    }
    auto printRow = [&](const std::vector<std::string>& cells) {
        for (std::size_t column = 0; column < cells.size(); ++column) {
            out << cells[column];
            if (column + 1 < cells.size())
                out << std::string(widths[column] - characterCount(cells[column]) + 2, ' ');
        }
        out << '\n';
    };
    printRow(m_headers);
    for (const auto& row : m_rows)
        printRow(row);
}

} // namespace kinora
