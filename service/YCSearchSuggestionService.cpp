#include "service/YCSearchSuggestionService.h"

#include "core/ServiceEndpoints.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpSession.h"
#include "service/UrlEncoded.h"

#include <nlohmann/json.hpp>
#include <thread>

namespace kinora {

namespace {

std::string trimmed(const std::string& text)
{
    constexpr const char* kWhitespace = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(kWhitespace);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(kWhitespace);
    return text.substr(first, last - first + 1);
}

} // namespace

std::string YCSearchSuggestionService::suggestionURL(const std::string& text)
{
    const auto& endpoints = ServiceEndpoints::current();
    return endpoints.plainRoot(endpoints.suggestionHost) + "/complete/search?client=youtube&ds=yt&q=" + urlEncoded(trimmed(text));
}

std::optional<std::vector<std::string>> YCSearchSuggestionService::parseSuggestions(const std::string& answer)
{
    // "name(JSON)": everything up to the first "(" and the closing character go.
    const auto open = answer.find('(');
    if (open == std::string::npos || answer.size() < open + 2)
        return std::nullopt;
    const auto json = nlohmann::json::parse(answer.begin() + static_cast<std::ptrdiff_t>(open) + 1, answer.end() - 1, nullptr, false);
    if (json.is_discarded() || !json.is_array() || json.size() < 2 || !json[1].is_array())
        return std::nullopt;
    std::vector<std::string> suggestions;
    for (const auto& item : json[1]) {
        if (!item.is_array() || item.empty() || !item[0].is_string())
            return std::nullopt;
        suggestions.push_back(item[0].get<std::string>());
    }
    return suggestions;
}

void YCSearchSuggestionService::loadSuggestionSearch(const std::string& text)
{
    ++s_inFlight;
    std::thread([url = suggestionURL(text), delegate = m_delegate] {
        auto answer = platform::net::perform(platform::net::HttpRequest::get(url));
        std::optional<std::vector<std::string>> suggestions;
        if (answer && answer->isSuccess())
            suggestions = parseSuggestions(answer->body);
        if (suggestions) {
            platform::RunLoop::performOnMain([delegate, list = std::move(*suggestions)] {
                if (auto receiver = delegate.lock())
                    receiver->didReceiveSuggestions(list);
            });
        }
        --s_inFlight;
    }).detach();
}

} // namespace kinora
