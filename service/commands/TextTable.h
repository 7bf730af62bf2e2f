#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace kinora {

// A plain-text table for the terminal: a header row and aligned columns, the last column
// left unpadded. Widths count characters, not bytes, so UTF-8 titles line up; cells are
// cut to maxWidth characters with "…"; line breaks and tabs become spaces and other control
// characters (escape sequences from remote text) visible escapes (platform::cli::terminalSafe).
class TextTable {
public:
    explicit TextTable(std::vector<std::string> headers, std::size_t maxWidth = 48);

    void addRow(std::vector<std::string> cells);
    bool empty() const { return m_rows.empty(); }
    void print(std::ostream&) const;

private:
    std::vector<std::string> m_headers;
    std::vector<std::vector<std::string>> m_rows;
    std::size_t m_maxWidth;
};

} // namespace kinora
