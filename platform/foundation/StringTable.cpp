/*
 * Parses gettext PO text line by line into a map from msgid to text. Lines are trimmed first, and
 * blank lines and '#' comment lines are skipped. Keyword lines start or fill an entry, and bare
 * quoted lines append to whichever field was opened last. The flush lambda commits the pending
 * entry when a new one starts and at the end of the input. The key is the msgid alone, so a later
 * duplicate msgid replaces the earlier text. Any malformed line fails the whole parse, and the
 * error carries its 1-based line number.
 */
#include "platform/foundation/StringTable.h"

#include "platform/foundation/StringUtilities.h"

#include <fstream>
#include <sstream>

namespace platform {

namespace {

// Error domain for both failures: code 1 for malformed PO text, code 2 for an unreadable file.
constexpr const char* kStringTableDomain = "StringTable";

// Reads a C-style quoted string starting at line[pos] == '"'; returns nullopt if malformed.
std::optional<std::string> readQuoted(std::string_view line, std::size_t pos)
{
    if (pos >= line.size() || line[pos] != '"')
        return std::nullopt;
    std::string out;
    for (std::size_t i = pos + 1; i < line.size(); ++i) {
        const char c = line[i];
        // Anything after the closing quote is ignored.
        if (c == '"')
            return out;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character leaves the escape unfinished, so the string is
        // malformed.
        if (++i >= line.size())
            return std::nullopt;
        switch (line[i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        // An unknown escape keeps both characters, so backslash followed by a yields the two
        // characters backslash and a.
        default: out += '\\'; out += line[i];
        }
    }
    // Reached when the closing quote is missing; a quoted string cannot span lines.
    return std::nullopt;
}

} // namespace

Result<StringTable> StringTable::parse(std::string_view po)
{
    StringTable table;
    // Selects which field a bare quoted line extends. Other swallows continuation lines of
    // msgid_plural and msgstr[n], and None rejects them.
    enum class Field { None, Context, Id, Str, Other } field = Field::None;
    std::string context, id, str;
    bool haveEntry = false;

    auto flush = [&] {
        // The header entry (empty msgid) carries metadata, not a string.
        if (haveEntry && !id.empty() && !str.empty())
            table.m_strings[id] = str;
        context.clear();
        id.clear();
        str.clear();
        haveEntry = false;
        field = Field::None;
    };

    std::size_t lineNumber = 0;
    std::size_t start = 0;
    // Uses <= so that a last line without a newline is still read. Text that ends in '\n' yields
    // one extra empty line, which is skipped.
    while (start <= po.size()) {
        auto end = po.find('\n', start);
        if (end == std::string_view::npos)
            end = po.size();
        const auto line = trimmedView(po.substr(start, end - start));
        start = end + 1;
        // Counts every line, skipped ones included, so the numbers in errors match the file.
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;

        auto error = [&](const char* what) {
            return Error(kStringTableDomain, 1, std::string("PO line ") + std::to_string(lineNumber) + ": " + what);
        };
        auto keywordValue = [&](std::string_view keyword) -> std::optional<std::string> {
            // Skips the keyword and the white space after it, and passes the offset of what
            // remains as the quote position. For msgid "a", the keyword has 5 characters and the
            // trimmed rest starts at offset 6.
            return readQuoted(line, trimmedView(line.substr(keyword.size())).data() - line.data());
        };

        if (line.front() == '"') {
            auto text = readQuoted(line, 0);
            if (!text)
                return error("bad string");
            switch (field) {
            case Field::Context: context += *text; break;
            case Field::Id: id += *text; break;
            case Field::Str: str += *text; break;
            case Field::Other: break;
            case Field::None: return error("string outside an entry");
            }
            continue;
        }
        // msgctxt begins a new entry, so the previous entry is flushed first.
        if (line.starts_with("msgctxt ")) {
            flush();
            auto text = keywordValue("msgctxt");
            if (!text)
                return error("bad msgctxt");
            context = *text;
            field = Field::Context;
        } else if (line.starts_with("msgid_plural ")) {
            // The plural msgid is not kept; its continuation lines are ignored.
            field = Field::Other;
        } else if (line.starts_with("msgid ")) {
            // After msgctxt the entry has already begun, and flushing here would clear the context
            // just read.
            if (field != Field::Context)
                flush();
            auto text = keywordValue("msgid");
            if (!text)
                return error("bad msgid");
            id = *text;
            haveEntry = true;
            field = Field::Id;
        } else if (line.starts_with("msgstr[0] ")) {
            auto text = keywordValue("msgstr[0]");
            if (!text)
                return error("bad msgstr[0]");
            str = *text;
            field = Field::Str;
        } else if (line.starts_with("msgstr[")) {
            field = Field::Other;
        } else if (line.starts_with("msgstr ")) {
            auto text = keywordValue("msgstr");
            if (!text)
                return error("bad msgstr");
            str = *text;
            field = Field::Str;
        } else {
            // Any other line, such as a misspelled keyword, fails the parse, and no partial table
            // is returned.
            return error("unknown keyword");
        }
    }
    // Commits the last entry, which no following keyword has flushed.
    flush();
    return table;
}

Result<StringTable> StringTable::readFile(const std::filesystem::path& path)
{
    // Binary mode passes the bytes through unchanged; a trailing '\r' on each line is removed
    // later by the trimming.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Error(kStringTableDomain, 2, "Cannot read " + path.string());
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return parse(buffer.str());
}

std::optional<std::string> StringTable::lookup(const std::string& key) const
{
    // Missing keys, including untranslated msgids, give nullopt.
    if (auto it = m_strings.find(key); it != m_strings.end())
        return it->second;
    return std::nullopt;
}

} // namespace platform
