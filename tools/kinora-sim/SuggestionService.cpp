/*
 * Answers a suggestion request by scanning the catalogue's video titles under a shared catalogue
 * lock and collecting up to kMaxSuggestions lowercased titles. The JSON result is wrapped in a
 * call to the callback the query names. That name is accepted only when it is short and built from
 * identifier characters; otherwise a fixed default name is used.
 */
#include "tools/kinora-sim/SuggestionService.h"

#include "platform/foundation/StringUtilities.h"
#include "tools/kinora-sim/UrlCoding.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <set>

namespace sim {

namespace {

} // namespace

void SuggestionService::get(const httplib::Request& request, httplib::Response& response)
{
    const auto mark = request.target.find('?');
    const auto query = mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
    // The JSON echoes this decoded text as sent, while matching uses its lowercased form.
    const auto text = UrlCoding::value(query, "q");
    const auto needle = platform::asciiLowercased(text);

    // Titles that start with the text come first, then titles with a word that does.
    std::vector<std::string> suggestions;
    // An empty q yields an empty suggestion list, not every title.
    if (!needle.empty()) {
        std::set<std::string> seen;
        std::shared_lock lock(m_state.catalogueMutex());
        // Pass one keeps titles that begin with the text, pass two those where its first
        // occurrence follows a space. seen drops duplicates across both passes. Only the first
        // occurrence is tested, so in "xab ab" the text "ab" is not a word-start match.
        for (const bool wordStart : { false, true }) {
            for (const auto& video : m_state.catalogue().videos()) {
                // Once the limit is reached, this break also ends the second pass at its first
                // video.
                if (suggestions.size() >= kMaxSuggestions)
                    break;
                const auto title = platform::asciiLowercased(video.title);
                const auto at = title.find(needle);
                const bool matches = wordStart ? (at != std::string::npos && at > 0 && title[at - 1] == ' ') : at == 0;
                if (matches && seen.insert(title).second)
                    suggestions.push_back(title);
            }
        }
    }

    nlohmann::json list = nlohmann::json::array();
    for (const auto& suggestion : suggestions)
        list.push_back(nlohmann::json::array({ suggestion, 0 }));
    const nlohmann::json body = nlohmann::json::array({ text, list, { { "k", 1 }, { "q", "kinora-sim" } } });

    auto callback = UrlCoding::value(query, "callback");
    const bool safeName = !callback.empty() && callback.size() <= 64
        && callback.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.$") == std::string::npos;
    if (!safeName)
        callback = "window.google.ac.h";
    // The replace handler substitutes invalid UTF-8 in titles instead of letting dump throw.
    response.set_content(callback + "(" + body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")",
        "text/javascript; charset=utf-8");
}

} // namespace sim
